// Starts the program's .exe: it shows the login window (on a fresh program folder the
// demonstration-data window comes and goes before it); a second start is refused with its
// message box and ends with exit code 0; closing the login window ends the first instance with
// exit code 0. A program the test started never outlives it: a running instance would refuse
// every later start in this suite.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"

namespace {

std::wstring ProgramPath() {
  std::string dir = KELVRA_PROGRAM_DIR;
  std::wstring w = L"Z:";
  for (char c : dir) w.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  return w + L"\\kelvra.exe";
}

std::wstring Title(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

struct Find {
  DWORD pid;
  const wchar_t* title;  // null: any visible window
  HWND found;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<Find*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == f->pid && IsWindowVisible(hwnd) && (!f->title || Title(hwnd) == f->title)) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Waits up to a minute: a loaded machine can take long over the first start.
HWND WaitForWindow(DWORD pid, const wchar_t* title = nullptr) {
  Find f{pid, title, nullptr};
  for (int i = 0; i < 600 && !f.found; ++i) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (!f.found) Sleep(100);
  }
  return f.found;
}

// Ends a started program that is still running when the test leaves.
struct Started {
  PROCESS_INFORMATION pi = {};
  ~Started() {
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 98);
      WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
};

bool Start(PROCESS_INFORMATION* pi) {
  std::wstring exe = ProgramPath();
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  std::wstring cmd = L"\"" + exe + L"\"";
  return CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        pi);
}

DWORD EndAndCode(const PROCESS_INFORMATION& pi) {
  DWORD code = 99;
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

TEST(Smoke, ProgramShowsTheLoginRefusesASecondStartAndEndsCleanly) {
  Started first;
  ASSERT_TRUE(Start(&first.pi)) << "cannot start the program, error " << GetLastError();
  HWND login = WaitForWindow(first.pi.dwProcessId, L"操作员登录");
  ASSERT_NE(login, nullptr) << "the login window did not appear";

  Started second;
  ASSERT_TRUE(Start(&second.pi));
  HWND box = WaitForWindow(second.pi.dwProcessId);
  ASSERT_NE(box, nullptr) << "the second start showed no message";
  PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndAndCode(second.pi), 0u);
  EXPECT_TRUE(IsWindow(login)) << "the first instance was disturbed";

  PostMessageW(login, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndAndCode(first.pi), 0u);
}

}  // namespace

namespace kelvra {
namespace {

std::string ProgramFolderGbk() {
  std::string dir = KELVRA_PROGRAM_DIR;
  std::string out = "Z:";
  for (char c : dir) out.push_back(c == '/' ? '\\' : c);
  return out;
}

// A change cut off between its two renames, as a kill there leaves it: the old folder aside,
// the new one still staged, the note in the middle of its swap.
void LeaveACutOffChange(const std::string& folder) {
  const std::string target = JoinPath(folder, "journaltest");
  std::string error;
  ASSERT_TRUE(MakeFolderPath(target));
  ASSERT_TRUE(WriteWholeFile(JoinPath(target, "a.txt"), "old", &error)) << error;
  FileJournal journal(folder, "冒烟测试");
  std::string staged;
  ASSERT_TRUE(journal.Begin(&error)) << error;
  ASSERT_TRUE(journal.Stage("journaltest", &staged, &error)) << error;
  ASSERT_TRUE(MakeFolder(staged));
  ASSERT_TRUE(WriteWholeFile(JoinPath(staged, "a.txt"), "new", &error)) << error;
  int renames = 0;
  SetFileChangeSeam([&renames](FileChange change, const std::string&) {
    return change != FileChange::kRename ? change == FileChange::kWrite : ++renames == 1;
  });
  EXPECT_FALSE(journal.Commit(&error));
  SetFileChangeSeam({});
  ASSERT_TRUE(IsDirectory(JournalAsidePath(target)));
  ASSERT_FALSE(PathExists(target));
}

TEST(Smoke, AChangeCutOffByAKillIsUndoneAtStartAndTheUserIsTold) {
  const std::string folder = ProgramFolderGbk();
  LeaveACutOffChange(folder);
  if (::testing::Test::HasFatalFailure()) return;

  Started program;
  ASSERT_TRUE(Start(&program.pi));
  // The recovery's message comes before the login window.
  HWND box = WaitForWindow(program.pi.dwProcessId);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(Title(box), L"操作员登录") << "the start said nothing of the undone change";
  PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(box, WM_CLOSE, 0, 0);
  HWND login = WaitForWindow(program.pi.dwProcessId, L"操作员登录");
  ASSERT_NE(login, nullptr) << "the login window did not follow the message";

  const std::string target = JoinPath(folder, "journaltest");
  std::string bytes, error;
  EXPECT_TRUE(ReadWholeFile(JoinPath(target, "a.txt"), &bytes, &error)) << error;
  EXPECT_EQ(bytes, "old");
  EXPECT_FALSE(PathExists(JournalAsidePath(target)));
  EXPECT_FALSE(PathExists(JournalStagedPath(target)));
  EXPECT_FALSE(PathExists(JoinPath(folder, kJournalNoteName)));

  PostMessageW(login, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndAndCode(program.pi), 0u);
  DeleteFolderTree(target);
}

}  // namespace
}  // namespace kelvra
