// Test rig of the personnel windows: a fresh program folder holding the demonstration roster,
// the module's login record with the installation's keys, and the shell's seams answering the
// message and input boxes.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/text/text_convert.h"
#include "personnel/personnel_module.h"
#include "personnel/roster_window.h"
#include "personnel/rules/sample_roster.h"
#include "shell/login_state.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"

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

  // Clicks the tick box of an item of a checked list view.
  static void ClickListTick(rt::Control& list, int item) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list.Hwnd(), LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 9, (r.top + r.bottom) / 2);
    SendMessageW(list.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list.Hwnd(), WM_LBUTTONUP, 0, at);
    Pump();
  }

  // Chooses the item with the text in a shown combo box of the window, as a pick from its list.
  static void ChooseComboText(HWND window, rt::Control& combo, const std::string& text) {
    ASSERT_TRUE(combo.Visible());
    int found = -1;
    for (int i = 0; i < combo.ItemCount(); ++i)
      if (combo.ItemText(i) == text) found = i;
    ASSERT_GE(found, 0) << U(text);
    SendMessageW(combo.Hwnd(), CB_SETCURSEL, found, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(combo.Id(), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo.Hwnd()));
    Pump();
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

  // A change the user makes in a window, and what it changes (read as text).
  template <class W>
  struct UnsavedChange {
    const char* what;
    std::function<void(W&)> change;
    std::function<std::string(W&)> value;
  };

  // Closes a window as its close button does, a question on the way answered as given.
  void CloseAnswering(HWND hwnd, int answer) {
    answers = {answer};
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    Pump();
    answers.clear();
  }

  // A modal window that `open` shows (running the hook `setHook` sets) is closed: unchanged, it
  // closes unasked; after each change, 否 to the question about `what` keeps the window and the
  // change and 是 closes it; after the first change and `save` (which tells `saved`), it closes
  // unasked.
  template <class W>
  void ExpectUnsavedChangesAsked(const std::string& what,
                                 void (*setHook)(std::function<void(W&)>),
                                 const std::function<void()>& open,
                                 const std::vector<UnsavedChange<W>>& changes,
                                 const std::function<void(W&)>& save,
                                 const std::vector<std::string>& saved) {
    const std::string question = U(UnsavedEditsQuestion(what));
    auto run = [&](const std::function<void(W&, HWND)>& body) {
      bool ran = false;
      setHook([&](W& w) {
        ran = true;
        HWND hwnd = w.Form().Hwnd();
        body(w, hwnd);
        if (IsWindow(hwnd)) w.Form().Destroy();  // never left to a modal loop nobody ends
      });
      boxes.clear();
      open();
      setHook(nullptr);
      EXPECT_TRUE(ran);
    };
    run([&](W&, HWND hwnd) {
      CloseAnswering(hwnd, kResultNo);
      EXPECT_TRUE(boxes.empty()) << U(boxes[0].text);
      EXPECT_FALSE(IsWindow(hwnd));
    });
    for (const UnsavedChange<W>& c : changes) {
      SCOPED_TRACE(c.what);
      run([&](W& w, HWND hwnd) {
        const std::string before = c.value(w);
        c.change(w);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>());
        const std::string changed = c.value(w);
        ASSERT_TRUE(changed != before) << "the change changed nothing";
        CloseAnswering(hwnd, kResultNo);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>({question}));
        EXPECT_EQ(boxes[0].buttons, kButtonsNoYes);
        ASSERT_TRUE(IsWindow(hwnd));
        EXPECT_EQ(U(c.value(w)), U(changed));
        CloseAnswering(hwnd, kResultYes);
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_FALSE(IsWindow(hwnd));
      });
    }
    SCOPED_TRACE("saved");
    run([&](W& w, HWND hwnd) {
      changes.at(0).change(w);
      boxes.clear();
      save(w);
      ASSERT_EQ(BoxTexts(), saved);
      CloseAnswering(hwnd, kResultNo);
      EXPECT_EQ(BoxTexts(), saved);
      EXPECT_FALSE(IsWindow(hwnd));
    });
  }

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
