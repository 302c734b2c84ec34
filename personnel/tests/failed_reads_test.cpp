// Reads that fail are told in the roster's windows and offer no save over what could not be
// read; the roster's one set of column choices; the windows the roster opens modally keep it
// disabled; a failed roster print is told. Damage is made as a disk would: 16 bytes of a table
// file of the installation overwritten.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "personnel/birthday_window.h"
#include "personnel/column_window.h"
#include "personnel/department_window.h"
#include "personnel/field_design_window.h"
#include "personnel/optional_values_window.h"
#include "personnel/query_print_window.h"
#include "personnel/query_window.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/optional_values.h"
#include "personnel/rules/roster_view.h"
#include "personnel/tests/personnel_fixture.h"
#include "runtime/win_text.h"
#include "shell/names.h"

namespace kelvra::personneltest {
namespace {

using namespace personnel;

void Press(rt::Control& button) { SendMessageW(button.Hwnd(), BM_CLICK, 0, 0); }

// Overwrites 16 bytes of a file `fromEnd` bytes before its end (inside its last record page).
void Damage(const std::string& path, size_t fromEnd) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, &bytes, nullptr));
  ASSERT_GT(bytes.size(), fromEnd + 16);
  for (size_t k = 0; k < 16; ++k) bytes[bytes.size() - fromEnd + k] = static_cast<char>(0x3C + k);
  ASSERT_TRUE(WriteWholeFile(path, bytes, nullptr));
}

std::string Bytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, nullptr));
  return bytes;
}

bool StartsWith(const std::string& text, const std::string& head) {
  return text.rfind(head, 0) == 0;
}

// The department tree and the optional value lists: a damaged table is told when the window
// opens, nothing is shown in its place and nothing can be saved over it.
TEST_F(PersonnelTest, ADamagedTreeTableIsToldAndNeverSavedOver) {
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  // Values in rssz.edb first, saved through the window: the installation's table with records.
  SetOptionalValuesShownHook([&](OptionalValuesWindow& w) {
    w.Tree().AddItem("男", 4);
    w.Tree().AddItem("女", 4);
    Press(w.Form()["按钮2"]);
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().buttons[3]);
  ASSERT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  const std::string published = ReadIniText(Files().LayoutIniPath(), kOptionalSection, "性别", "");
  ASSERT_EQ(published, "男&女");

  const std::string departments = Files().DepartmentsPath(),
                    optional = Files().OptionalValuesPath();
  Damage(departments, 40);
  Damage(optional, 40);
  const std::string damagedDepartments = Bytes(departments), damagedOptional = Bytes(optional);

  boxes.clear();
  bool ran = false;
  SetDepartmentShownHook([&](DepartmentWindow& w) {
    ran = true;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(BoxTexts()[0], U("部门表读取失败："))) << BoxTexts()[0];
    EXPECT_EQ(boxes[0].icon, kIconError);
    EXPECT_FALSE(w.ReadError().empty());
    EXPECT_EQ(w.Tree().ItemCount(), 0);
    EXPECT_FALSE(w.Form()["按钮2"].Enabled());
    EXPECT_FALSE(w.Form()["按钮5"].Enabled());
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_departments_damaged.png"));
    // Alt+S and Alt+W as the user presses them: no item, no save.
    for (UINT key : {UINT('S'), UINT('W')}) {
      SendMessageW(w.Form().Hwnd(), WM_SYSKEYDOWN, key, 1u << 29);
      SendMessageW(w.Form().Hwnd(), WM_SYSCHAR, key + 32, 1u << 29);
      Pump();
    }
    w.SaveDepartments();  // even when reached, the save refuses
    EXPECT_EQ(w.Tree().ItemCount(), 0);
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().buttons[2]);
  SetDepartmentShownHook(nullptr);
  ASSERT_TRUE(ran);
  for (const std::string& b : BoxTexts()) EXPECT_EQ(b.find(U("保存完成")), std::string::npos);
  EXPECT_EQ(Bytes(departments), damagedDepartments);

  boxes.clear();
  ran = false;
  SetOptionalValuesShownHook([&](OptionalValuesWindow& w) {
    ran = true;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(BoxTexts()[0], U("选填内容读取失败："))) << BoxTexts()[0];
    // Not the designed fields in place of the stored lists either.
    EXPECT_EQ(w.Tree().ItemCount(), 0);
    EXPECT_FALSE(w.Form()["按钮2"].Enabled());
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_optional_damaged.png"));
    w.SaveOptionalValues();
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().buttons[3]);
  SetOptionalValuesShownHook(nullptr);
  ASSERT_TRUE(ran);
  for (const std::string& b : BoxTexts()) EXPECT_EQ(b.find(U("保存完成")), std::string::npos);
  EXPECT_EQ(Bytes(optional), damagedOptional);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), kOptionalSection, "性别", ""), published);

  // The query window's department tree says so too.
  boxes.clear();
  ClickControl(hwnd, *roster.Objects().imageButtons[5]);
  QueryWindow* q = OpenQueryWindowInstance();
  ASSERT_NE(q, nullptr);
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("部门表读取失败："))) << BoxTexts()[0];
  q->Form().Close();
}

// The fresh installation's empty rssz.edb with its header overwritten: told, not replaced by the
// designed fields.
TEST_F(PersonnelTest, AnUnreadableEmptyOptionalTableIsToldToo) {
  RosterWindow& roster = OpenRoster();
  std::string bytes = Bytes(Files().OptionalValuesPath());
  ASSERT_GT(bytes.size(), 16u);
  for (size_t k = 0; k < 16; ++k) bytes[k] = 'x';
  ASSERT_TRUE(WriteWholeFile(Files().OptionalValuesPath(), bytes, nullptr));
  bool ran = false;
  SetOptionalValuesShownHook([&](OptionalValuesWindow& w) {
    ran = true;
    EXPECT_EQ(w.Tree().ItemCount(), 0);
    EXPECT_FALSE(w.Form()["按钮2"].Enabled());
    w.Form().Close();
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[3]);
  SetOptionalValuesShownHook(nullptr);
  ASSERT_TRUE(ran);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("选填内容读取失败："))) << BoxTexts()[0];
  EXPECT_EQ(Bytes(Files().OptionalValuesPath()), bytes);
}

// A damaged roster: the roster window, the birthday reminder and the query print say why they
// show nobody.
TEST_F(PersonnelTest, ADamagedRosterIsToldNotShownAsNobody) {
  Damage(Files().RosterPath(), 1000);
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("花名册读取失败："))) << BoxTexts()[0];
  EXPECT_EQ(roster.Viewer().RowCount(), 0);
  EXPECT_EQ(U(roster.Objects().countLabel->LabelText()), U("花名册读取失败"));
  EXPECT_TRUE(SaveWindowShot(hwnd, "personnel_roster_damaged.png"));

  boxes.clear();
  ClickControl(hwnd, *roster.Objects().buttons[4]);  // 应用扩展: the birthdays
  BirthdayWindow* b = OpenBirthdayWindowInstance();
  ASSERT_NE(b, nullptr);
  Pump();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("花名册读取失败："))) << BoxTexts()[0];
  EXPECT_NE(b->Objects().label->LabelText().find("读取失败"), std::string::npos);
  EXPECT_EQ(b->Objects().label->LabelText().find("共0人"), std::string::npos);
  CloseBirthdayWindow();

  // A query over it is refused with the reason, the roster stays in its view.
  boxes.clear();
  ClickControl(hwnd, *roster.Objects().imageButtons[5]);
  QueryWindow* q = OpenQueryWindowInstance();
  ASSERT_NE(q, nullptr);
  Pump();
  q->Form()["组合框1"].SetText("性别");
  q->Form()["组合框3"].SetText("女");
  Press(q->Form()["按钮1"]);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("损坏"), std::string::npos) << BoxTexts()[0];
  EXPECT_EQ(PersonnelState().viewMode, RosterView::kWholeRoster);
  q->Form().Close();

  boxes.clear();
  bool printed = false;
  SetQueryPrintShownHook([&](QueryPrintWindow& w) {
    printed = true;
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_TRUE(StartsWith(boxes.empty() ? "" : BoxTexts()[0], U("花名册读取失败：")));
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().imageButtons[6]);
  SetQueryPrintShownHook(nullptr);
  EXPECT_TRUE(printed);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

// The roster damaged, or a person deleted, after the first screen's read and before the hidden
// columns are read: the damage is told each time a hidden value is needed and the action does
// not run, the rows read first stay and nothing hidden is shown empty; a changed roster is read
// again whole instead of mixing the two reads.
TEST_F(PersonnelTest, ARosterChangedBeforeItsHiddenColumnsAreReadIsToldOrReadAgain) {
  OpenRosterWindow();
  RosterWindow* roster = OpenRosterWindowInstance();
  ASSERT_NE(roster, nullptr);
  ReportDetailGrid& grid = roster->RosterReport().DetailGrid();
  const int people = roster->Viewer().RowCount();
  ASSERT_GT(people, 5);
  ASSERT_TRUE(grid.recordset.HasUnreadFields());
  ASSERT_FALSE(grid.columns[27].visible);
  Damage(Files().RosterPath(), 1000);
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("花名册读取失败："))) << BoxTexts()[0];
  EXPECT_EQ(roster->Viewer().RowCount(), people);
  EXPECT_EQ(U(roster->Objects().countLabel->LabelText()), U(CountText(size_t(people))));
  EXPECT_TRUE(grid.recordset.FieldUnread(27));
  // A search, a hidden column shown from the menu and a delete: told again, none runs.
  boxes.clear();
  roster->Viewer().SetSelectedRow(0);
  EXPECT_EQ(roster->Viewer().FindNext(grid.recordset.Value(3, 1)), -1);
  EXPECT_EQ(roster->Viewer().SelectedRow(), 0);
  const std::string before =
      ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, "");
  ReportViewer::SetMenuSeam([](HMENU) { return ReportViewer::kCommandColumn + 27; });
  HWND viewer = roster->Viewer().Window();
  SendMessageW(viewer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer), MAKELPARAM(-1, -1));
  ReportViewer::SetMenuSeam(nullptr);
  EXPECT_FALSE(grid.columns[27].visible);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, ""), before);
  // 删除 deletes by the row's place: it asks nothing of a roster it cannot check.
  ClickControl(roster->Form().Hwnd(), *roster->Objects().imageButtons[2]);
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& text : BoxTexts())
    EXPECT_TRUE(StartsWith(text, U("花名册读取失败："))) << text;
  EXPECT_TRUE(grid.recordset.HasUnreadFields());
  CloseRosterWindow();
  Pump();

  // A person deleted in between: the rows are read again whole, the count follows.
  boxes.clear();
  ASSERT_TRUE(WriteSampleRoster(PersonnelDatabase(), Files(), 40).empty());
  OpenRosterWindow();
  roster = OpenRosterWindowInstance();
  ASSERT_NE(roster, nullptr);
  ReportDetailGrid& again = roster->RosterReport().DetailGrid();
  ASSERT_EQ(roster->Viewer().RowCount(), 40);
  ASSERT_TRUE(again.recordset.HasUnreadFields());
  const std::string gone = again.recordset.Value(0, 0);
  ASSERT_EQ(DeleteRosterPerson(PersonnelDatabase(), Files(), gone), "");
  Pump();
  EXPECT_TRUE(boxes.empty()) << BoxTexts()[0];
  EXPECT_FALSE(again.recordset.HasUnreadFields());
  const std::vector<std::vector<std::string>> whole = ReadRosterRows(
      PersonnelDatabase(), Files(), Files().RosterPath(), PersonnelState().fieldTable);
  ASSERT_EQ(whole.size(), 39u);
  ASSERT_EQ(roster->Viewer().RowCount(), 39);
  for (size_t r = 0; r < whole.size(); ++r) EXPECT_EQ(again.recordset.Record(r), whole[r]) << r;
  EXPECT_EQ(U(roster->Objects().countLabel->LabelText()), U(CountText(39)));
}

// The column of the viewer's context menu entry with this caption under "显示和打印的列"; 0 none.
int ColumnCommand(HMENU menu, const std::string& caption) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    for (int k = 0; k < GetMenuItemCount(sub); ++k) {
      wchar_t text[128] = {};
      GetMenuStringW(sub, static_cast<UINT>(k), text, 128, MF_BYPOSITION);
      if (Narrow(text) == caption) return static_cast<int>(GetMenuItemID(sub, k));
    }
  }
  return 0;
}

// The viewer's right-click column menu and 列调整 are one set of choices: 姓名 hidden by the menu
// is unticked in 列调整, ticked there and saved it shows again. While 列调整 is open the roster is
// disabled: 设置栏目 cannot change the fields under its list.
TEST_F(PersonnelTest, TheColumnMenuAndTheColumnWindowShareOneSetOfChoices) {
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  ReportDetailGrid& grid = roster.RosterReport().DetailGrid();
  ASSERT_EQ(U(grid.columns[1].name), U("姓名"));
  ASSERT_TRUE(grid.columns[1].visible);
  bool menuShown = false;
  ReportViewer::SetMenuSeam([&](HMENU menu) {
    menuShown = true;
    return ColumnCommand(menu, "姓名");
  });
  HWND viewer = roster.Viewer().Window();
  RECT vr{};
  GetWindowRect(viewer, &vr);
  SendMessageW(viewer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer),
               MAKELPARAM(vr.left + 60, vr.top + 80));
  ReportViewer::SetMenuSeam(nullptr);
  ASSERT_TRUE(menuShown);
  EXPECT_FALSE(grid.columns[1].visible);
  EXPECT_EQ(PersonnelState().fieldTable[1].shown, "0");
  FieldTable stored =
      ParseFieldTable(ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, ""));
  ASSERT_GT(stored.size(), 1u);
  EXPECT_EQ(stored[1].shown, "0");

  bool ran = false, designOpened = false;
  SetFieldDesignShownHook([&](FieldDesignWindow& w) {
    designOpened = true;
    w.Form().Close();
  });
  SetColumnWindowShownHook([&](ColumnWindow& w) {
    ran = true;
    rt::Control& list = w.Form()["选择列表框"];
    ASSERT_GT(list.ItemCount(), 1);
    EXPECT_EQ(U(list.ItemText(1)), U("姓名"));
    EXPECT_FALSE(list.Checked(1));
    // The roster waits: its 设置栏目 does nothing while this list is open.
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    ClickControl(hwnd, *roster.Objects().buttons[0]);
    Pump();
    EXPECT_FALSE(designOpened);
    // A real click on the box of 姓名, then 保存设置.
    ClickListTick(list, 1);
    EXPECT_TRUE(list.Checked(1));
    Press(w.Form()["保存按钮"]);
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().imageButtons[7]);
  SetColumnWindowShownHook(nullptr);
  SetFieldDesignShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(grid.columns[1].visible);
  stored =
      ParseFieldTable(ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, ""));
  EXPECT_EQ(stored[1].shown, "1");
  EXPECT_TRUE(SaveWindowShot(hwnd, "personnel_roster_columns_shared.png"));
}

// A printer that cannot be opened: the roster's 打印 says so.
TEST_F(PersonnelTest, AFailedRosterPrintIsTold) {
  RosterWindow& roster = OpenRoster();
  PersonnelPrintOptions().printerName = L"没有这台打印机";
  boxes.clear();
  SkinImageButton& b = *roster.Objects().imageButtons[3];
  const LPARAM at = MAKELPARAM(b.ControlLeft() + b.ControlWidth() / 2, b.ControlTop() + 52);
  HWND hwnd = roster.Form().Hwnd();
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(StartsWith(BoxTexts()[0], U("打印失败："))) << BoxTexts()[0];
  EXPECT_EQ(boxes[0].icon, kIconError);
}

}  // namespace
}  // namespace kelvra::personneltest
