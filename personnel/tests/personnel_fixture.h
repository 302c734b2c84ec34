// Test rig of the personnel windows: a fresh program folder holding the demonstration roster,
// the module's login record with the installation's keys, and the shell's seams answering the
// message and input boxes.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/text/text_convert.h"
#include "personnel/personnel_module.h"
#include "personnel/roster_window.h"
#include "personnel/rules/sample_roster.h"
#include "shell/login_state.h"
#include "shell/shell.h"

namespace kelvra::personneltest {

inline std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

struct Box {
  std::string text;
  int buttons;
  int icon;
};

class PersonnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool once = [] {
      ConstructPersonnelObjects();
      InitModuleSkinKits();
      return true;
    }();
    (void)once;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    std::wstring dir = std::wstring(tmp) + L"kelvra-hr-" + std::to_wstring(GetCurrentProcessId()) +
                       L"-" + std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    SetProgramFolder(folder);
    std::string skinFrom = SourcePath(std::string(KELVRA_SOURCE_DIR) + "/assets/skin");
    std::string skinTo = folder + "\\skin";
    ASSERT_TRUE(IsDirectory(skinFrom) && CopyFolderTree(skinFrom, skinTo));
    // The personnel folder of the demonstration data set, as a fresh installation has it.
    std::string rosterFrom = SourcePath(std::string(KELVRA_PROGRAM_DIR) + "/ys/rsk");
    std::string rosterTo = folder + "\\rsk";
    ASSERT_TRUE(IsRegularFile(rosterFrom + "\\rssz.edb")) << rosterFrom;
    ASSERT_TRUE(CopyFolderTree(rosterFrom, rosterTo));
    MakeFolder(folder + "\\lsk");

    LoginState& s = ModuleLoginState(SkinModule::Personnel);
    s = LoginState{};
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &s.RunTimeKey));
    s.StoredTablePassword = stored.at(1);
    s.HrFolder = folder + "\\rsk";
    s.FirmName = "凯华";
    ASSERT_EQ(personnel::WriteSampleRoster(PersonnelDatabase(), PersonnelFiles(), 40), "");

    ShellSeams& seams = Seams();
    seams = ShellSeams{};
    seams.messageBox = [this](HWND, const std::string& text, int buttons, const std::string&,
                              int icon) {
      boxes.push_back({text, buttons, icon});
      if (answers.empty()) return 0;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    seams.inputBox = [this](HWND, const std::string& prompt, const std::string& title, bool) {
      prompts.push_back(prompt + "|" + title);
      rt::InputBoxResult r;
      if (!inputAnswers.empty()) {
        r = inputAnswers.front();
        inputAnswers.pop_front();
      }
      return r;
    };
    seams.runtimeMessage = [this](HWND, const std::string& text) {
      runtimeMessages.push_back(text);
    };
  }

  void TearDown() override {
    CloseModuleWindows();
    CloseRosterWindow();
    Seams() = ShellSeams{};
    PersonnelPrintOptions() = PrintOptions{};
    PersonnelDatabase().CloseAll();
    std::error_code ec;
    std::u16string w = GbkToUtf16(folder);
    std::filesystem::remove_all(std::filesystem::path(std::wstring(w.begin(), w.end())), ec);
  }

  static std::string SourcePath(const std::string& unixPath) {
    std::wstring w = L"Z:";
    for (char c : unixPath)
      w += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return Utf16ToGbk(std::u16string(w.begin(), w.end()));
  }

  // Runs pending window messages.
  static void Pump() {
    MSG msg;
    for (int i = 0; i < 50; ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(2);
    }
  }

  // Clicks a skinned control of a window with real mouse messages.
  static void ClickControl(HWND hwnd, SkinControl& c) {
    const int x = c.ControlLeft() + c.ControlWidth() / 2,
              y = c.ControlTop() + c.ControlHeight() / 2;
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  RosterWindow& OpenRoster() {
    OpenRosterWindow();
    RosterWindow* w = OpenRosterWindowInstance();
    EXPECT_NE(w, nullptr);
    Pump();
    return *w;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes) t.push_back(U(b.text));
    return t;
  }

  personnel::RosterFiles Files() const { return PersonnelFiles(); }

  std::string folder;
  std::vector<Box> boxes;
  std::deque<int> answers;
  std::vector<std::string> prompts;
  std::deque<rt::InputBoxResult> inputAnswers;
  std::vector<std::string> runtimeMessages;
};

// Saves the window's screen area as a PNG under the build folder.
bool SaveWindowShot(HWND hwnd, const std::string& fileName);

}  // namespace kelvra::personneltest
