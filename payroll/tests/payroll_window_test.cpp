// The payroll window and its designer and import windows, driven with real messages under Wine.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/setup/demo_data_set.h"
#include "core/table/schema_catalogue.h"
#include "core/text/datetime.h"
#include "core/text/money.h"
#include "core/text/text_convert.h"
#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/commission.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/statistics_window.h"
#include "payroll/tests/payroll_window_fixture.h"
#include "payroll/wage_import_window.h"
#include "report/model/report_layout.h"
#include "report/report_print.h"
#include "report/report_render.h"
#include "report/tests/file_printer.h"
#include "runtime/picture.h"
#include "runtime/tests/test_support.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/caption_button.h"
#include "skin/base/skin_kit.h"
#include "skin/base/window_record.h"
#include "skin/tests/text_contrast.h"
#include "skin/window/skin_window.h"

namespace kelvra {
namespace {

using namespace rt::test;
using namespace payroll_ui_testing;

// Clicks on nothing: it fixes the state that opening alone produces, which the later tests build
// on. The year and month come from the fixture's date, so the checks hold on whatever day the test
// runs.
TEST_F(PayrollWindowTest, OpensOnTheFirstSetAndTheCurrentMonth) {
  PayrollWindow& w = Open();
  PayrollObjects& o = w.Objects();
  EXPECT_EQ(U(w.Form().Caption()), U("Kelvra工资管理"));
  EXPECT_EQ(o.setList->GetListRowCount(), 2);
  EXPECT_EQ(U(w.ChosenSet()), U("行政"));
  EXPECT_EQ(o.monthList->GetListRowCount(), 12);
  EXPECT_EQ(w.ChosenMonth(), today.month);
  EXPECT_EQ(w.YearText(), std::to_string(today.year));
  Grid& g = w.WageGrid();
  // Two heading rows, the two members of 行政 and the totals row make five; the name, two earnings,
  // one deduction and the result make five columns.
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.ColumnCount(), 5);
  // The second earning column has an empty heading here because 应发项目 stands over both earnings;
  // the item names themselves are in row 1.
  EXPECT_EQ(Row(g, 0), Us({"姓名", "应发项目", "", "应扣项目", "合计"}));
  EXPECT_EQ(Row(g, 4)[0], U("累计"));
  EXPECT_EQ(U(w.StatusText(2)),
            U(std::to_string(today.year) + "年" + std::to_string(today.month) + "月份工资表"));
  EXPECT_EQ(w.StatusText(4), "2");
  // One count of earning items per set, in list order: two for 行政 and three for 车间. The designer
  // test watches this list follow deletions and additions.
  EXPECT_EQ(w.EarningCounts(), (Texts{"2", "3"}));
  EXPECT_TRUE(boxes.empty());
  // Maximised to the work area, the grid and lists laid out by the client size.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r = w.Form().Bounds();
  EXPECT_EQ(r.right - r.left, work.right - work.left);
  SIZE client = w.Form().ClientSize();
  EXPECT_EQ(o.setList->ControlLeft(), client.cx - 158);
  // The commands are placed from the outer width of the window, while the lists and the grid are
  // placed from the client width, so the two must not be exchanged.
  EXPECT_EQ(o.commands[5]->ControlLeft(), (r.right - r.left) - 420);
  RECT gr;
  GetWindowRect(g.Handle(), &gr);
  EXPECT_EQ(gr.right - gr.left, client.cx - 174);
  // A lock closes it with the other module windows.
  EXPECT_GE(CloseModuleWindows(), 1);
  EXPECT_EQ(OpenPayrollWindowInstance(), nullptr);
}

TEST_F(PayrollWindowTest, EditingAndSavingAMonthWithItsVoucher) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  // Member rows start at 2, below the headings, and amounts start at column 1. Columns 1 and 2 are
  // earnings and column 3 is the deduction, so the result in column 4 is 1000 + 200 - 50 =
  // 1150.00.
  TypeCell(g, 2, 1, L"1000");
  TypeCell(g, 2, 2, L"200");
  TypeCell(g, 2, 3, L"50");
  EXPECT_EQ(g.CellText(2, 4), "1150.00");
  TypeCell(g, 3, 1, L"1234567.89");
  EXPECT_EQ(Row(g, 4), Us({"累计", "1235567.89", "200.00", "50.00", "1235717.89"}));
  // Gross pay is the sum of both earning totals, 1235567.89 + 200.00. Taking off the deductions of
  // 50.00 gives the 1235717.89 in panel 10, which must equal the last cell of the totals row.
  EXPECT_EQ(w.StatusText(6), "1235767.89");
  EXPECT_EQ(w.StatusText(8), "50.00");
  EXPECT_EQ(w.StatusText(10), "1235717.89");
  EXPECT_TRUE(w.HasUnsavedEdits());
  Shot(w.Form().Hwnd(), "payroll_window.png");

  // 保存: the question, then the month record and the voucher.
  answers = {kResultOk};
  ClickCommand(w, 5);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[0]),
            U("将要保存" + std::to_string(today.year) + "年" + std::to_string(today.month) +
              "的工资，如果该月工资存在，将被覆盖,凭证会同步修改，继续操作请按确认。"));
  EXPECT_EQ(boxButtons[0], kButtonsCancelOk);
  EXPECT_EQ(U(boxes[1]), U("保持成功"));
  EXPECT_FALSE(w.HasUnsavedEdits());
  auto stored = Stored("行政", today.month);
  ASSERT_TRUE(stored);
  // Member names are joined by !, then & separates them from the item names, again joined by !.
  // The header does not say which items are earnings; the record's splitCount does.
  EXPECT_EQ(U(stored->header), U("张三!李四&基本工资!奖金!社保"));
  // Amounts are stored as whole cents, so 1235767.89 becomes 123576789 with no rounding.
  EXPECT_EQ(stored->grossCents, 123576789);
  // One saved month brings the count to two, not one; a save that is refused leaves it at zero, as
  // the year box test shows.
  EXPECT_EQ(VoucherCount(), 2u);

  // Another set and back: the stored month comes back as saved.
  ClickListRow(w, *w.Objects().setList, 2);
  EXPECT_EQ(U(w.ChosenSet()), U("车间"));
  // 车间 has three members, three earnings and two deductions: 2 + 3 + 1 rows and 1 + 3 + 2 + 1
  // columns.
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.ColumnCount(), 7);
  ClickListRow(w, *w.Objects().setList, 1);
  // Cells that were left blank come back blank and not as 0.00, so the stored text keeps the
  // difference between nothing typed and a zero.
  EXPECT_EQ(Row(g, 3), Us({"李四", "1234567.89", "", "", "1234567.89"}));
  EXPECT_EQ(w.StatusText(10), "1235717.89");
  EXPECT_EQ(boxes.size(), 2u) << "nothing unsaved: no question";

  // Cancelling the question saves nothing.
  TypeCell(g, 2, 1, L"1");
  answers = {kResultCancel};
  ClickCommand(w, 5);
  EXPECT_EQ(Stored("行政", today.month)->grossCents, 123576789);
}

// Walks through the three ways of losing typed wages, which are another set, another month and
// closing, and refuses each one. It then agrees once, to show that the question really decides the
// outcome.
TEST_F(PayrollWindowTest, UnsavedEditsAreNotDroppedWithoutAQuestion) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"800");
  // Another set: 否 keeps the typed wages and the chosen set.
  answers = {kResultNo};
  ClickListRow(w, *w.Objects().setList, 2);
  EXPECT_EQ(BoxTexts(), Us({kUnsavedEditsQuestion}));
  EXPECT_EQ(boxButtons.back(), kButtonsNoYes);
  EXPECT_EQ(U(w.ChosenSet()), U("行政"));
  EXPECT_EQ(g.CellText(2, 1), "800.00");
  // Another month: 否 again.
  int month = today.month > 1 ? today.month - 1 : 2;
  answers = {kResultNo};
  ClickListRow(w, *w.Objects().monthList, month);
  EXPECT_EQ(w.ChosenMonth(), today.month);
  EXPECT_EQ(g.CellText(2, 1), "800.00");
  // Closing: 否 keeps the window open.
  answers = {kResultNo};
  SendMessageW(w.Form().Hwnd(), WM_CLOSE, 0, 0);
  PumpPending();
  // An assertion and not an expectation, because the steps below still use the window and would
  // touch a destroyed object if it had closed.
  ASSERT_NE(OpenPayrollWindowInstance(), nullptr);
  // 是 lets the other set's table in.
  answers = {kResultYes};
  ClickListRow(w, *w.Objects().setList, 2);
  EXPECT_EQ(U(w.ChosenSet()), U("车间"));
  // No month is stored for 车间, so its table comes up blank; 800.00 here would mean that the old
  // set's wages had leaked into it.
  EXPECT_EQ(g.CellText(2, 1), "");
  // Three refusals and one consent, one box for each attempt.
  EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(PayrollWindowTest, RowsAreAddedDeletedAndCleared) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"100");
  TypeCell(g, 3, 1, L"40");
  // No row chosen, then the totals row: refused without a question.
  g.SetCurrentCell(-1, -1);
  ClickCommand(w, 7);
  ASSERT_TRUE(g.SetCurrentCell(4, 1));
  ClickCommand(w, 7);
  EXPECT_EQ(BoxTexts(),
            Us({"请选择要删除的职工姓名！", "标题行和累计行不能删除，请选择职工所在的行"}));
  EXPECT_EQ(g.RowCount(), 5);
  // A member row: 否 keeps it, 是 deletes it and the totals follow.
  ASSERT_TRUE(g.SetCurrentCell(2, 1));
  answers = {kResultNo};
  ClickCommand(w, 7);
  EXPECT_EQ(g.RowCount(), 5);
  answers = {kResultYes};
  ClickCommand(w, 7);
  EXPECT_EQ(U(boxes.back()), U("将要删除张三本月帐户，继续操作吗？"));
  // The totals row moves up from 4 to 3 when a member goes. Its 40.00 is what remains of 100 + 40
  // once the deleted member's wages are taken out.
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.CellText(3, 1), "40.00");
  // Added by the staff picker: a row before the totals row, included in the sums.
  w.AddWageRow("新职工");
  EXPECT_EQ(g.RowCount(), 5);
  TypeCell(g, 3, 1, L"5");
  EXPECT_EQ(g.CellText(4, 1), "45.00");
  ClickCommand(w, 8);
  // Clearing empties the amounts and results but keeps the names, the headings and the rows. 李四 is
  // in row 2 since the deletion above.
  EXPECT_EQ(Row(g, 2), Us({"李四", "", "", "", ""}));
  EXPECT_EQ(Row(g, 4)[0], U("累计"));
  EXPECT_EQ(U(g.CellText(1, 1)), U("基本工资"));
}

TEST_F(PayrollWindowTest, ImportBringsAnotherMonthUnderThisMonth) {
  {
    // February stored for 行政.
    GridModel m;
    // The 2 says how many of the items, counted from the front, are earnings; 社保 after them is a
    // deduction.
    WageTableHeader h{{"基本工资", "奖金", "社保"}, 2};
    LayOutWageTable(m, {"张三", "李四"}, h);
    m.SetCellText(2, 1, "3000");
    m.SetCellText(3, 1, "2000");
    // The result column is worked out before the table is turned into text, since the record
    // stores the grid's cells as they stand at that moment.
    for (int r = 2; r <= 3; ++r) ComputeRowResult(m, r, 2);
    MonthWageRecord rec;
    rec.setName = "行政";
    rec.year = "2023";
    rec.month = "2";
    rec.data = WageTableData(m);
    rec.header = WageTableHeaderText(m, h);
    rec.splitCount = 2;
    TableDatabase db;
    // Written before the window opens, with an empty table password, to the same month record
    // table that the window saves to.
    ASSERT_TRUE(WriteMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", "", rec));
  }
  PayrollWindow& w = Open();
  bool shown = false;
  // The hook drives the import window and also closes it, so when the click on the command
  // returns, the flag tells whether the window was ever shown.
  SetWageImportShownHook([&](WageImportWindow& imp) {
    shown = true;
    EXPECT_EQ(U(imp.Form().Caption()), U("工资导入"));
    imp.Form()["年框"].SetText("2023");
    imp.Form()["月框"].SetText("2");
    rt::Control& start = imp.Form()["按钮1"];
    SendMessageW(start.Hwnd(), BM_CLICK, 0, 0);
    PumpPending();
    imp.Form().Close();
  });
  ClickCommand(w, 2);
  EXPECT_TRUE(shown);
  Grid& g = w.WageGrid();
  // 3000 + 2000 from the stored February. The columns with no amounts show 0.00 in the totals row
  // after an import.
  EXPECT_EQ(Row(g, 4), Us({"累计", "5000.00", "0.00", "0.00", "5000.00"}));
  // The window keeps its own month; the imported figures are unsaved edits of it.
  EXPECT_EQ(w.ChosenMonth(), today.month);
  EXPECT_EQ(U(w.StatusText(2)),
            U(std::to_string(today.year) + "年" + std::to_string(today.month) + "月份工资表"));
  EXPECT_TRUE(w.HasUnsavedEdits());
  answers = {kResultOk};
  ClickCommand(w, 5);
  ASSERT_TRUE(Stored("行政", today.month));
  // The figures of February 2023 are now stored under the current month: 5000.00 is 500000 cents.
  EXPECT_EQ(Stored("行政", today.month)->grossCents, 500000);
}

TEST_F(PayrollWindowTest, TheYearBoxTakesTypingAndTheWheel) {
  PayrollWindow& w = Open();
  // The edit box is looked up after the click because clicking the year is what brings it into
  // view.
  ClickControl(w, *w.Objects().yearBox);
  rt::Control& edit = w.Form()["编辑框1"];
  EXPECT_TRUE(edit.Visible());
  edit.SetText("2023");
  EXPECT_EQ(w.YearText(), "2023");
  // The high word holds the wheel movement, and one positive notch adds one year.
  SendMessageW(edit.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  PumpPending();
  EXPECT_EQ(w.YearText(), "2024");
  // The new year changes nothing on screen until a list is chosen; a bad year is refused at
  // the save.
  edit.SetText("..\\x");
  // An answer is queued in case the save asks its question first, and the last box is checked, so
  // the test does not depend on whether the year is examined before or after that question.
  answers = {kResultOk};
  ClickCommand(w, 5);
  EXPECT_EQ(U(boxes.back()), U("年度应在2000至3000之间"));
  EXPECT_EQ(VoucherCount(), 0u);
}

TEST_F(PayrollWindowTest, TheSkinButtonChangesTheBackgroundForTheNextOpening) {
  PayrollWindow& w = Open();
  SkinCaptionButton* skin = nullptr;
  // Entries of the button list may be null, hence the test of the pointer before its id is read.
  for (auto& b : w.Objects().skinWindow->captionButtons)
    if (b && b->GetCaptionButtonId() == kCaptionSkinBit) skin = b.get();
  ASSERT_NE(skin, nullptr);
  ClickControl(w, *skin);
  const std::string chosen = ReadIniText(folder + "\\dycc.ini", "皮肤", "Kelvra工资管理", "");
  ASSERT_FALSE(chosen.empty());
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // chosen path begins with the skin folder.
  EXPECT_EQ(chosen.rfind(folder + "\\skin\\bk\\", 0), 0u) << U(chosen);
  EXPECT_TRUE(IsRegularFile(chosen));
  EXPECT_TRUE(boxes.empty());
}

// The set and month lists read at 4.5:1 or more over every background picture a clerk can
// choose, measured on the window's own pixels: their column titles, the chosen set's row and a
// month's row.
TEST_F(PayrollWindowTest, ListTextsReadInEverySkin) {
  using testing_contrast::TextContrast;
  SkinKit& kit = ModuleSkinKit(SkinModule::Payroll);
  for (int n = 1; n <= 6; ++n) {
    // The picture is chosen through the settings file before the window opens, since a window
    // already on screen keeps the background it was opened with.
    ASSERT_TRUE(WriteIniText(folder + "\\dycc.ini", "皮肤", "Kelvra工资管理",
                             folder + "\\skin\\bk\\" + std::to_string(n) + ".jpg"));
    PayrollWindow& w = Open();
    HWND hwnd = w.Form().Hwnd();
    // The record belongs to one window handle and has to be looked up again for each newly opened
    // window.
    const WindowRecord* rec = kit.Window(kit.FindWindowIndex(hwnd));
    ASSERT_NE(rec, nullptr);
    struct Shown {
      SkinListView* list;
      const char* what;
    } lists[] = {{w.Objects().setList.get(), "sets"}, {w.Objects().monthList.get(), "months"}};
    for (const Shown& l : lists) {
      SkinListView& list = *l.list;
      // A strip 16 pixels high across the left half of the list, set in from the edges so that the
      // frame does not count as text or background.
      const RECT titles{list.ControlLeft() + 3, list.ControlTop() + 2,
                        list.ControlLeft() + list.ControlWidth() / 2, list.ControlTop() + 18};
      EXPECT_GE(TextContrast(*rec, titles), 4.5) << l.what << " titles, skin " << n;
      ASSERT_GE(list.GetListRowCount(), 1) << l.what;
      RectF row{};
      // Row 1 is the chosen set in the set list, because the window opens on the first set, and
      // January in the month list.
      ASSERT_TRUE(list.GetListRowRect(1, &row)) << l.what;
      const RECT cell{static_cast<LONG>(row.x) + 3, static_cast<LONG>(row.y) + 2,
                      static_cast<LONG>(row.x + row.width / 2) - 3,
                      static_cast<LONG>(row.y + row.height) - 1};
      EXPECT_GE(TextContrast(*rec, cell), 4.5) << l.what << " first row, skin " << n;
    }
    if (n == 2) SaveShot(hwnd, OutputFolder() + "\\payroll_window_skin2.png");
    // Closing inside the loop makes the next pass open a new window with the next picture.
    CloseModuleWindows();
    PumpPending();
  }
}

// Follows one set from naming to storage, then removes another, and checks at each step how far
// the payroll window behind the designer has followed.
TEST_F(PayrollWindowTest, TheDesignerCreatesSavesAndDeletesSets) {
  PayrollWindow& w = Open();
  AccountSetDesigner* d = OpenDesigner(w);
  ASSERT_NE(d, nullptr);
  rt::Window& f = d->Form();
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_EQ(U(f.Caption()), U("帐套设计"));
  EXPECT_EQ(f["结构列表"].ItemCount(), 2);
  EXPECT_EQ(f["组合框1"].ItemCount(), 3);  // the non-empty ledger accounts
  // A name already used, then an empty one, then a new one.
  inputAnswers = {{true, "行政"}, {true, " "}, {true, "销售"}};
  for (int i = 0; i < 3; ++i) SendMessageW(f["按钮8"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(BoxTexts(), Us({"帐套名称已经存在", "请填写帐套名称"}));
  EXPECT_EQ(f["结构列表"].ItemCount(), 3);
  // The accepted set is added at the end and selected at once, so the items added below go to it.
  EXPECT_EQ(f["结构列表"].Selected(), 2);
  auto addItem = [&](const char* box, const char* button, const char* text) {
    f[box].SetText(text);
    SendMessageW(f[button].Hwnd(), BM_CLICK, 0, 0);
  };
  addItem("应发框", "添加发", "底薪");
  addItem("应发框", "添加发", "提成");
  // 底薪 is already an earning, and it is refused as a deduction too: item names must be unique
  // across both lists.
  addItem("应扣框", "添加扣", "底薪");  // repeated
  // ! joins the item names in a month's stored header, so a name containing it could not be split
  // apart again.
  addItem("应扣框", "添加扣", "a!b");   // a separator
  addItem("应扣框", "添加扣", "个税");
  EXPECT_EQ(f["应发列表"].ItemCount(), 2);
  EXPECT_EQ(f["应扣列表"].ItemCount(), 1);
  EXPECT_EQ(U(boxes[2]), U("栏目名称重复"));
  EXPECT_EQ(f["状态条1"].PanelText(3), "2");
  // Names and numbers are parallel lists: 孙八 goes with 201 and 周九 with 202.
  d->SetMembers({"孙八", "周九"}, {"201", "202"});
  f["组合框1"].SetText("制造费用");
  SendMessageW(f["按钮5"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(U(boxes.back()), U("保存完成"));
  TableDatabase db;
  auto stored = FindWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", "销售");
  ASSERT_TRUE(stored);
  EXPECT_EQ(Us(stored->earnings), Us({"底薪", "提成"}));
  EXPECT_EQ(stored->memberNumbers, (Texts{"201", "202"}));
  EXPECT_EQ(U(stored->ledgerAccount), U("制造费用"));
  // The test never chooses a detail account, so 工资 is what a new set gets by itself.
  EXPECT_EQ(U(stored->detailAccount), U("工资"));
  Shot(f.Hwnd(), "account_set_designer.png");

  // Deleting 行政 together with its wage records (a stored month first).
  answers = {kResultOk};
  // Saved through the payroll window while the designer stays open, so that deleting the set has a
  // wage record to remove.
  ClickCommand(w, 5);
  ASSERT_TRUE(Stored("行政", today.month));
  f["结构列表"].SetSelected(0);
  // Windows sends no selection notice when a list box is changed by program, so the notice is sent
  // by hand; the designer loads the chosen set in response to it.
  SendMessageW(f.Hwnd(), WM_COMMAND, MAKEWPARAM(f["结构列表"].Id(), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(f["结构列表"].Hwnd()));
  EXPECT_EQ(f["员工列表"].ItemCount(), 2);
  // Two questions in a row: the first is about the set, the second about its wage records.
  answers = {kResultOk, kResultOk};
  SendMessageW(f["按钮6"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(U(boxes[boxes.size() - 2]), U("即将删除工资帐套，请确认操作"));
  EXPECT_EQ(U(boxes.back()), U("要同时删除本帐套的工资记录吗？"));
  EXPECT_FALSE(FindWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", "行政"));
  EXPECT_FALSE(Stored("行政", today.month));
  EXPECT_EQ(f["结构列表"].ItemCount(), 2);
  // The deletion reaches the payroll window at once, while the newly saved 销售 is not listed there
  // until the designer closes. That leaves 车间 alone, with its three earnings.
  EXPECT_EQ(w.Objects().setList->GetListRowCount(), 1);
  EXPECT_EQ(w.EarningCounts(), Texts{"3"});
  // Closing the designer after a save shows the saved sets in the payroll window.
  f.Close();
  PumpPending();
  EXPECT_EQ(w.Objects().setList->GetListRowCount(), 2);
  EXPECT_EQ(U(w.Objects().setList->ListCellText(2, 1)), U("销售"));
  EXPECT_EQ(w.EarningCounts(), (Texts{"3", "2"}));
}

// A set changed in the designer and not saved is asked about before another set, a new set or
// the close drops the change; 否 keeps it on the screen.
TEST_F(PayrollWindowTest, TheDesignerAsksBeforeAChangedSetIsDropped) {
  PayrollWindow& w = Open();
  AccountSetDesigner* d = OpenDesigner(w);
  ASSERT_NE(d, nullptr);
  rt::Window& f = d->Form();
  rt::Control& sets = f["结构列表"];
  auto choose = [&](int row) {
    sets.SetSelected(row);
    SendMessageW(f.Hwnd(), WM_COMMAND, MAKEWPARAM(sets.Id(), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(sets.Hwnd()));
  };
  const std::string question = U(UnsavedEditsQuestion("工资帐套"));
  choose(0);
  const std::string firstSet = sets.ItemText(0);
  const int earnings = f["应发列表"].ItemCount();
  f["应发框"].SetText("津贴");
  SendMessageW(f["添加发"].Hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(f["应发列表"].ItemCount(), earnings + 1);
  // Earlier boxes are discarded so that the list compared below holds the questions about unsaved
  // changes and nothing else.
  boxes.clear();
  answers = {kResultNo};
  choose(1);
  EXPECT_EQ(BoxTexts(), Texts{question});
  // The list box had already moved to row 1 when the question came, so a refusal has to put the
  // selection back to row 0, or the list and the items shown would disagree.
  EXPECT_EQ(sets.Selected(), 0);
  EXPECT_EQ(f["应发列表"].ItemCount(), earnings + 1);
  answers = {kResultNo};
  // No name is queued for the input box, because a refusal here must end the action before a name
  // is asked for.
  SendMessageW(f["按钮8"].Hwnd(), BM_CLICK, 0, 0);  // 新建: asked before the name
  EXPECT_EQ(sets.ItemCount(), 2);
  answers = {kResultYes};
  choose(1);
  EXPECT_EQ(sets.Selected(), 1);
  EXPECT_FALSE(d->HasUnsavedEdits());

  d->SetMembers({"孙八"}, {"201"});
  answers = {kResultNo};
  SendMessageW(f.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.IsLoaded());
  answers = {kResultYes};
  SendMessageW(f.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f.IsLoaded());
  // Refused for another set, for a new set and for closing, and agreed to for another set and for
  // closing: five questions, with no other box among them.
  EXPECT_EQ(BoxTexts(), Texts(5, question));
  TableDatabase db;
  auto stored = FindWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", firstSet);
  ASSERT_TRUE(stored);
  // 津贴 was added on screen and then dropped with consent, so the stored set still has its first
  // number of earnings.
  EXPECT_EQ(stored->earnings.size(), static_cast<size_t>(earnings));
}

// Guards the rule that a stored month is shown and saved with the columns and split it was stored
// with, even when its set has since been given other items.
TEST_F(PayrollWindowTest, AMonthSavedBeforeItsSetChangedKeepsItsOwnHeader) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"1000");
  TypeCell(g, 2, 3, L"100");
  answers = {kResultOk};
  ClickCommand(w, 5);
  // The set gains an earning item in front of its deduction.
  AddSet(Set("行政", {"张三", "李四"}, {"基本工资", "奖金", "补贴"}, {"社保"}));
  w.RefreshSetList();
  ClickListRow(w, *w.Objects().setList, 1);
  // The changed set would give six columns: the name, three earnings, one deduction and the
  // result.
  EXPECT_EQ(g.ColumnCount(), 5) << "the stored columns";
  EXPECT_EQ(w.StatusText(8), "100.00") << "社保 stays a deduction";
  TypeCell(g, 2, 3, L"150");
  // 1000 - 150 = 850.00; had column 3 been treated as an earning, the result would be 1150.00.
  EXPECT_EQ(g.CellText(2, 4), "850.00");
  answers = {kResultOk};
  ClickCommand(w, 5);
  auto stored = Stored("行政", today.month);
  EXPECT_EQ(U(stored->header), U("张三!李四&基本工资!奖金!社保"));
  EXPECT_EQ(stored->splitCount, 2);
  EXPECT_EQ(stored->deductionCents, 15000);
}

// The demonstration data set as first-run setup copies it, enciphered with the table password:
// the window opens on its sets and saves a month of them with its voucher.
TEST_F(PayrollWindowTest, OpensOnTheDemonstrationSets) {
  std::string error;
  const std::string password = "演示密码";
  ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", password, Today(), &error)) << error;
  std::string ys = folder + "\\ys", target = folder;
  ASSERT_TRUE(CopyFolderTree(ys, target));
  // The password has to be in the login state before the window opens, since opening already reads
  // the enciphered set table.
  ModuleLoginState(SkinModule::Payroll).TablePasswordText = password;
  PayrollWindow& w = Open();
  EXPECT_EQ(w.Objects().setList->GetListRowCount(), 2);
  EXPECT_EQ(U(w.ChosenSet()), U("管理人员"));
  Grid& g = w.WageGrid();
  EXPECT_EQ(Row(g, 1), Us({"", "基本工资", "岗位津贴", "奖金", "养老保险", "个人所得税", ""}));
  const wchar_t* amounts[3][5] = {{L"5000", L"800", L"1200", L"400", L"350"},
                                  {L"4500", L"600", L"900", L"360", L"220"},
                                  {L"3800", L"500", L"600", L"304", L"96"}};
  // Turns array positions into grid positions: amounts[1][3], which is 360, goes to row 3, column
  // 4.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) TypeCell(g, r + 2, c + 1, amounts[r][c]);
  // The last figure can be checked both ways: 13300 + 1900 + 2700 - 1064 - 666 = 16170, and the
  // five amounts of each member summed in the same manner give the same total.
  EXPECT_EQ(Row(g, 5),
            Us({"累计", "13300.00", "1900.00", "2700.00", "1064.00", "666.00", "16170.00"}));
  EXPECT_EQ(w.StatusText(6), "17900.00");
  EXPECT_EQ(w.StatusText(8), "1730.00");
  Shot(w.Form().Hwnd(), "payroll_window_demo.png");
  answers = {kResultOk};
  ClickCommand(w, 5);
  EXPECT_EQ(U(boxes.back()), U("保持成功"));
  TableDatabase db;
  auto stored = FindMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", password, "管理人员",
                                    std::to_string(today.year), std::to_string(today.month));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->grossCents, 1790000);
  ASSERT_TRUE(db.Open(folder + "\\hsk\\pz.edb", password));
  EXPECT_EQ(db.RecordCount(), 4u);  // the demonstration voucher and the wage voucher
  db.Close();
}

// What the screen shows of a window, row by row (0x00RRGGBB).
std::vector<uint32_t> ScreenPixels(HWND h, int* width, int* height) {
  RECT rc;
  GetWindowRect(h, &rc);
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  BITMAPINFO bi = rt::TopDownBitmapInfo(*width, *height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, *width, *height, screen, rc.left, rc.top, SRCCOPY);
  // GDI may hold drawing calls back in a batch; without the flush, the bits read next could be
  // from before the copy.
  GdiFlush();
  // The pixels are copied out here because the bitmap owns their memory, which goes when the
  // bitmap is deleted. Each pixel is read as 32 bits, and the rows follow one another without
  // padding.
  std::vector<uint32_t> out(static_cast<uint32_t*>(bits),
                            static_cast<uint32_t*>(bits) + size_t(*width) * size_t(*height));
  // The top byte carries no colour and may hold anything, so it is cleared to let two captures be
  // compared number by number.
  for (uint32_t& p : out) p &= 0xFFFFFFu;
  // The old bitmap goes back first, since a bitmap still selected into a device context cannot be
  // deleted properly.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

// As the program opens it (a hidden window's redraws wait until it is shown), the window is
// drawn once, as it is shown, with every control moved and filled while it was hidden: the
// screen then shows what a window drawn at every step shows, the grid and the status line
// included, and no part of it is left undrawn.
TEST_F(PayrollWindowTest, DrawnOnceAsItIsShownItLooksAsWhenDrawnAtEveryStep) {
  std::string error;
  const std::string password = "演示密码";
  ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", password, Today(), &error)) << error;
  std::string ys = folder + "\\ys", target = folder;
  ASSERT_TRUE(CopyFolderTree(ys, target));
  ModuleLoginState(SkinModule::Payroll).TablePasswordText = password;
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  // Declared outside the block so that the first picture outlives the window it was taken from.
  std::vector<uint32_t> everyStep;
  {
    PayrollWindow& w = Open();
    everyStep = ScreenPixels(w.Form().Hwnd(), &w1, &h1);
    Shot(w.Form().Hwnd(), "payroll_window_every_step.png");
    CloseModuleWindows();
    PumpPending();
  }
  // The switch belongs to the class and not to one window, so it is on just for this opening and
  // put back straight after.
  SkinWindow::DeferHiddenRedraws(true);
  PayrollWindow& w = Open();
  SkinWindow::DeferHiddenRedraws(false);
  const WindowRecord* rec = w.Objects().skinWindow->Record();
  ASSERT_NE(rec, nullptr);
  EXPECT_FALSE(rec->redrawPending);
  EXPECT_EQ(U(w.ChosenSet()), U("管理人员"));
  EXPECT_EQ(Row(w.WageGrid(), 2), Us({"张伟", "", "", "", "", "", ""}));
  std::vector<uint32_t> once = ScreenPixels(w.Form().Hwnd(), &w2, &h2);
  // Both pictures are indexed with the same number below, so differing sizes must stop the test
  // first.
  ASSERT_EQ(w1, w2);
  ASSERT_EQ(h1, h2);
  ASSERT_GT(w1 * h1, 0);
  size_t differ = 0, firstDiffer = once.size();
  // Counts all differing pixels but remembers just the first. Its place is worked out from the
  // width: in a window 1000 wide, index 2345 is x 345, y 2.
  for (size_t i = 0; i < once.size(); ++i)
    if (once[i] != everyStep[i] && differ++ == 0) firstDiffer = i;
  EXPECT_EQ(differ, 0u) << "first at x " << firstDiffer % size_t(w2) << ", y "
                        << firstDiffer / size_t(w2);
  // The grid's cells are on the screen: its heading row is not one dark block.
  RECT grid;
  GetWindowRect(w.WageGrid().Handle(), &grid);
  RECT frame;
  GetWindowRect(w.Form().Hwnd(), &frame);
  size_t dark = 0, all = 0;
  // The picture starts at the window's corner, so the grid's screen coordinates are reduced by the
  // frame's left and top.
  for (int y = grid.top - frame.top; y < grid.bottom - frame.top; ++y)
    for (int x = grid.left - frame.left; x < grid.right - frame.left; ++x, ++all)
      if (once[size_t(y) * size_t(w2) + size_t(x)] == 0) ++dark;
  // Multiplying by ten avoids a division: fewer than a tenth of the grid's pixels may be pure
  // black.
  EXPECT_LT(dark * 10, all) << dark << " of " << all << " pixels of the grid are black";
  Shot(w.Form().Hwnd(), "payroll_window_drawn_once.png");
}

// Chooses a fill type as the drop-down list reports a choice.
void ChooseFillType(FillDialog& d, int index) {
  rt::Control& c = d.Form()["组合框1"];
  SendMessageW(c.Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Setting the choice by message does not make the combo box notify its parent, so the notice is
  // sent here as a user's choice would send it.
  SendMessageW(d.Form().Hwnd(), WM_COMMAND, MAKEWPARAM(c.Id(), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(c.Hwnd()));
  PumpPending();
}
void TypeAmount(FillDialog& d, const std::wstring& text) {
  rt::Control& c = d.Form()["金额编辑框"];
  // Type is given no window, so the box needs the focus before any key is sent. The old text is
  // removed first because typing would add to it.
  SetFocus(c.Hwnd());
  SendMessageW(c.Hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  Type(text);
}
void ClickInput(FillDialog& d) {
  rt::Control& b = d.Form()["按钮1"];
  Click(b.Hwnd(), 5, 5);
  PumpPending();
}

TEST_F(PayrollWindowTest, FillDialogFillsColumnsAndMovesOn) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"1000");
  // The current column decides which item the dialog starts on: column 2 is 奖金.
  ASSERT_TRUE(g.SetCurrentCell(2, 2));
  ClickCommand(w, 1);
  FillDialog* d = OpenFillDialogInstance();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(U(d->Form()["编辑框1"].Text()), U("奖金"));
  EXPECT_EQ(d->Form()["组合框1"].ItemCount(), 3);  // commission not offered
  // No type chosen: the question of the type.
  ClickInput(*d);
  EXPECT_EQ(BoxTexts(), Us({"请选择增减类型，是增加还是减少"}));
  // Not a number: refused, nothing written.
  ChooseFillType(*d, 0);
  TypeAmount(*d, L"12x");
  ClickInput(*d);
  EXPECT_EQ(U(boxes.back()), U(TypedAmountMessage(TypedAmount::kNotPlain)));
  EXPECT_EQ(g.CellText(2, 2), "");
  TypeAmount(*d, L"200");
  ClickInput(*d);
  // One input fills the column for both members, and the results and totals follow: 1000 + 200 =
  // 1200.00 for the first member, and 200 + 200 = 400.00 below.
  EXPECT_EQ(g.CellText(2, 2), "200.00");
  EXPECT_EQ(g.CellText(3, 2), "200.00");
  EXPECT_EQ(g.CellText(2, 4), "1200.00");
  EXPECT_EQ(g.CellText(4, 2), "400.00");
  // On to 社保, the last item: a subtraction, then the dialog closes.
  ASSERT_EQ(OpenFillDialogInstance(), d);
  EXPECT_EQ(U(d->Form()["编辑框1"].Text()), U("社保"));
  EXPECT_EQ(g.CurrentColumn(), 3);
  std::string shot = Shot(d->Form().Hwnd(), "payroll_fill_dialog.png");
  ChooseFillType(*d, 2);
  TypeAmount(*d, L"50");
  ClickInput(*d);
  // Subtracting 50 from an empty cell leaves -50.00. As this is a deduction column, the result
  // rises: 1200 - (-50) = 1250.00.
  EXPECT_EQ(g.CellText(2, 3), "-50.00");
  EXPECT_EQ(g.CellText(2, 4), "1250.00");
  EXPECT_EQ(OpenFillDialogInstance(), nullptr);
  EXPECT_EQ(U(g.CellText(2, 0)), U("张三"));
}

TEST_F(PayrollWindowTest, FillDialogCommissionFromTheMonthBefore) {
  // Set before the dialog opens, because this decides whether it lists commission as a fourth
  // type.
  ModuleLoginState(SkinModule::Payroll).CommissionOffered = true;
  MakeFolderPath(folder + "\\xsk");
  const CommissionMonth m = CommissionMonthFor(today.year, today.month);
  {
    const TableSchema* s = FindTableSchema("spltw");
    TableDatabase db;
    // The file is named after the year of the commission month, which in January is the year
    // before.
    std::string path = folder + "\\xsk\\" + SalesLineFileName(std::to_string(m.year));
    ASSERT_TRUE(db.CreateTable(path, s->fields));
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Append({"1", TableValue::Date(MakeDate(m.year, m.month, 3)), "c", "p", 1.0,
                           100.0, "张三", "", 12.34}));
    // A line dated in the current month. If it were counted, its 99.0 would show in the
    // commission, so this row proves that the month limits the sum.
    ASSERT_TRUE(db.Append({"2", TableValue::Date(MakeDate(today.year, today.month, 3)), "c", "p",
                           1.0, 100.0, "张三", "", 99.0}));
    db.Close();
    // Tiers: a month's total of exactly 100.00 lies in the second tier.
    const TableSchema* z = FindTableSchema("zetc");
    path = folder + "\\tck\\zetc.edb";
    ASSERT_TRUE(db.CreateTable(path, z->fields));
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Append({0.0, 100.0, 0.05}));
    // The rate of this tier turns the month's 100.00 into 10.00; falling into the first tier would
    // give 5.00.
    ASSERT_TRUE(db.Append({100.0, 1000.0, 0.1}));
    db.Close();
  }
  struct Case {
    const char* scheme;  // tcfa/xzfa of tc.ini
    const char* paid;    // 张三's commission
  };
  // Scheme 2 pays the commission recorded on the sales line itself, 12.34, while scheme 1 works it
  // out from the month's total and the tiers.
  for (const Case& c : {Case{"2", "12.34"}, Case{"1", "10.00"}}) {
    SCOPED_TRACE(c.scheme);
    ASSERT_TRUE(WriteIniText(folder + "\\tck\\tc.ini", "tcfa", "xzfa", c.scheme));
    PayrollWindow& w = Open();
    Grid& g = w.WageGrid();
    ASSERT_TRUE(g.SetCurrentCell(2, 2));
    ClickCommand(w, 1);
    FillDialog* d = OpenFillDialogInstance();
    ASSERT_NE(d, nullptr);
    ChooseFillType(*d, 3);
    // The commission is calculated, so there is no amount to type.
    EXPECT_FALSE(d->Form()["金额编辑框"].Enabled());
    // The cursor moved meanwhile: the commission still goes into the chosen column.
    ASSERT_TRUE(g.SetCurrentCell(2, 1));
    answers = {kResultOk};
    ClickInput(*d);
    EXPECT_EQ(U(boxes.back()), U("本栏目将填列计算提成数据，栏中原有数据将全部替换，继续操作吗？"));
    EXPECT_EQ(g.CellText(2, 2), c.paid);
    // 李四 has no sales. Scheme 2 writes a zero for him, while scheme 1 leaves the cell empty.
    EXPECT_EQ(g.CellText(3, 2), std::string(c.scheme) == "2" ? "0.00" : "");
    EXPECT_EQ(g.CellText(2, 1), "");
    EXPECT_EQ(g.CellText(4, 4), c.paid);
    EXPECT_EQ(OpenFillDialogInstance(), nullptr);
    // The window has to go within the pass, so that the next scheme meets a freshly opened window
    // with an empty table.
    w.Form().Destroy();
  }
}

TEST_F(PayrollWindowTest, PaySlipsOnePerRowPrinted) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"1000");
  TypeCell(g, 3, 1, L"2000");
  ClickCommand(w, 4);
  PaySlipsWindow* slips = OpenPaySlipsInstance();
  ASSERT_NE(slips, nullptr);
  EXPECT_EQ(U(slips->Form().Caption()), U("工资条打印"));
  // A reference to the report's own records, not a copy, so the checks after the refresh below see
  // what the viewer would show at that time.
  const ReportRecordset& rs = slips->SlipReport().DetailGrid().recordset;
  ASSERT_EQ(rs.RecordCount(), 3u);  // 张三, 李四 and 累计
  EXPECT_EQ(U(rs.Value(1, 0)), U("李四"));
  EXPECT_EQ(rs.Value(1, 1), "2000.00");
  EXPECT_EQ(rs.Value(2, 4), "3000.00");
  // The viewer sits 8 pixels inside the client area.
  RECT vr;
  GetWindowRect(slips->Viewer().Window(), &vr);
  SIZE client = slips->Form().ClientSize();
  // Eight pixels on each side take 16 off the width.
  EXPECT_EQ(vr.right - vr.left, client.cx - 16);
  // Later edits do not reach the open slips.
  TypeCell(g, 2, 1, L"5");
  slips->Viewer().Refresh();
  EXPECT_EQ(rs.Value(0, 1), "1000.00");
  ReportLayout layout = LayOutReport(slips->SlipReport());
  // Must hold before the first page is read below.
  ASSERT_EQ(layout.pages.size(), 1u);
  int titles = 0;
  for (const LaidItem& item : layout.pages[0].items)
    if (item.role == LaidRole::kColumnTitle && item.text == "姓名") ++titles;
  // The column titles are repeated for each slip, so that every slip can be cut off and read
  // alone: two members and the totals make three.
  EXPECT_EQ(titles, 3);
  EXPECT_TRUE(SaveReportPageImage(layout, 0, WidePath(OutputFolder() + "\\payroll_pay_slips.png")));
  // The printing part runs just where the file printer can be set up; elsewhere the test ends with
  // the layout checks.
  if (testing_printer::InstallFilePrinter()) {
    testing_printer::PrintLock lock;
    // The preview's own menu: 打印…, 确定 in the print dialog; the file printer asks for the
    // file name as every print of the program does, and nothing lands in a file "FILE:".
    slips->SlipReport().printer.printerName = "Kelvra Test File";
    const std::wstring ps = WidePath(OutputFolder() + "\\payroll_pay_slips.ps");
    // A file left by an earlier run would make the checks below pass without any printing.
    DeleteFileW(ps.c_str());
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring strays[] = {std::wstring(cwd) + L"\\FILE:", WidePath(folder + "\\FILE:")};
    for (const auto& stray : strays) DeleteFileW(stray.c_str());
    HWND viewer = slips->Viewer().Window();
    {
      testing_printer::PrintDialogAnswerer answers(ps);
      // The keys are posted before the menu is opened because the context menu message does not
      // return while the menu is up. They wait in the queue, and the menu's own loop takes them:
      // down to the first entry, then Enter.
      PostMessageW(viewer, WM_KEYDOWN, VK_DOWN, 0);
      PostMessageW(viewer, WM_KEYDOWN, VK_RETURN, 0);
      SendMessageW(viewer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer), MAKELPARAM(60, 60));
      EXPECT_EQ(answers.Answered(), std::vector<std::wstring>({L"打印", L"打印到文件"}));
    }
    std::ifstream in(std::filesystem::path(ps), std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PostScript file begins with these characters, so finding them at position 0 shows that the
    // printer driver wrote the output.
    EXPECT_EQ(out.rfind("%!PS", 0), 0u);
    EXPECT_NE(out.find("%%Page: 1"), std::string::npos);
    for (const auto& stray : strays)
      EXPECT_EQ(GetFileAttributesW(stray.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(boxes.empty());
  }
  ClosePaySlips();
}

TEST_F(PayrollWindowTest, StatisticsOverAYearEnd) {
  TableDatabase db;
  // The lambda returns nothing, as the assertion inside requires; a failed write ends the lambda,
  // not the test around it.
  auto month = [&](int year, int m, const char* data, int64_t gross, int64_t deductions) {
    MonthWageRecord r;
    r.setName = "行政";
    r.year = std::to_string(year);
    r.month = std::to_string(m);
    r.header = "张三!李四&基本工资!奖金!社保";
    r.data = data;
    r.splitCount = 2;
    r.grossCents = gross;
    r.deductionCents = deductions;
    ASSERT_TRUE(WriteMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", "", r));
  };
  // Rows are separated by & and cells by !: two members and then the totals, each row ending in
  // its result. The gross of 1000.01 in the totals row is passed again as 100001 cents.
  month(2023, 12, "1000!0!10!990&0.01!0!0!0.01&1000.01!0!10!990.01", 100001, 1000);
  month(2024, 1, "2000!0!20!1980&0!0!0!0&2000!0!20!1980", 200000, 2000);
  // Lies after the end of the chosen period. Its 5.00 would turn the expected 3000.01 into 3005.01
  // if the end month were not respected.
  month(2024, 3, "5!0!0!5&0!0!0!0&5!0!0!5", 500, 0);
  PayrollWindow& w = Open();
  ClickControl(w, *w.Objects().tiles[1]);
  StatisticsWindow* s = OpenStatisticsInstance();
  ASSERT_NE(s, nullptr);
  rt::Window& f = s->Form();
  EXPECT_EQ(f["帐套框"].ItemCount(), 2);
  // November and February have no records, so the report must leave them out and not show empty
  // rows.
  f["日期框1"].SetDate({2023, 11, 1});
  f["日期框2"].SetDate({2024, 2, 1});
  // No set chosen: the question for one.
  auto tool = [&](int index) {
    HWND bar = f["工具条1"].Hwnd();
    RECT r{};
    // The button's place is asked of the toolbar by position, and a real click lands in its
    // middle, so the test does not depend on button sizes.
    ASSERT_TRUE(SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&r)));
    Click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpPending();
  };
  tool(1);
  EXPECT_EQ(U(boxes.back()), U("请选择统计帐套"));
  f["帐套框"].SetSelected(0);
  Click(f["帐套框"].Hwnd(), 10, 6, true);
  PumpPending();
  Grid& g = s->ReportGrid();
  ASSERT_EQ(g.RowCount(), 5);  // two headings, December and January, 累计
  EXPECT_EQ(U(g.CellText(2, 0)), U("2023年12月"));
  EXPECT_EQ(U(g.CellText(3, 0)), U("2024年1月"));
  // 1000.01 + 2000.00 across the year end; the results add up in the same way, 990.01 + 1980.00 =
  // 2970.01.
  EXPECT_EQ(g.CellText(4, 1), "3000.01");
  EXPECT_EQ(g.CellText(4, 4), "2970.01");
  tool(0);
  // The overall report folds the months together, so the same sums now stand in a table of three
  // rows.
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.CellText(1, 1), "3000.01");
  EXPECT_EQ(g.CellText(2, 3), "2970.01");
  EXPECT_EQ(U(s->Title()), U("工资总体累计表"));
  Shot(f.Hwnd(), "payroll_statistics.png");
  CloseStatistics();
}

}  // namespace
}  // namespace kelvra
