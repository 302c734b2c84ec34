// The windows the roster opens: field design, departments, optional values, column visibility,
// query and query print, birthday reminder. Driven with real messages from inside their loops.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/journal.h"
#include "personnel/birthday_window.h"
#include "personnel/column_window.h"
#include "personnel/department_window.h"
#include "personnel/field_design_window.h"
#include "personnel/optional_values_window.h"
#include "personnel/query_print_window.h"
#include "personnel/query_window.h"
#include "personnel/rules/birthdays.h"
#include "personnel/rules/optional_values.h"
#include "personnel/rules/roster_view.h"
#include "personnel/scaling_window.h"
#include "personnel/tests/personnel_fixture.h"
#include "report/tests/file_printer.h"
#include "skin/base/skin_kit.h"
#include "skin/base/window_record.h"

namespace kelvra::personneltest {
namespace {

using namespace personnel;

// BM_CLICK is sent, not posted, so the button's handler has run to its end when Press returns and
// the next line can check its effect at once. If the handler shows a question, its answer has to
// be queued before the call.
void Press(rt::Control& button) { SendMessageW(button.Hwnd(), BM_CLICK, 0, 0); }

// The pixels of a rectangle of a personnel window's back buffer (what the window shows).
std::vector<uint32_t> ShownPixels(HWND hwnd, const RECT& r) {
  // The pixels come from the memory bitmap the skin composes the window into, not from the screen,
  // so other windows lying on top don't change them.
  SkinKit& kit = ModuleSkinKit(SkinModule::Personnel);
  const WindowRecord* rec = kit.Window(kit.FindWindowIndex(hwnd));
  std::vector<uint32_t> out;
  // An unknown window or one without a compose DC gives an empty vector, not a failure. A caller
  // that compares two results must first check that one isn't empty, or two empty ones would count
  // as equal.
  if (!rec || !rec->composeDc) return out;
  // GDI may hold drawing calls back in a batch. The bits are read directly below, so without the
  // flush the last strokes could be absent from them.
  GdiFlush();
  HBITMAP bmp = static_cast<HBITMAP>(GetCurrentObject(rec->composeDc, OBJ_BITMAP));
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
  // smaller size and there are no bits to read, so the result stays empty.
  if (GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return out;
  const int bw = ds.dsBm.bmWidth, bh = std::abs(ds.dsBm.bmHeight);
  // The rectangle is cut to the bitmap, so a part outside it is left out and not read from foreign
  // memory. Pixels are added row by row, so two results can be compared place by place only for
  // the same rectangle.
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(bh, r.bottom); ++y) {
    // A positive height is taken as bottom-up storage: with 100 rows, y 0 is read from row 99 and
    // y 99 from row 0.
    const int row = ds.dsBm.bmHeight > 0 ? bh - 1 - y : y;
    // Pixels are indexed as 32-bit values with no padding between rows. The mask keeps the 24
    // colour bits, because the top byte is no part of the colour and could make equal pictures
    // differ.
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(bw, r.right); ++x)
      out.push_back(
          static_cast<const uint32_t*>(ds.dsBm.bmBits)[static_cast<size_t>(row) * bw + x] &
          0xFFFFFF);
  }
  return out;
}

std::vector<std::string> Column(const RosterFiles& files, const std::string& path,
                                const char* field) {
  // The table given to ReadRosterRows names one field only, so each row it reads has its value at
  // index 0. The values keep the order of the rows, which is why callers may speak of person 0 or
  // person 5.
  std::vector<std::string> out;
  FieldTable t = {{field, "10", "1"}};
  for (auto& row : ReadRosterRows(PersonnelDatabase(), files, path, t)) out.push_back(row[0]);
  return out;
}

TEST_F(PersonnelTest, FieldDesignSaveRebuildsTheRosterAndItsColumns) {
  RosterWindow& roster = OpenRoster();
  // Set inside the hook and asserted after the click. Without it the test would pass with none of
  // the hook's checks made if the window failed to open.
  bool ran = false;
  SetFieldDesignShownHook([&](FieldDesignWindow& w) {
    ran = true;
    Grid& grid = w.DesignGrid();
    EXPECT_EQ(grid.RowCount(), 26);
    EXPECT_EQ(w.Form()["条款列表框"].ItemCount(), 4);
    // Names checked as they are typed: another row's name gives the old text back, a fixed
    // name is reported and stays (the save refuses it later).
    grid.SetCurrentCell(1, 0);
    ASSERT_TRUE(grid.BeginEdit(L"文化程度", true));
    // EndEdit(true) takes the typed text over, and that is when the name is checked. The cell is
    // read back afterwards because the two refusals differ in what they leave in it.
    grid.EndEdit(true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("栏目名称重复，请修改")}));
    EXPECT_EQ(U(grid.CellText(1, 0)), U("在职职位"));
    grid.SetCurrentCell(1, 0);
    ASSERT_TRUE(grid.BeginEdit(L"档案编号", true));
    grid.EndEdit(true);
    // The boxes are not cleared in between, so this count includes the one for the repeated name;
    // the clause below makes it three.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(U(grid.CellText(1, 0)), U("档案编号"));
    // The old name is put back so that the save below has just one bad row to complain about, the
    // new one.
    grid.SetCellText(1, 0, "在职职位");
    // A clause set to its own text is a duplicate too.
    w.Form()["条款列表框"].SetSelected(0);
    w.Form()["编辑框2"].SetText("个人简历");
    Press(w.Form()["按钮5"]);
    EXPECT_EQ(boxes.size(), 3u);
    boxes.clear();
    // A bad row is refused at the save and nothing is written.
    grid.SetCurrentCell(3, 0);
    // The button adds its row below the current one: with row 3 current the new row is row 4, and
    // 26 rows become 27. The count is asserted because the next lines address row 4.
    Press(w.Form()["按钮1"]);
    ASSERT_EQ(grid.RowCount(), 27);
    EXPECT_EQ(grid.CellText(4, 1), kTextTypeName);
    grid.SetCellText(4, 0, "特长");
    // With the name filled in and the length empty, the length is the reason for the refusal, and
    // the message has to mention it.
    grid.SetCellText(4, 2, "");
    Press(w.Form()["保存按钮"]);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("长度"), std::string::npos) << U(boxes[0].text);
    // A good design: the new field and a new clause.
    grid.SetCellText(4, 2, "30");
    w.Form()["编辑框2"].SetText("工作业绩");
    Press(w.Form()["按钮6"]);
    boxes.clear();
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_field_design.png"));
    Press(w.Form()["保存按钮"]);
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_field_design_saved.png"));
    // Closing the form ends the window's loop, which lets the ClickControl call that opened it
    // return. The design has just been saved, so nothing is left to ask about.
    w.Form().Close();
  });
  // The roster shows a query result when the design is saved.
  PersonnelState().viewMode = RosterView::kQueryResult;
  roster.SetQueryText("性别：女");
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[0]);
  // The hook refers to locals of this test. It is taken back before they go out of scope, so that
  // a window opened by a later test can't call into them.
  SetFieldDesignShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(PersonnelState().viewMode,
            RosterView::kWholeRoster);  // back to the whole roster, in the new columns
  EXPECT_EQ(roster.Objects().queryLabel->LabelText(), "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存成功！")}));
  const FieldTable& table = PersonnelState().fieldTable;
  // The 34 fields of the untouched roster plus the new field and the new clause give 36.
  ASSERT_EQ(table.size(), 36u);
  // Row 4 of the design grid lands at index 5 of the table, one place further on, because the
  // table has one more entry ahead of it than the grid.
  EXPECT_EQ(U(table[5].name), U("特长"));
  EXPECT_EQ(roster.RosterReport().DetailGrid().columns.size(), 36u);
  EXPECT_EQ(U(roster.RosterReport().DetailGrid().columns[5].title.text), U("特长"));
  // The rebuild changes the columns but must keep the people: all 40 have to be there both in the
  // viewer and in the file on disk.
  EXPECT_EQ(roster.Viewer().RowCount(), 40);
  EXPECT_EQ(Column(Files(), Files().RosterPath(), "姓名").size(), 40u);
  // The stored text must equal the table in memory, or the roster file and the layout read at the
  // next opening would disagree about the columns.
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, ""),
            FieldTableToText(table));
  // The change went through the journal and left nothing of it behind.
  EXPECT_FALSE(PathExists(Files().programFolder + "\\" + kJournalNoteName));
  EXPECT_EQ(FindFiles(Files().hrFolder + "\\~j*", FindWhat::kBoth), std::vector<std::string>());
}

TEST_F(PersonnelTest, DepartmentRenameReachesTheRosterOnlyWithTheSave) {
  RosterWindow& roster = OpenRoster();
  bool ran = false;
  SetDepartmentShownHook([&](DepartmentWindow& w) {
    ran = true;
    TreeBox& tree = w.Tree();
    ASSERT_EQ(tree.ItemCount(), 8);
    ASSERT_EQ(U(tree.ItemCaption(2)), U("财务部"));
    tree.SetCurrentItem(2);
    // Refused: empty, a "\", a sibling's name.
    for (const char* bad : {"", "财务\\出纳", "办公室"}) {
      // The answer is queued before the press, because the button asks for the new name and
      // handles it before Press returns.
      inputAnswers.push_back({true, bad});
      Press(w.Form()["按钮7"]);
    }
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(U(tree.ItemCaption(2)), U("财务部"));
    inputAnswers.push_back({true, "财务中心"});
    Press(w.Form()["按钮7"]);
    EXPECT_EQ(U(tree.ItemCaption(2)), U("财务中心"));
    EXPECT_EQ(U(prompts.back()), U("被修改的名称是：财务部|修改部门名称是："));
    // Not yet in the roster.
    EXPECT_EQ(Column(Files(), Files().RosterPath(), "部门")[0], "总部\\财务部");
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_departments.png"));
    boxes.clear();
    Press(w.Form()["按钮2"]);
    w.Form().Close();
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[2]);
  SetDepartmentShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  std::vector<std::string> departments = Column(Files(), Files().RosterPath(), "部门");
  // The save rewrites the path of the people in the renamed department. The two checks after it
  // make sure that the paths of other departments stay as they were.
  EXPECT_EQ(departments[0], "总部\\财务中心");
  EXPECT_EQ(departments[1], "总部\\人事部");
  EXPECT_EQ(departments[5], "总部\\办公室");
  std::vector<TreeNodeRecord> items;
  // LoadTreeTable reports success with an empty string. Reading the table back from disk shows
  // that the rename is stored as well as displayed.
  ASSERT_EQ(LoadTreeTable(PersonnelDatabase(), Files(), Files().DepartmentsPath(), &items), "");
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(U(items[2].caption), U("财务中心"));
}

TEST_F(PersonnelTest, OptionalValuesArePublishedForTheRecordCard) {
  RosterWindow& roster = OpenRoster();
  bool ran = false;
  SetOptionalValuesShownHook([&](OptionalValuesWindow& w) {
    ran = true;
    TreeBox& tree = w.Tree();
    ASSERT_EQ(tree.ItemCount(), 25);  // an empty rssz.edb: one item per designed field
    ASSERT_EQ(U(tree.ItemCaption(4)), U("性别"));
    // The 4 is the parent item, 性别. Its new children take places 5 and 6, so the item selected
    // next is the value 男, which the field button must refuse.
    tree.AddItem("男", 4);
    tree.AddItem("女", 4);
    tree.SetCurrentItem(5);
    Press(w.Form()["按钮4"]);  // a value is no field
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("请选择一级分类")}));
    boxes.clear();
    Press(w.Form()["按钮2"]);
    w.Form().Close();
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[3]);
  SetOptionalValuesShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成！")}));
  EXPECT_EQ(OptionalValuesOf(Files(), "性别"), (std::vector<std::string>{"男", "女"}));
}

// F1 in the modal window opens its topic of the manual, through the window's own loop.
TEST_F(PersonnelTest, OptionalValuesF1OpensItsHelpTopic) {
  RosterWindow& roster = OpenRoster();
  std::vector<std::string> calls;
  // The seam catches the help call and records it as "file command data", so no help viewer opens
  // during the test.
  rt::SetWinHelpSeam([&](HWND, const std::string& file, UINT command, ULONG_PTR data) {
    calls.push_back(U(file) + " " + std::to_string(command) + " " + std::to_string(data));
    return true;
  });
  SetOptionalValuesShownHook([&](OptionalValuesWindow& w) {
    HWND tree = w.Tree().TreeHandle();
    ASSERT_NE(tree, nullptr);
    // The keys are posted, not sent: a posted message passes through the window's own message
    // loop, where F1 is picked up, while a sent one would go straight to the tree's window
    // procedure.
    PostMessageW(tree, WM_KEYDOWN, VK_F1, 0x003B0001);
    PostMessageW(tree, WM_KEYUP, VK_F1, 0xC03B0001);
    // Queued behind the two key messages, so F1 is handled before the window closes and the click
    // that opened it returns.
    PostMessageW(w.Form().Hwnd(), WM_CLOSE, 0, 0);
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[3]);
  SetOptionalValuesShownHook(nullptr);
  rt::SetWinHelpSeam(nullptr);
  const std::string file = U(ProgramPath("软件说明\\Kelvra软件说明书.hlp"));
  // Further calls are allowed; only the first is compared. The assertion also keeps the index
  // below within range.
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0], file + " " + std::to_string(HELP_CONTEXT) + " 66");
}

TEST_F(PersonnelTest, ColumnChoicesHideRosterColumnsAndAreStored) {
  RosterWindow& roster = OpenRoster();
  bool ran = false;
  SetColumnWindowShownHook([&](ColumnWindow& w) {
    ran = true;
    rt::Control& list = w.Form()["选择列表框"];
    ASSERT_EQ(list.ItemCount(), 34);
    // The starting ticks are checked first, so that the two changes below are known to be real
    // ones: column 2 goes from shown to hidden and the last, 33, is switched on.
    EXPECT_TRUE(list.Checked(2));
    EXPECT_FALSE(list.Checked(20));
    list.SetItemChecked(2, false);
    list.SetItemChecked(33, true);  // 应收款
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_columns.png"));
    Press(w.Form()["保存按钮"]);
    w.Form().Close();
  });
  ClickControl(roster.Form().Hwnd(), *roster.Objects().imageButtons[7]);
  SetColumnWindowShownHook(nullptr);
  ASSERT_TRUE(ran);
  ReportDetailGrid& grid = roster.RosterReport().DetailGrid();
  EXPECT_FALSE(grid.columns[2].visible);
  EXPECT_TRUE(grid.columns[33].visible);
  // Parsed afresh from the ini file, because the grid alone would show the choice even if it had
  // not been stored. List item, grid column and table entry share the same index.
  FieldTable stored =
      ParseFieldTable(ReadIniText(Files().LayoutIniPath(), kDesignSection, kFieldTableKey, ""));
  ASSERT_EQ(stored.size(), 34u);
  EXPECT_EQ(stored[2].shown, "0");
  EXPECT_EQ(stored[33].shown, "1");
}

TEST_F(PersonnelTest, QueriesNarrowTheRosterAndTheQueryPrintDescribesThem) {
  RosterWindow& roster = OpenRoster();
  HWND hwnd = roster.Form().Hwnd();
  // The query window doesn't hold the caller in a loop: the click returns with the window open. It
  // is therefore fetched through its instance function and driven directly, without a hook.
  ClickControl(hwnd, *roster.Objects().imageButtons[5]);
  QueryWindow* q = OpenQueryWindowInstance();
  ASSERT_NE(q, nullptr);
  Pump();
  EXPECT_GT(q->Form()["组合框1"].ItemCount(), 20);
  EXPECT_EQ(q->Form()["组合框2"].ItemCount(), 3);
  // No value: refused.
  Press(q->Form()["按钮1"]);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("没有填写查询内容")}));
  boxes.clear();
  q->Form()["组合框1"].SetText("性别");
  q->Form()["组合框3"].SetText("女");
  Press(q->Form()["按钮1"]);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PersonnelState().viewMode, RosterView::kQueryResult);
  // The query keeps 20 of the 40 people. The row count, the query label and the count label must
  // all tell of the same result.
  EXPECT_EQ(roster.Viewer().RowCount(), 20);
  EXPECT_EQ(U(roster.Objects().queryLabel->LabelText()), U("性别：女"));
  EXPECT_EQ(U(roster.Objects().countLabel->LabelText()), U("共20人"));
  EXPECT_TRUE(SaveWindowShot(q->Form().Hwnd(), "personnel_query.png"));
  EXPECT_TRUE(SaveWindowShot(hwnd, "personnel_roster_query.png"));

  // Delete in the query view: the row leaves the result and the roster.
  const std::string number = Column(Files(), Files().QueryResultPath(), "档案编号")[0];
  roster.Viewer().SetSelectedRow(0);
  answers = {0};
  ClickControl(hwnd, *roster.Objects().imageButtons[2]);
  EXPECT_EQ(roster.Viewer().RowCount(), 19);
  for (const std::string& n : Column(Files(), Files().RosterPath(), "档案编号"))
    EXPECT_NE(n, number);

  // The query print shows the description.
  bool printed = false;
  SetQueryPrintShownHook([&](QueryPrintWindow& w) {
    printed = true;
    EXPECT_EQ(w.Viewer().RowCount(), 19);
    ReportBox* left = w.PrintReportObject().FindControl("页眉左");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(U(left->text), U("对象：性别/人数：共19人"));
    // A click on the title of 姓名 orders the rows by name; a second one reverses them.
    ReportViewer& v = w.Viewer();
    // The place of a title depends on the layout, so it is searched for by hit testing points 4
    // pixels apart across and 2 down. An x of -1 means not found yet, and the first hit ends both
    // loops.
    POINT title{-1, -1};
    for (int y = 0; y < 400 && title.x < 0; y += 2)
      for (int x = 0; x < 600 && title.x < 0; x += 4)
        if (v.TitleColumnAt(x, y) == 1) title = {x, y};
    ASSERT_GE(title.x, 0);
    // Down and up at the same point count as a click and sort the rows. The drag further down has
    // a mouse move between the two, which is what tells it apart.
    SendMessageW(v.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(title.x, title.y));
    SendMessageW(v.Window(), WM_LBUTTONUP, 0, MAKELPARAM(title.x, title.y));
    // A reference, not a copy: the clicks reorder this recordset in place, so the later checks see
    // the new order through it.
    const ReportRecordset& rs = w.PrintReportObject().DetailGrid().recordset;
    EXPECT_EQ(v.SortColumn(), 1);
    // Neighbours may be equal, since two people can share a name. After the second click only the
    // first and last rows are compared.
    for (size_t i = 1; i < rs.RecordCount(); ++i) EXPECT_LE(rs.Value(i - 1, 1), rs.Value(i, 1));
    SendMessageW(v.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(title.x, title.y));
    SendMessageW(v.Window(), WM_LBUTTONUP, 0, MAKELPARAM(title.x, title.y));
    EXPECT_GE(rs.Value(0, 1), rs.Value(rs.RecordCount() - 1, 1));
    // Dragging the title of 姓名 onto 档案编号 puts it first.
    POINT first{-1, -1};
    for (int y = 0; y < 400 && first.x < 0; y += 2)
      for (int x = 0; x < 600 && first.x < 0; x += 4)
        if (v.TitleColumnAt(x, y) == 0) first = {x, y};
    // The point found earlier is still the title of 姓名, because sorting has moved rows and no
    // columns.
    SendMessageW(v.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(title.x, title.y));
    SendMessageW(v.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.x, first.y));
    SendMessageW(v.Window(), WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
    ReportDetailGrid& grid = w.PrintReportObject().DetailGrid();
    EXPECT_EQ(U(grid.columns[0].name), U("姓名"));
    // A column left out of this view stays out when the view is printed, and so do the order of
    // the columns and the rows.
    v.SetColumnShown(2, false);
    // Where the test printer can't be installed the printing part is skipped and the rest still
    // runs. The output goes to a file in the test's own folder.
    if (testing_printer::InstallFilePrinter()) {
      PrintOptions opts;
      opts.printerName = testing_printer::kTestPrinter;
      opts.outputFile = rt::Wide(folder + "\\query.ps");
      EXPECT_EQ(v.Print(false, opts), PrintOutcome::kPrinted);
      EXPECT_FALSE(grid.columns[2].visible);
      EXPECT_EQ(U(grid.columns[0].name), U("姓名"));
      EXPECT_GE(rs.Value(0, 1), rs.Value(rs.RecordCount() - 1, 1));
    }
    // Search: the next row holding the text is selected.
    const int found = v.FindNext(rs.Value(5, 1));
    EXPECT_GE(found, 0);
    EXPECT_EQ(v.SelectedRow(), found);
    EXPECT_EQ(v.FindNext("没有这个人"), -1);
    EXPECT_TRUE(SaveWindowShot(w.Viewer().Window(), "personnel_query_print.png"));
    w.Form().Close();
  });
  ClickControl(hwnd, *roster.Objects().imageButtons[6]);
  SetQueryPrintShownHook(nullptr);
  EXPECT_TRUE(printed);

  // A department query, then everyone again.
  TreeBox& tree = q->Tree();
  ASSERT_EQ(U(tree.ItemCaption(0)), U("总部"));
  tree.SetCurrentItem(0);
  Press(q->Form()["按钮3"]);
  EXPECT_EQ(U(roster.Objects().queryLabel->LabelText()), U("部门：总部"));
  EXPECT_EQ(roster.Viewer().RowCount(), 19);  // 20 people, one of them deleted above
  // This button drops the query. 39 rows are the 40 people less the one deleted, so the deletion
  // has outlived the change of view.
  Press(q->Form()["按钮4"]);
  EXPECT_EQ(PersonnelState().viewMode, RosterView::kWholeRoster);
  EXPECT_EQ(roster.Viewer().RowCount(), 39);
  EXPECT_EQ(U(roster.Objects().queryLabel->LabelText()), "");
}

TEST_F(PersonnelTest, BirthdayReminderListsTodaysBirthdays) {
  // Two people born today (30 and 41 years ago), one with an empty date.
  {
    TableDatabase& db = PersonnelDatabase();
    // The dates are written before the roster is opened, and the database is closed again, so that
    // the roster and the reminder start from the changed file.
    ASSERT_TRUE(Files().Open(db, Files().RosterPath()));
    CivilDate t = SplitDate(Today());
    // On 29 February the day becomes 28, because the years 30 and 41 back need not be leap years
    // and the date might not exist. The row checks further down are skipped on that day.
    int day = t.month == 2 && t.day == 29 ? 28 : t.day;
    ASSERT_TRUE(db.GoTo(1));
    db.SetValue("出生年月", TableValue::Date(MakeDate(t.year - 30, t.month, day)));
    ASSERT_TRUE(db.GoTo(2));
    db.SetValue("出生年月", TableValue::Date(MakeDate(t.year - 41, t.month, day)));
    ASSERT_TRUE(db.GoTo(3));
    db.SetValue("出生年月", TableValue::Date(kEmptyDate));
    ASSERT_TRUE(db.Close());
  }
  RosterWindow& roster = OpenRoster();
  // As the program runs its windows: a hidden window is drawn once, as it is shown.
  SkinWindow::DeferHiddenRedraws(true);
  ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[4]);
  BirthdayWindow* b = OpenBirthdayWindowInstance();
  ASSERT_NE(b, nullptr);
  Pump();
  // The setting is static and holds for more than this window, so it is switched off again as soon
  // as the window has been shown.
  SkinWindow::DeferHiddenRedraws(false);
  SkinListView& list = *b->Objects().list;
  CivilDate t = SplitDate(Today());
  if (!(t.month == 2 && t.day == 29)) {
    // At least two, not exactly two: someone else in the sample roster may have a birthday today
    // as well.
    ASSERT_GE(list.GetListRowCount(), 2);
    EXPECT_EQ(list.ListCellText(1, 2), "30");
    EXPECT_EQ(list.ListCellText(2, 2), "41");
    // Drawn as it opened: the two rows show on the screen exactly as a full redraw of the list
    // draws them, and differ from the same place with no rows.
    RectF first{}, second{};
    ASSERT_TRUE(list.GetListRowRect(1, &first));
    ASSERT_TRUE(list.GetListRowRect(2, &second));
    // From the top left of the first row to the right edge of the first and the bottom of the
    // second, so one rectangle covers both rows.
    const RECT rows{static_cast<LONG>(first.x), static_cast<LONG>(first.y),
                    static_cast<LONG>(first.x + first.width),
                    static_cast<LONG>(second.y + second.height)};
    HWND bh = b->Form().Hwnd();
    // Taken before any call of RedrawControl; later it would show the forced redraw, and the
    // comparison could no longer find a row left undrawn at the opening.
    const std::vector<uint32_t> opened = ShownPixels(bh, rows);
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(SaveWindowShot(bh, "personnel_birthdays.png"));
    list.RedrawControl();
    EXPECT_EQ(ShownPixels(bh, rows), opened);
    list.ClearListRows();
    list.RedrawControl();
    const std::vector<uint32_t> empty = ShownPixels(bh, rows);
    size_t differing = 0;
    for (size_t i = 0; i < empty.size(); ++i) differing += empty[i] != opened[i];
    // Each differing pixel adds 1. More than 100 are asked for, so that a few stray pixels don't
    // pass for two rows of text.
    EXPECT_GT(differing, 100u);
  }
  EXPECT_NE(b->Objects().label->LabelText().find("共"), std::string::npos);
  // The link to another field name is stored for the next opening.
  int linkId = 0;
  // The id of the caption button isn't known here, so ids 1 to 499 are tried until one belongs to
  // the setting button. 0 means none was found and is refused before the handler is called with
  // it.
  for (int id = 1; id < 500 && !linkId; ++id)
    if (b->Objects().skinWindow->GetCaptionButtonIdByControl(id) == kCaptionSettingBit) linkId = id;
  ASSERT_NE(linkId, 0);
  inputAnswers.push_back({true, "生日"});
  b->OnBirthdayClick(b->Form().Hwnd(), linkId, nullptr, 1);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), kBirthdaySection, kBirthdayKey, ""), "生日");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("设置完成，请重启本窗口")}));
}

}  // namespace
}  // namespace kelvra::personneltest

namespace kelvra::personneltest {
namespace {

// Does the same as Press. Both unnamed namespaces of this source are one and the same, so a second
// function named Press with these parameters would be a redefinition.
void PressButton(rt::Control& button) { SendMessageW(button.Hwnd(), BM_CLICK, 0, 0); }

// A value put into a box and confirmed with Enter.
void Enter(rt::Control& box, const std::string& text) {
  // SetText alone only fills the box. Key down and character are both sent, because messages sent
  // directly skip the translation that normally makes the character out of the key.
  box.SetText(text);
  SendMessageW(box.Hwnd(), WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(box.Hwnd(), WM_CHAR, L'\r', 1);
}

TEST_F(PersonnelTest, ScalingActsAtOnceRefusesSmallValuesAndSavesTheDefaults) {
  // A card window of its own: a runtime window with a card table.
  rt::WindowSpec spec;
  spec.caption = "人事登记卡设计";
  spec.width = 700;
  spec.height = 500;
  rt::Window card(spec);
  CardTable* table = nullptr;
  // Set before Load, which creates the window and so runs this callback; that is why the table
  // pointer can be checked right after it.
  card.onCreate = [&](rt::Window& w) {
    table = CardTable::Create(w.Hwnd(), w.NewControlId(), 16, 60, 600, 400);
  };
  ASSERT_TRUE(card.Load(nullptr));
  ASSERT_NE(table, nullptr);
  bool ran = false;
  SetScalingShownHook([&](ScalingWindow& w) {
    ran = true;
    // The card is 700 wide and no width is stored yet, so 800 comes neither from the card nor from
    // the ini file but is the window's default.
    EXPECT_EQ(w.Form()["宽度框"].Text(), "800");
    EXPECT_EQ(w.Form()["比例框"].Text(), "136");
    Enter(w.Form()["宽度框"], "9");  // ignored
    RECT r{};
    GetWindowRect(card.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 700);
    Enter(w.Form()["宽度框"], "900");
    GetWindowRect(card.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 900);
    Enter(w.Form()["比例框"], "120");
    EXPECT_EQ(table->Zoom(), 120);
    // A scale of 0 is refused at the save, nothing stored.
    Enter(w.Form()["比例框"], "0");
    // The refused 0 leaves the zoom at 120. The save then refuses as a whole: the valid width of
    // 900 isn't stored either.
    EXPECT_EQ(table->Zoom(), 120);
    PressButton(w.Form()["按钮1"]);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ReadIniText(Files().LayoutIniPath(), "人事登记卡设计", "宽度", "").empty());
    // Set without Enter, so the save has to take the value from the box itself.
    w.Form()["比例框"].SetText("120");
    boxes.clear();
    PressButton(w.Form()["按钮1"]);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("保存完成")}));
    EXPECT_TRUE(SaveWindowShot(w.Form().Hwnd(), "personnel_scaling.png"));
    w.Form().Close();
  });
  OpenScalingWindow({card.Hwnd(), table});
  SetScalingShownHook(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "人事登记卡设计", "宽度", ""), "900");
  EXPECT_EQ(ReadIniText(Files().LayoutIniPath(), "人事登记卡设计", "比例", ""), "120");
  // The card is destroyed last, because the scaling window works on its handle and its table for
  // as long as it is open.
  card.Destroy();
}


// Types text key by key into the focused edit of a tree caption, then Enter.
void TypeCaption(TreeBox& tree, const std::wstring& text) {
  // The edit exists only while a caption is being edited, so callers must start the edit first. A
  // failed assertion leaves just this helper, not the test that called it.
  HWND edit = tree.LabelEditHandle();
  ASSERT_NE(edit, nullptr);
  for (wchar_t ch : text) SendMessageW(edit, WM_CHAR, ch, 1);
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(edit, WM_CHAR, L'\r', 1);
  SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}

std::string Captions(TreeBox& tree) {
  // One string for the whole tree makes two states easy to compare; a value 男 at depth 2 becomes
  // "2:男|". The depth is included so that moving an item to another level shows even if its
  // caption stays.
  std::string all;
  for (int i = 0; i < tree.ItemCount(); ++i)
    all += std::to_string(tree.ItemDepth(i)) + ":" + tree.ItemCaption(i) + "|";
  return all;
}

// The department tree is a working copy until 保存(&W): a change not saved is asked about.
TEST_F(PersonnelTest, DepartmentChangesNotSavedAreAskedAboutBeforeTheyAreDropped) {
  RosterWindow& roster = OpenRoster();
  using Change = UnsavedChange<DepartmentWindow>;
  auto tree = [](DepartmentWindow& w) { return Captions(w.Tree()); };
  // Each entry has a name, the steps that make the change and a function that turns the window's
  // state into text. The order counts: the check at the end expects the first entry, and no other,
  // to have been saved.
  const std::vector<Change> changes = {
      {"a sibling added",
       [this](DepartmentWindow& w) {
         w.Tree().SetCurrentItem(2);
         inputAnswers.push_back({true, "新部门"});
         Press(w.Form()["按钮5"]);
       },
       tree},
      {"a child added",
       [this](DepartmentWindow& w) {
         w.Tree().SetCurrentItem(2);
         inputAnswers.push_back({true, "出纳组"});
         Press(w.Form()["按钮6"]);
       },
       tree},
      {"a department renamed",
       [this](DepartmentWindow& w) {
         w.Tree().SetCurrentItem(2);
         inputAnswers.push_back({true, "财务中心"});
         Press(w.Form()["按钮7"]);
       },
       tree},
      {"a department deleted",
       [](DepartmentWindow& w) {
         w.Tree().SetCurrentItem(7);
         Press(w.Form()["按钮8"]);
       },
       tree},
      {"a caption typed in the tree",
       [](DepartmentWindow& w) {
         w.Tree().SetCurrentItem(3);
         ASSERT_TRUE(w.Tree().BeginLabelEdit(3));
         TypeCaption(w.Tree(), L"档案室");
         // Lets work that the end of the edit has posted finish, so that the state read afterwards
         // holds the new caption.
         Pump();
       },
       tree},
  };
  ExpectUnsavedChangesAsked<DepartmentWindow>(
      "部门设置", SetDepartmentShownHook,
      [&] { ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[2]); }, changes,
      [](DepartmentWindow& w) { Press(w.Form()["按钮2"]); }, {U("保存完成！")});
  std::vector<TreeNodeRecord> items;
  ASSERT_EQ(LoadTreeTable(PersonnelDatabase(), Files(), Files().DepartmentsPath(), &items), "");
  // The 8 departments of the start and 新部门 make 9. The child, the rename, the deletion and the
  // typed caption have left nothing behind.
  EXPECT_EQ(items.size(), 9u);  // only the saved sibling was written
}

int ItemNamed(TreeBox& tree, const std::string& caption) {
  // Fields are looked up by caption because their places shift when one is deleted or values are
  // added. The depth limit keeps a value with the same caption from being taken for the field. A
  // miss is reported and gives -1.
  for (int i = 0; i < tree.ItemCount(); ++i)
    if (tree.ItemDepth(i) <= 1 && tree.ItemCaption(i) == caption) return i;
  ADD_FAILURE() << "no item " << U(caption);
  return -1;
}

// The optional values are a working copy until 保存.
TEST_F(PersonnelTest, OptionalValueChangesNotSavedAreAskedAboutBeforeTheyAreDropped) {
  RosterWindow& roster = OpenRoster();
  using Change = UnsavedChange<OptionalValuesWindow>;
  auto tree = [](OptionalValuesWindow& w) { return Captions(w.Tree()); };
  const std::vector<Change> changes = {
      {"a value typed",
       [](OptionalValuesWindow& w) {
         w.Tree().SetCurrentItem(ItemNamed(w.Tree(), "性别"));
         // The button adds an empty value under the field and opens its caption for typing, which
         // TypeCaption depends on.
         Press(w.Form()["按钮1"]);
         TypeCaption(w.Tree(), L"女");
         Pump();
       },
       tree},
      {"a value being typed",
       [](OptionalValuesWindow& w) {
         w.Tree().SetCurrentItem(ItemNamed(w.Tree(), "性别"));
         Press(w.Form()["按钮1"]);
         // No Enter follows, so the edit is still open when the window is asked to close; even
         // unfinished typing must count as a change.
         for (wchar_t ch : std::wstring(L"未知"))
           SendMessageW(w.Tree().LabelEditHandle(), WM_CHAR, ch, 1);
         Pump();
       },
       [](OptionalValuesWindow& w) {
         // The open edit is marked in the text, since the captions alone need not show what is
         // only being typed.
         return Captions(w.Tree()) + (w.Tree().IsLabelEditing() ? "editing" : "");
       }},
      {"a field deleted",
       [](OptionalValuesWindow& w) {
         w.Tree().SetCurrentItem(0);
         Press(w.Form()["按钮4"]);
       },
       tree},
      {"a field added again by 刷新",
       [this](OptionalValuesWindow& w) {
         w.Tree().SetCurrentItem(ItemNamed(w.Tree(), "籍贯"));
         Press(w.Form()["按钮4"]);
         Press(w.Form()["按钮2"]);  // saved without the field: 刷新 then changes the lists again
         boxes.clear();
         Press(w.Form()["按钮5"]);
       },
       tree},
      {"a saved value deleted",
       [this](OptionalValuesWindow& w) {
         const int sex = ItemNamed(w.Tree(), "性别");
         w.Tree().AddItem("男", sex);
         w.Tree().AddItem("其他", sex);
         Press(w.Form()["按钮2"]);
         // The box of the save just made is removed, so that it isn't counted among those the
         // closing brings up.
         boxes.clear();
         // The value is searched for, because its index depends on how many items stand before it.
         // Depth 2 restricts the search to values.
         for (int i = 0; i < w.Tree().ItemCount(); ++i)
           if (w.Tree().ItemDepth(i) == 2 && w.Tree().ItemCaption(i) == "其他")
             w.Tree().SetCurrentItem(i);
         Press(w.Form()["按钮3"]);
       },
       tree},
  };
  ExpectUnsavedChangesAsked<OptionalValuesWindow>(
      "选填内容", SetOptionalValuesShownHook,
      [&] { ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[3]); }, changes,
      [](OptionalValuesWindow& w) { Press(w.Form()["按钮2"]); }, {U("保存完成！")});
  // What each change saved on its way, and the saved typing; nothing of what 是 dropped.
  EXPECT_EQ(OptionalValuesOf(Files(), "性别"), (std::vector<std::string>{"男", "其他", "女"}));
}

// The field design is rebuilt into the roster only by its 保存.
TEST_F(PersonnelTest, FieldDesignChangesNotSavedAreAskedAboutBeforeTheyAreDropped) {
  RosterWindow& roster = OpenRoster();
  using Change = UnsavedChange<FieldDesignWindow>;
  auto design = [](FieldDesignWindow& w) {
    std::string all;
    // Rows and clauses go into one text, so an added row, a changed length and a deleted clause
    // all show as a difference.
    for (const DesignRow& r : w.DesignRows()) all += r.name + "," + r.typeName + "," + r.length + "|";
    for (const std::string& c : w.ClauseNames()) all += c + "|";
    return all;
  };
  auto typeInto = [](FieldDesignWindow& w, int row, int col, const std::wstring& text) {
    Grid& grid = w.DesignGrid();
    grid.SetCurrentCell(row, col);
    SetFocus(grid.Handle());
    // The first character goes to the grid, which opens its editor and gives it the focus; the
    // rest go to the window that then has the focus. For "37" the grid gets 3 and the editor 7.
    // The text must not be empty.
    SendMessageW(grid.Handle(), WM_CHAR, text[0], 1);
    HWND editor = GetFocus();
    for (wchar_t ch : text.substr(1)) SendMessageW(editor, WM_CHAR, ch, 1);
    SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
    Pump();
  };
  const std::vector<Change> changes = {
      {"a clause added",
       [](FieldDesignWindow& w) {
         w.Form()["编辑框2"].SetText("工作业绩");
         Press(w.Form()["按钮6"]);
       },
       design},
      {"a typed name", [&](FieldDesignWindow& w) { typeInto(w, 2, 0, L"特长"); }, design},
      {"a typed length", [&](FieldDesignWindow& w) { typeInto(w, 2, 2, L"37"); }, design},
      {"a row added", [](FieldDesignWindow& w) { Press(w.Form()["按钮1"]); }, design},
      {"a row deleted",
       [](FieldDesignWindow& w) {
         w.DesignGrid().SetCurrentCell(3, 0);
         Press(w.Form()["按钮3"]);
       },
       design},
      {"a clause deleted",
       [](FieldDesignWindow& w) {
         w.Form()["条款列表框"].SetSelected(1);
         Press(w.Form()["按钮4"]);
       },
       design},
  };
  ExpectUnsavedChangesAsked<FieldDesignWindow>(
      "字段设计", SetFieldDesignShownHook,
      [&] { ClickControl(roster.Form().Hwnd(), *roster.Objects().buttons[0]); }, changes,
      [](FieldDesignWindow& w) { Press(w.Form()["保存按钮"]); }, {U("保存成功！")});
  // 34 fields and the clause 工作业绩 from the first entry make 35; the typed names, rows and
  // deletions were dropped.
  EXPECT_EQ(PersonnelState().fieldTable.size(), 35u);  // the saved clause only
}

// The column choices reach the roster only by 保存设置.
TEST_F(PersonnelTest, ColumnChoicesNotSavedAreAskedAboutBeforeTheyAreDropped) {
  RosterWindow& roster = OpenRoster();
  using Change = UnsavedChange<ColumnWindow>;
  auto ticks = [](ColumnWindow& w) {
    rt::Control& list = w.Form()["选择列表框"];
    std::string all;
    // One digit per column, in list order, so a single changed tick alters the text at its own
    // place.
    for (int i = 0; i < list.ItemCount(); ++i) all += list.Checked(i) ? '1' : '0';
    return all;
  };
  const std::vector<Change> changes = {
      {"a tick clicked",
       [](ColumnWindow& w) { ClickListTick(w.Form()["选择列表框"], 1); },
       ticks},
      {"全选 clicked", [](ColumnWindow& w) { Press(w.Form()["全部选择框"]); }, ticks},
  };
  // The empty list at the end says that this save shows no message, unlike those of the other
  // windows.
  ExpectUnsavedChangesAsked<ColumnWindow>(
      "列显示设置", SetColumnWindowShownHook,
      [&] { ClickControl(roster.Form().Hwnd(), *roster.Objects().imageButtons[7]); }, changes,
      [](ColumnWindow& w) { Press(w.Form()["保存按钮"]); }, {});
  EXPECT_FALSE(roster.RosterReport().DetailGrid().columns[1].visible);  // the saved click
}

}  // namespace
}  // namespace kelvra::personneltest
