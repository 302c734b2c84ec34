// The roster window on the demonstration roster: opening, deleting, printing, a lock.
#include <gtest/gtest.h>

#include "core/files/ini.h"
#include "core/text/text.h"
#include "personnel/rules/roster_view.h"
#include "personnel/tests/personnel_fixture.h"
#include "print_services/page_settings_dialog.h"
#include "report/tests/file_printer.h"

// The text search of core/text, not the common dialog of the same name.
#undef FindText

namespace kelvra::personneltest {
namespace {

using namespace personnel;

size_t RosterPeople(const RosterFiles& files) {
  return ReadRosterRows(PersonnelDatabase(), files, files.RosterPath(),
                        ParseFieldTable("档案编号!10!1&姓名!20!1"))
      .size();
}

std::vector<std::string> RosterNumbers(const RosterFiles& files) {
  std::vector<std::string> out;
  for (auto& row : ReadRosterRows(PersonnelDatabase(), files, files.RosterPath(),
                                  ParseFieldTable("档案编号!10!1")))
    out.push_back(row[0]);
  return out;
}

TEST_F(PersonnelTest, RosterWindowShowsTheDemoRosterAndALockClosesIt) {
  const size_t people = RosterPeople(Files());
  ASSERT_GT(people, 5u);
  RosterWindow& w = OpenRoster();
  HWND hwnd = w.Form().Hwnd();
  EXPECT_EQ(U(w.Form().Caption()), U("花名册"));
  EXPECT_EQ(w.Viewer().RowCount(), int(people));
  EXPECT_EQ(U(w.Objects().countLabel->LabelText()), U(CountText(people)));
  EXPECT_EQ(U(w.Objects().titleLabel->LabelText()), U("凯华职工花名册"));
  // First use: the column list comes from the table, the first 14 fields shown.
  const FieldTable& table = PersonnelState().fieldTable;
  ASSERT_EQ(table.size(), 34u);
  ReportDetailGrid& grid = w.RosterReport().DetailGrid();
  ASSERT_EQ(grid.columns.size(), 34u);
  for (size_t i = 0; i < 34; ++i) EXPECT_EQ(grid.columns[i].visible, i < 14) << i;
  EXPECT_TRUE(IsRegularFile(Files().hrFolder + "\\drk.grd"));
  EXPECT_EQ(PersonnelState().viewMode, RosterView::kWholeRoster);
  // The viewer sits below the toolbar and fills the window.
  RECT vr{}, wr{};
  GetWindowRect(w.Viewer().Window(), &vr);
  GetClientRect(hwnd, &wr);
  EXPECT_GT(vr.right - vr.left, 600);
  EXPECT_TRUE(SaveWindowShot(hwnd, "personnel_roster.png"));
  // It opens maximised to the work area; a restore gives its own size, a maximise the area again,
  // and the viewer follows each.
  RECT work{}, box{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  auto viewerWidth = [&] {
    GetWindowRect(w.Viewer().Window(), &vr);
    return int(vr.right - vr.left);
  };
  EXPECT_TRUE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &box);
  EXPECT_EQ(box.right - box.left, work.right - work.left);
  EXPECT_EQ(box.bottom - box.top, work.bottom - work.top);
  EXPECT_EQ(viewerWidth(), int(work.right - work.left) - 16);
  w.Form().ToggleMaximize();
  Pump();
  EXPECT_FALSE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &box);
  EXPECT_EQ(box.right - box.left, 1024);
  EXPECT_EQ(box.bottom - box.top, 700);
  EXPECT_EQ(viewerWidth(), 1024 - 16);
  w.Form().ToggleMaximize();
  Pump();
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_EQ(viewerWidth(), int(work.right - work.left) - 16);

  // The window is a module window: a lock closes it.
  CloseModuleWindows();
  Pump();
  EXPECT_EQ(OpenRosterWindowInstance(), nullptr);
}

TEST_F(PersonnelTest, TheWindowsTheRosterOpensReachItOnlyWhileItIsOpen) {
  EXPECT_EQ(OpenRosterLink(), nullptr);
  RosterWindow& first = OpenRoster();
  EXPECT_EQ(OpenRosterLink(), static_cast<RosterLink*>(&first));
  // Closed by the user: nothing reaches the ended window.
  SendMessageW(first.Form().Hwnd(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(OpenRosterLink(), nullptr);
  // A new roster takes the place of the ended one; its end by the module empties it again.
  RosterWindow& second = OpenRoster();
  EXPECT_EQ(OpenRosterLink(), static_cast<RosterLink*>(&second));
  CloseRosterWindow();
  EXPECT_EQ(OpenRosterLink(), nullptr);
}

TEST_F(PersonnelTest, DeleteAsksThenRemovesTheRowByPositionAndKeepsASelection) {
  RosterWindow& w = OpenRoster();
  HWND hwnd = w.Form().Hwnd();
  std::vector<std::string> before = RosterNumbers(Files());
  SkinImageButton& deleteButton = *w.Objects().imageButtons[2];

  // Nothing selected.
  w.Viewer().SetSelectedRow(-1);
  ClickControl(hwnd, deleteButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("请选择删除对象")}));
  // Cancelled.
  boxes.clear();
  w.Viewer().SetSelectedRow(1);
  answers = {1};
  ClickControl(hwnd, deleteButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("确定要删除当前选中记录吗?")}));
  EXPECT_EQ(RosterNumbers(Files()), before);
  // Confirmed: the second record goes, the selection stays on row 1.
  answers = {0};
  ClickControl(hwnd, deleteButton);
  std::vector<std::string> after = RosterNumbers(Files());
  ASSERT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(w.Viewer().RowCount(), int(after.size()));
  EXPECT_EQ(w.Viewer().SelectedRow(), 1);
  // The last row: the selection moves to the new last row.
  const int last = w.Viewer().RowCount() - 1;
  w.Viewer().SetSelectedRow(last);
  answers = {0};
  ClickControl(hwnd, deleteButton);
  EXPECT_EQ(w.Viewer().RowCount(), last);
  EXPECT_EQ(w.Viewer().SelectedRow(), last - 1);
}

// Runs a command of the viewer's context menu, opened with a real right-click message.
void ContextCommand(ReportViewer& viewer, int command) {
  bool shown = false;
  ReportViewer::SetMenuSeam([&](HMENU) {
    shown = true;
    return command;
  });
  RECT vr{};
  GetWindowRect(viewer.Window(), &vr);
  SendMessageW(viewer.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer.Window()),
               MAKELPARAM(vr.left + 60, vr.top + 80));
  ReportViewer::SetMenuSeam(nullptr);
  EXPECT_TRUE(shown);
}

// The first screen shows the rows before the hidden columns are read; they are there once the
// window has run its messages, and at once whenever something asks for them before that: a
// search for a text only a hidden column holds, a hidden column shown from the menu.
TEST_F(PersonnelTest, HiddenColumnsAreReadAfterTheFirstScreenOrAtOnceWhenNeeded) {
  enum class Then { kRunMessages, kFind, kShowColumn };
  for (Then then : {Then::kRunMessages, Then::kFind, Then::kShowColumn}) {
    SCOPED_TRACE(static_cast<int>(then));
    OpenRosterWindow();
    RosterWindow* w = OpenRosterWindowInstance();
    ASSERT_NE(w, nullptr);
    ReportDetailGrid& grid = w->RosterReport().DetailGrid();
    const FieldTable& table = PersonnelState().fieldTable;
    const std::vector<std::vector<std::string>> whole =
        ReadRosterRows(PersonnelDatabase(), Files(), Files().RosterPath(), table);
    ASSERT_EQ(w->Viewer().RowCount(), int(whole.size()));
    ASSERT_TRUE(grid.recordset.HasUnreadFields());
    // A hidden value no shown cell holds, and the column holding it.
    std::string text;
    size_t column = 0;
    for (size_t c = 0; c < table.size() && text.empty(); ++c) {
      if (table[c].Shown()) continue;
      for (const auto& row : whole) {
        const std::string& v = row[c];
        if (v.size() < 4) continue;
        bool inShown = false;
        for (const auto& other : whole)
          for (size_t k = 0; k < table.size(); ++k)
            if (table[k].Shown() && FindText(other[k], v) != std::string::npos) inShown = true;
        if (!inShown) {
          text = v;
          column = c;
          break;
        }
      }
    }
    ASSERT_FALSE(text.empty()) << "the demonstration roster has no hidden value of its own";
    int holder = -1;
    for (size_t r = 1; r <= whole.size() && holder < 0; ++r)
      for (const std::string& v : whole[r % whole.size()])
        if (FindText(v, text) != std::string::npos) holder = int(r % whole.size());

    if (then == Then::kRunMessages) {
      Pump();
    } else if (then == Then::kFind) {
      // The search the viewer's 查找 runs on the typed text.
      EXPECT_EQ(w->Viewer().FindNext(text), holder);
      EXPECT_EQ(w->Viewer().SelectedRow(), holder);
    } else {
      ContextCommand(w->Viewer(), ReportViewer::kCommandColumn + int(column));
      EXPECT_TRUE(grid.columns[column].visible);
      EXPECT_EQ(PersonnelState().fieldTable[column].shown, "1");
    }
    EXPECT_TRUE(boxes.empty()) << BoxTexts()[0];
    EXPECT_FALSE(grid.recordset.HasUnreadFields());
    ASSERT_EQ(grid.recordset.RecordCount(), whole.size());
    for (size_t r = 0; r < whole.size(); ++r) EXPECT_EQ(grid.recordset.Record(r), whole[r]) << r;
    if (then == Then::kShowColumn) {
      Pump();
      EXPECT_TRUE(SaveWindowShot(w->Form().Hwnd(), "personnel_roster_hidden_shown.png"));
      // Back as the demonstration set has it for the next round.
      ContextCommand(w->Viewer(), ReportViewer::kCommandColumn + int(column));
      EXPECT_FALSE(grid.columns[column].visible);
    }
    CloseRosterWindow();
    Pump();
  }
}

TEST_F(PersonnelTest, PrintGoesToThePrinterWithThePageSettings) {
  if (!testing_printer::InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  RosterWindow& w = OpenRoster();
  const std::string out = folder + "\\roster.ps";
  PersonnelPrintOptions().printerName = testing_printer::kTestPrinter;
  PersonnelPrintOptions().outputFile = rt::Wide(out);
  ClickControl(w.Form().Hwnd(), *w.Objects().imageButtons[3]);
  std::string ps;
  ASSERT_TRUE(ReadWholeFile(out, &ps, nullptr));
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps.find("%%Page: 1"), std::string::npos);
}

}  // namespace
}  // namespace kelvra::personneltest

namespace kelvra::personneltest {
namespace {

TEST_F(PersonnelTest, SkinButtonStoresAFullPathAndPageSettingsAreReadAgain) {
  RosterWindow& w = OpenRoster();
  HWND hwnd = w.Form().Hwnd();
  int skinId = 0;
  for (int id = 1; id < 500 && !skinId; ++id)
    if (w.Objects().skinWindow->GetCaptionButtonIdByControl(id) == kCaptionSkinBit) skinId = id;
  ASSERT_NE(skinId, 0);
  w.OnRosterWindowNotify(hwnd, skinId, nullptr, 1);
  const std::string stored = ReadIniText(ProgramPath("dycc.ini"), "皮肤", "子窗", "");
  EXPECT_EQ(stored.rfind(folder + "\\skin\\bk\\", 0), 0u) << U(stored);
  EXPECT_TRUE(EndsWithText(stored, ".jpg"));

  // Twelve stored values are cut to ten once the page-settings dialog has closed.
  WriteIniText(Files().LayoutIniPath(), "花名册", "边距文本", "1,2,3,4,5,6,1,A4,21.0,29.7,11,12");
  PrintSettingsTestHooks hooks;
  bool opened = false;
  hooks.onOpen = [&](HWND dialog) {
    opened = true;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPsExit, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kPsExit)));
  };
  SetPrintSettingsTestHooks(hooks);
  ClickControl(hwnd, *w.Objects().imageButtons[4]);
  SetPrintSettingsTestHooks({});
  EXPECT_TRUE(opened);
  const std::vector<std::string>& settings = PersonnelState().pageSettings;
  ASSERT_EQ(settings.size(), 10u);
  EXPECT_EQ(settings[0], "1");
  EXPECT_EQ(settings[9], "29.7");
}

}  // namespace
}  // namespace kelvra::personneltest

namespace kelvra::personneltest {
namespace {

TEST_F(PersonnelTest, RecordCardCommandsReachTheirHooks) {
  std::vector<int> opened, shown;
  bool cardOpen = false;
  PersonnelWindowHooks().openRecordCard = [&](HWND, int addMode) {
    opened.push_back(addMode);
    cardOpen = true;
  };
  PersonnelWindowHooks().recordCardOpen = [&] { return cardOpen; };
  PersonnelWindowHooks().showRecordRow = [&](HWND, int row) { shown.push_back(row); };
  RosterWindow& w = OpenRoster();
  SkinImageButton& add = *w.Objects().imageButtons[0];
  ClickControl(w.Form().Hwnd(), add);
  EXPECT_EQ(PersonnelState().editorAddMode, 1);
  cardOpen = false;
  // A double click on a row opens the card on it; with the card open a new selection shows there.
  RECT row = w.Viewer().RowRect(3);
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  SendMessageW(w.Viewer().Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  EXPECT_EQ(opened, std::vector<int>({1, 0}));
  EXPECT_EQ(PersonnelState().editorAddMode, 0);
  RECT next = w.Viewer().RowRect(5);
  SendMessageW(w.Viewer().Window(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM((next.left + next.right) / 2, (next.top + next.bottom) / 2));
  EXPECT_EQ(shown, std::vector<int>({5}));
  PersonnelWindowHooks() = PersonnelHooks{};
}

}  // namespace
}  // namespace kelvra::personneltest
