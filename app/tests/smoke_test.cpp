// Starts the program's .exe: it shows the login window first; a second start is refused with
// its message box and ends with exit code 0; closing the login window ends the first instance
// with exit code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ProgramPath() {
  std::string dir = KELVRA_PROGRAM_DIR;
  std::wstring w = L"Z:";
  for (char c : dir) w.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  return w + L"\\kelvra.exe";
}

struct Find {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<Find*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == f->pid && IsWindowVisible(hwnd)) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(DWORD pid) {
  Find f{pid, nullptr};
  for (int i = 0; i < 300 && !f.found; ++i) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (!f.found) Sleep(100);
  }
  return f.found;
}

std::wstring Title(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

bool Start(PROCESS_INFORMATION* pi) {
  std::wstring exe = ProgramPath();
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  std::wstring cmd = L"\"" + exe + L"\"";
  return CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        pi);
}

DWORD EndAndCode(PROCESS_INFORMATION& pi) {
  DWORD code = 99;
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(Smoke, ProgramShowsTheLoginRefusesASecondStartAndEndsCleanly) {
  PROCESS_INFORMATION first = {};
  ASSERT_TRUE(Start(&first)) << "cannot start the program, error " << GetLastError();
  HWND login = WaitForWindow(first.dwProcessId);
  ASSERT_NE(login, nullptr) << "no window appeared";
  EXPECT_EQ(Title(login), L"操作员登录");

  PROCESS_INFORMATION second = {};
  ASSERT_TRUE(Start(&second));
  HWND box = WaitForWindow(second.dwProcessId);
  ASSERT_NE(box, nullptr) << "the second start showed no message";
  PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndAndCode(second), 0u);
  EXPECT_TRUE(IsWindow(login)) << "the first instance was disturbed";

  PostMessageW(login, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndAndCode(first), 0u);
}

}  // namespace
