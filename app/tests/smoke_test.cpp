// Starts the program's .exe, waits for its top-level window, closes it and checks a clean exit.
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
  if (pid == f->pid && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

TEST(Smoke, ProgramShowsItsWindowAndClosesCleanly) {
  std::wstring exe = ProgramPath();
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::wstring cmd = L"\"" + exe + L"\"";
  ASSERT_TRUE(CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi))
      << "cannot start the program, error " << GetLastError();
  Find f{pi.dwProcessId, nullptr};
  for (int i = 0; i < 300 && !f.found; ++i) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (!f.found) Sleep(100);
  }
  ASSERT_NE(f.found, nullptr) << "no top-level window appeared";
  PostMessageW(f.found, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
