// Test rig of the maintenance windows: a fresh program folder with the skin pictures, the
// system windows' login record with working keys, and the seams that answer the message boxes.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/setup/first_run.h"
#include "core/text/text_convert.h"
#include "maintenance/maintenance_module.h"
#include "runtime/tests/test_support.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/shell.h"
#include "skin/base/skin_kit.h"

namespace kelvra::mainttest {

// Program texts and the literals in these tests both go through this conversion. Converting only
// one side would compare two encodings.
inline std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

// Base of the maintenance window tests. SetUp gives each test its own program folder and resets
// the state that the modules share in the process, and TearDown undoes both.
class MaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skin kit and the module's objects are set up once per process and outlive the single
    // test. Only the login record and the seams are made new each time.
    static bool once = [] {
      ModuleSkinKit(SkinModule::SystemWindows).InitSkinKit();
      ConstructMaintenanceObjects();
      return true;
    }();
    (void)once;
    folder = NewFolder("prog");
    SetProgramFolder(folder);
    std::string skin = rt::test::SourceFolder() + "\\assets\\skin", target = folder + "\\skin";
    CopyFolderTree(skin, target);

    LoginState& s = ModuleLoginState(SkinModule::SystemWindows);
    s = LoginState{};
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> passwords;
    // The assertion also guards the two lines below, which index the filled list: entry 0 is the
    // ini password, entry 1 the table password.
    ASSERT_TRUE(BuildKeyTable(m.source, &passwords, m.selector, &s.RunTimeKey));
    s.StoredIniPassword = passwords[0];
    s.StoredTablePassword = passwords[1];
    s.BaseName = "rgk";
    // The plain table password is derived from the record's keys, so this has to follow the lines
    // that fill them in.
    ASSERT_TRUE(TablePasswordText(s.Keys(), &tablePassword));

    ShellSeams& seams = Seams();
    seams = ShellSeams{};
    // Each box takes the next answer from the front of the queue, and an empty queue answers 0.
    // With answers {5, 6} the first box gets 5, the second 6 and a third 0.
    seams.messageBox = [this](HWND, const std::string& text, int buttons, const std::string&,
                              int icon) {
      boxes.push_back(U(text));
      icons.push_back(icon);
      (void)buttons;
      if (answers.empty()) return 0;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    // These messages go into boxes but add no icon, so after one of them the same index no longer
    // fits both lists.
    seams.runtimeMessage = [this](HWND, const std::string& text) { boxes.push_back(U(text)); };
    seams.spawn = [this](const std::string& path, const std::string& args) {
      spawned.push_back(path + " " + args);
      return true;
    };
  }
  void TearDown() override {
    // Windows go first, then their pending messages, then the databases, because files still held
    // open could not be removed with the folder.
    CloseModuleWindows();
    rt::test::PumpPending();
    CloseModuleDatabases();
    // The seams capture this fixture and have to be gone before it is destroyed.
    Seams() = ShellSeams{};
    for (const auto& f : made) {
      std::error_code ec;
      std::u16string w = GbkToUtf16(f);
      std::filesystem::remove_all(std::filesystem::path(std::wstring(w.begin(), w.end())), ec);
    }
  }

  // Two folders result from each call, a numbered one and a sibling with the tag. Process 42 gets
  // kelvra-maint-42-1 and kelvra-maint-42-1-prog on its first call, and both are noted for
  // removal.
  std::string NewFolder(const std::string& tag) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    std::wstring dir = std::wstring(tmp) + L"kelvra-maint-" +
                       std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    std::string f = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!f.empty() && f.back() == '\\') f.pop_back();
    f += "-" + tag;
    MakeFolderPath(f);
    made.push_back(f);
    made.push_back(Utf16ToGbk(std::u16string(dir.begin(), dir.end())));
    return f;
  }

  // The program folder as the first start of a new installation leaves it: the demonstration
  // data set copied over it by the first-run setup, and no rgk.ini yet.
  void InstallFresh() {
    std::string error;
    ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", tablePassword, MakeDate(2024, 3, 1), &error))
        << error;
    ASSERT_TRUE(SetUpFirstRun(folder, "rgk", ModuleLoginState(SkinModule::SystemWindows).Keys()));
    ASSERT_FALSE(PathExists(folder + "\\rgk.ini"));
  }

  static void Put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(MakeFolderPath(PathParent(path)));
    ASSERT_TRUE(WriteWholeFile(path, bytes, nullptr));
  }
  // The result of the read is dropped, so a caller cannot tell a missing file from an empty one.
  static std::string Read(const std::string& path) {
    std::string s;
    ReadWholeFile(path, &s, nullptr);
    return s;
  }
  // A button click through the control's own message (the window gets its WM_COMMAND).
  static void Press(HWND button) {
    // A failed assertion leaves only this helper. The test is marked as failed but goes on with
    // its next line.
    ASSERT_TRUE(IsWindowEnabled(button));
    SendMessageW(button, BM_CLICK, 0, 0);
    rt::test::PumpPending();
  }
  static void TypeInto(HWND edit, const std::string& gbk) {
    std::u16string w = GbkToUtf16(gbk);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    rt::test::PumpPending();
  }
  static void ChooseItem(HWND window, HWND combo, int index) {
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification a user's choice would
    // cause is sent by hand.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    rt::test::PumpPending();
  }
  static void Shot(HWND hwnd, const std::string& name) {
    rt::test::SaveShot(hwnd, rt::test::OutputFolder() + "\\" + name);
  }

  std::string folder, tablePassword;
  std::vector<std::string> made;
  std::vector<std::string> boxes, spawned;
  std::vector<int> icons;
  std::deque<int> answers;
};

}  // namespace kelvra::mainttest
