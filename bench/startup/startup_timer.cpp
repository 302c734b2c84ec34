// Times, under Wine, (a) the start of kelvra.exe until its login window is shown, (b) a login
// as the first-run administrator until the main window is shown, and (c) the start of the
// minimal one-window program until its window is shown (the floor). Runs each several times in
// one go and prints the medians and the ratios.
// Usage: startup_timer <kelvra.exe> <floor.exe> <runs>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now() {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER x;
    QueryPerformanceFrequency(&x);
    return x;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

struct Find {
  DWORD pid;
  const wchar_t* title;  // nullptr: any visible window
  HWND found;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<Find*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != f->pid || !IsWindowVisible(hwnd)) return TRUE;
  if (f->title) {
    wchar_t buf[256] = {};
    GetWindowTextW(hwnd, buf, 256);
    if (wcscmp(buf, f->title) != 0) return TRUE;
  }
  f->found = hwnd;
  return FALSE;
}

HWND WaitFor(DWORD pid, const wchar_t* title, double timeoutMs) {
  Find f{pid, title, nullptr};
  const double end = Now() + timeoutMs;
  while (!f.found && Now() < end) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (!f.found) Sleep(1);
  }
  return f.found;
}

bool Start(const std::wstring& exe, PROCESS_INFORMATION* pi) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  std::wstring cmd = L"\"" + exe + L"\"";
  std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/"));
  return CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, pi);
}

void End(PROCESS_INFORMATION& pi, HWND window) {
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

std::vector<HWND> Children(HWND parent, const wchar_t* cls) {
  struct Ctx {
    const wchar_t* cls;
    std::vector<HWND> out;
  } ctx{cls, {}};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(lp);
        wchar_t buf[64] = {};
        GetClassNameW(h, buf, 64);
        if (_wcsicmp(buf, c->cls) == 0) c->out.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.out;
}

// Posted, as real input arrives: the program's modal loops take them from their queue (a sent
// click would run inside the sender's call and leave the loop waiting for a message).
void Click(HWND hwnd, int x, int y) {
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void Choose(HWND login, HWND combo) {
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SendMessageW(login, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_timer <kelvra.exe> <floor.exe> <runs>\n");
    return 2;
  }
  const std::wstring program = argv[1], floor = argv[2];
  const int runs = _wtoi(argv[3]);
  std::vector<double> floorMs, loginMs, mainMs;
  for (int r = 0; r < runs; ++r) {
    PROCESS_INFORMATION pi = {};
    double t0 = Now();
    if (!Start(floor, &pi)) return 1;
    HWND w = WaitFor(pi.dwProcessId, nullptr, 20000);
    floorMs.push_back(Now() - t0);
    End(pi, w);

    t0 = Now();
    if (!Start(program, &pi)) return 1;
    HWND login = WaitFor(pi.dwProcessId, L"操作员登录", 60000);
    if (!login) {
      std::fprintf(stderr, "no login window\n");
      End(pi, nullptr);
      return 1;
    }
    loginMs.push_back(Now() - t0);
    // Let the login window settle (its first paint), then log in as the administrator.
    Sleep(300);
    std::vector<HWND> combos = Children(login, L"ComboBox");
    if (combos.size() < 2) {
      std::fprintf(stderr, "no group and name boxes\n");
      End(pi, login);
      return 1;
    }
    Choose(login, combos[0]);
    Choose(login, combos[1]);
    Click(login, 312 + 20, 163 + 10);  // the password box
    for (wchar_t c : std::wstring(L"915")) PostMessageW(login, WM_CHAR, c, 0);
    Sleep(200);  // the password is in the box before the timed click
    t0 = Now();
    Click(login, 228 + 38, 206 + 14);  // 登录
    HWND main = WaitFor(pi.dwProcessId, L"Kelvra人事工资管理系统2.62.0.0", 15000);
    if (!main) {
      std::fprintf(stderr, "no main window after the login; windows of the program:\n");
      EnumWindows(
          [](HWND h, LPARAM lp) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == static_cast<DWORD>(lp) && IsWindowVisible(h)) {
              wchar_t buf[256] = {};
              GetWindowTextW(h, buf, 256);
              std::fwprintf(stderr, L"  [%ls]\n", buf);
            }
            return TRUE;
          },
          static_cast<LPARAM>(pi.dwProcessId));
      DWORD code = 0;
      if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code))
        std::fprintf(stderr, "  the program ended with code 0x%lx\n", static_cast<unsigned long>(code));
      End(pi, login);
      return 1;
    }
    mainMs.push_back(Now() - t0);
    // End without the close question's box: the process is ended.
    TerminateProcess(pi.hProcess, 0);
    End(pi, nullptr);
    Sleep(200);
  }
  const double f = Median(floorMs), l = Median(loginMs), m = Median(mainMs);
  std::printf("runs: %d (medians)\n", runs);
  std::printf("floor: minimal Win32 program, start to window shown   %8.1f ms\n", f);
  std::printf("kelvra.exe: start to login window shown               %8.1f ms  (%.2f x floor)\n", l, f > 0 ? l / f : 0);
  std::printf("kelvra.exe: login to main window shown                %8.1f ms  (%.2f x floor)\n", m, f > 0 ? m / f : 0);
  return 0;
}
