// Test rig of the program shell: a fresh program folder per test, the program's global objects,
// and the seams that answer the modal boxes, record what would have been started and drive the
// login and operators windows from inside their modal loops.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "core/files/files.h"
#include "core/text/text_convert.h"
#include "operators/login_window.h"
#include "operators/operators_module.h"
#include "operators/operators_state.h"
#include "operators/users_window.h"
#include "shell/login_state.h"
#include "shell/shell.h"

namespace kelvra::apptest {

inline std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

// A left click at the point (x, y) of the window, as the mouse delivers it.
inline void ClickAt(HWND hwnd, int x, int y) {
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

struct BoxShown {
  std::string text;
  int buttons;
  std::string title;
  int icon;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool once = [] {
      ConstructGlobals();
      InitModuleSkinKits();
      return true;
    }();
    (void)once;
    for (int m = 0; m < 5; ++m) ModuleLoginState(static_cast<SkinModule>(m)) = LoginState{};
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    std::wstring dir = std::wstring(tmp) + L"kelvra-app-" + std::to_wstring(GetCurrentProcessId()) +
                       L"-" + std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    SetProgramFolder(folder);
    std::string skin = std::string(KELVRA_SOURCE_DIR) + "/assets/skin";
    std::string source = SourcePath(skin), target = folder + "\\skin";
    CopyFolderTree(source, target);

    ShellSeams& s = Seams();
    s = ShellSeams{};
    s.messageBox = [this](HWND, const std::string& text, int buttons, const std::string& title,
                          int icon) {
      // These program folders hold no demonstration set: the first run's demonstration data
      // window says so, and the tests that look at it read demoReports.
      if (text.rfind("演示数据没有生成", 0) == 0) {
        demoReports.push_back(text);
        return 0;
      }
      boxes.push_back({text, buttons, title, icon});
      if (onBox) onBox(boxes.back());
      if (answers.empty()) return 0;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    s.inputBox = [this](HWND, const std::string& prompt, const std::string& title, bool masked) {
      inputs.push_back({prompt, title, masked});
      rt::InputBoxResult r;
      if (!inputAnswers.empty()) {
        r = inputAnswers.front();
        inputAnswers.pop_front();
      }
      return r;
    };
    s.endProgram = [this](int code) { endCodes.push_back(code); };
    s.spawn = [this](const std::string& path, const std::string& args) {
      spawned.push_back(path + " " + args);
      return true;
    };
    s.runtimeMessage = [this](HWND, const std::string& text) { runtimeMessages.push_back(text); };
    s.moduleLaunched = [this](const std::string& m) { launched.push_back(m); };
    SetLoginShownHook([this](LoginWindow& w) {
      ++loginsShown;
      if (logins.empty()) {
        w.RunLoginCommand(LoginCommand::kExit);  // nothing scripted: the exit command
        return;
      }
      auto step = logins.front();
      logins.pop_front();
      step(w);
    });
    SetUsersShownHook([this](UsersWindow& w) {
      if (usersStep) usersStep(w);
      w.Form().Close();
    });
  }
  void TearDown() override {
    SetLoginShownHook(nullptr);
    SetUsersShownHook(nullptr);
    Seams() = ShellSeams{};
    CloseModuleWindows();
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

  // A scripted login: choose the group and name by list position, type the password, log in.
  static void Choose(LoginWindow& w, int group, int name) {
    w.Form()["用户组框"].SetSelected(group);
    w.OnLoginGroupChosen();
    w.Form()["姓名框"].SetSelected(name);
  }
  static void TypePassword(LoginWindow& w, const std::string& text) {
    w.Objects().passwordBox->EditText(text);
  }
  void LoginAs(int group, int name, const std::string& password) {
    logins.push_back([=](LoginWindow& w) {
      Choose(w, group, name);
      TypePassword(w, password);
      w.RunLoginCommand(LoginCommand::kLogIn);
      if (w.Form().IsLoaded())
        w.RunLoginCommand(LoginCommand::kExit);  // a refused login must not hang the test
    });
  }

  std::vector<std::string> demoReports;
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> t;
    for (const BoxShown& b : boxes) t.push_back(U(b.text));
    return t;
  }

  std::string folder;
  std::vector<BoxShown> boxes;
  std::function<void(const BoxShown&)> onBox;
  std::deque<int> answers;
  struct Input {
    std::string prompt, title;
    bool masked;
  };
  std::vector<Input> inputs;
  std::deque<rt::InputBoxResult> inputAnswers;
  std::vector<int> endCodes;
  std::vector<std::string> spawned, runtimeMessages, launched;
  std::deque<std::function<void(LoginWindow&)>> logins;
  int loginsShown = 0;
  std::function<void(UsersWindow&)> usersStep;
};

// Saves the screen area of a window as a PNG in the build folder (for looking at it).
bool SaveWindowShot(HWND hwnd, const std::string& fileName);

}  // namespace kelvra::apptest
