// The payroll window keeps what it was given: every change of the grid counts as unsaved, a month
// that cannot be read is told and never saved over, typed texts and amounts that cannot be stored
// as typed are refused. Driven with real messages under Wine.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "payroll/tests/payroll_window_fixture.h"

namespace kelvra {
namespace {

using namespace rt::test;
using namespace payroll_ui_testing;

void ChooseFillType(FillDialog& d, int index) {
  rt::Control& c = d.Form()["组合框1"];
  SendMessageW(c.Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(d.Form().Hwnd(), WM_COMMAND, MAKEWPARAM(c.Id(), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(c.Hwnd()));
  PumpPending();
}
void TypeInto(HWND edit, const std::wstring& text) {
  SetFocus(edit);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  Type(text);
}
void ClickButton(HWND button) {
  Click(button, 5, 5);
  PumpPending();
}
// Twenty-one characters: 42 bytes in GBK, two more than a set name's field holds.
std::wstring Chars(int n) { return std::wstring(static_cast<size_t>(n), L'薪'); }
std::string GbkChars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "薪";
  return s;
}

class PayrollChecks : public PayrollWindowTest {
 protected:
  int OtherMonth() const { return today.month > 1 ? today.month - 1 : 2; }
  // Clicks another month and answers 否 to the question it should ask; true when it asked.
  bool OtherMonthAsks(PayrollWindow& w) {
    const size_t before = boxes.size();
    answers = {kResultNo};
    ClickListRow(w, *w.Objects().monthList, OtherMonth());
    answers.clear();
    return boxes.size() == before + 1 && boxes.back() == kUnsavedEditsQuestion &&
           w.ChosenMonth() == today.month;
  }
};

TEST_F(PayrollChecks, EveryChangeOfTheGridAsksBeforeAnotherMonthIsLoaded) {
  struct Case {
    const char* what;
    std::function<void(PayrollWindow&)> change;
    const char* cell21;  // (2, 2) afterwards
  } cases[] = {
      {"全额填列",
       [&](PayrollWindow& w) {
         ASSERT_TRUE(w.WageGrid().SetCurrentCell(2, 2));
         ClickCommand(w, 1);
         FillDialog* d = OpenFillDialogInstance();
         ASSERT_NE(d, nullptr);
         ChooseFillType(*d, 0);
         TypeInto(d->Form()["金额编辑框"].Hwnd(), L"500");
         ClickButton(d->Form()["按钮1"].Hwnd());
         d->Form().Close();
         PumpPending();
       },
       "500.00"},
      {"清空数据", [&](PayrollWindow& w) { ClickCommand(w, 8); }, ""},
      {"添加行", [&](PayrollWindow& w) { w.AddWageRow("新职工"); }, ""},
      {"删除行",
       [&](PayrollWindow& w) {
         ASSERT_TRUE(w.WageGrid().SetCurrentCell(3, 1));
         answers = {kResultYes};
         ClickCommand(w, 7);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PayrollWindow& w = Open();
    boxes.clear();
    ASSERT_FALSE(w.HasUnsavedEdits());
    c.change(w);
    EXPECT_TRUE(w.HasUnsavedEdits());
    EXPECT_TRUE(OtherMonthAsks(w)) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(w.WageGrid().CellText(2, 2), c.cell21);
    if (std::string(c.what) == "全额填列") {
      EXPECT_EQ(w.WageGrid().CellText(4, 2), "1000.00");  // 累计 of both members
      // 是 drops the fill and loads the other month.
      answers = {kResultYes};
      ClickListRow(w, *w.Objects().monthList, OtherMonth());
      EXPECT_EQ(w.ChosenMonth(), OtherMonth());
      EXPECT_EQ(w.WageGrid().CellText(2, 2), "");
    }
    w.Form().Destroy();
    PumpPending();
  }
}

TEST_F(PayrollChecks, TheCommissionFillMarksTheMonthAndAYearThatIsNoYearChangesNothing) {
  ModuleLoginState(SkinModule::Payroll).CommissionOffered = true;
  ASSERT_TRUE(WriteIniText(folder + "\\tck\\tc.ini", "tcfa", "xzfa", "2"));
  MakeFolderPath(folder + "\\xsk");
  const CommissionMonth m = CommissionMonthFor(today.year, today.month);
  const std::string sales = folder + "\\xsk\\" + SalesLineFileName(std::to_string(m.year));
  {
    const TableSchema* s = FindTableSchema("spltw");
    TableDatabase db;
    const std::string& path = sales;
    ASSERT_TRUE(db.CreateTable(path, s->fields));
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Append({"1", TableValue::Date(MakeDate(m.year, m.month, 3)), "c", "p", 1.0,
                           100.0, "张三", "", 12.34}));
    db.Close();
  }
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 2, L"7");
  TypeCell(g, 3, 2, L"8");
  // The typed wages are saved first, so only the fill can make the month unsaved.
  answers = {kResultOk};
  ClickCommand(w, 5);
  ASSERT_EQ(U(boxes.back()), U("保持成功"));
  ASSERT_FALSE(w.HasUnsavedEdits());

  // A year box holding 1999 (not a payroll year): refused, the column stays.
  ClickControl(w, *w.Objects().yearBox);
  TypeInto(w.Form()["编辑框1"].Hwnd(), L"1999");
  ASSERT_EQ(w.YearText(), "1999");
  ASSERT_TRUE(g.SetCurrentCell(2, 2));
  ClickCommand(w, 1);
  FillDialog* d = OpenFillDialogInstance();
  ASSERT_NE(d, nullptr);
  ChooseFillType(*d, 3);
  answers = {kResultOk};
  ClickButton(d->Form()["按钮1"].Hwnd());
  EXPECT_EQ(U(boxes.back()), U("年度应在2000至3000之间，请先在年度框中填写工资的年度"));
  EXPECT_EQ(g.CellText(2, 2), "7.00");
  EXPECT_EQ(g.CellText(3, 2), "8.00");
  EXPECT_FALSE(w.HasUnsavedEdits());
  EXPECT_EQ(OpenFillDialogInstance(), d);

  // The payroll year again, with a sales table that cannot be read: told, the column stays.
  ClickControl(w, *w.Objects().yearBox);
  TypeInto(w.Form()["编辑框1"].Hwnd(), std::to_wstring(today.year));
  std::string good;
  ASSERT_TRUE(ReadWholeFile(sales, &good, nullptr));
  ASSERT_TRUE(WriteWholeFile(sales, good.substr(0, good.size() - 10), nullptr));
  answers = {kResultOk};
  ClickButton(d->Form()["按钮1"].Hwnd());
  EXPECT_EQ(U(boxes.back()).rfind(U("销售记录读取失败："), 0), 0u) << U(boxes.back());
  EXPECT_EQ(g.CellText(2, 2), "7.00");
  EXPECT_FALSE(w.HasUnsavedEdits());
  // Readable again: the commission replaces the column and the month is unsaved.
  ASSERT_TRUE(WriteWholeFile(sales, good, nullptr));
  answers = {kResultOk};
  ClickButton(d->Form()["按钮1"].Hwnd());
  EXPECT_EQ(g.CellText(2, 2), "12.34");
  EXPECT_EQ(g.CellText(3, 2), "0.00");
  EXPECT_TRUE(w.HasUnsavedEdits());
  EXPECT_TRUE(OtherMonthAsks(w));
}

TEST_F(PayrollChecks, TypedAmountsThatAreNotPlainNumbersAreRefusedAndTheCellStays) {
  PayrollWindow& w = Open();
  Grid& g = w.WageGrid();
  TypeCell(g, 2, 1, L"1000");
  ASSERT_EQ(g.CellText(2, 1), "1000.00");
  boxes.clear();
  struct Case {
    const wchar_t* typed;
    TypedAmount why;
  } cases[] = {
      {L"1,000", TypedAmount::kNotPlain},
      {L"２０００", TypedAmount::kNotPlain},  // full-width digits
      {L"12abc", TypedAmount::kNotPlain},
      {L"+5", TypedAmount::kNotPlain},
      {L"2.005", TypedAmount::kTooPrecise},
      {L"1000000000000000", TypedAmount::kTooLarge},  // 10^15 yuan
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed).size()));
    const size_t before = boxes.size();
    TypeCell(g, 2, 1, c.typed);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(U(boxes.back()), U(TypedAmountMessage(c.why)));
    EXPECT_EQ(g.CellText(2, 1), "1000.00");
    EXPECT_EQ(g.CellText(2, 4), "1000.00");
  }
  // Plain amounts go in as typed, the largest one kept exactly included.
  TypeCell(g, 2, 1, L"-12.5");
  EXPECT_EQ(g.CellText(2, 1), "-12.50");
  TypeCell(g, 3, 1, L"999999999999.99");
  EXPECT_EQ(g.CellText(3, 1), "999999999999.99");
  EXPECT_EQ(g.CellText(4, 1), "999999999987.49");  // the totals row stays exact
  Shot(w.Form().Hwnd(), "payroll_amount_refused.png");
}

TEST_F(PayrollChecks, ADamagedMonthTableIsToldAndNeverSavedOver) {
  // A fresh installation's data: the demonstration set with its stored months.
  std::string error;
  const std::string password = "演示密码";
  ASSERT_TRUE(BuildDemoDataSet(folder + "\\ys", password, Today(), &error)) << error;
  std::string ys = folder + "\\ys", target = folder;
  ASSERT_TRUE(CopyFolderTree(ys, target));
  ModuleLoginState(SkinModule::Payroll).TablePasswordText = password;
  {
    // A month stored through the window, as a user saves one.
    PayrollWindow& first = Open();
    TypeCell(first.WageGrid(), 2, 1, L"5000");
    answers = {kResultOk};
    ClickCommand(first, 5);
    ASSERT_EQ(U(boxes.back()), U("保持成功"));
    first.Form().Destroy();
    PumpPending();
    CloseModuleDatabases();
    boxes.clear();
    boxIcons.clear();
    std::vector<MonthWageRecord> months;
    TableDatabase db;
    ASSERT_TRUE(ReadMonthWageRecords(db, folder + "\\gzk\\gzjl.edb", password, &months));
    ASSERT_EQ(months.size(), 1u);
  }
  const std::string gzjl = folder + "\\gzk\\gzjl.edb";
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(gzjl, &bytes, nullptr));
  ASSERT_GT(bytes.size(), 64u);
  // Sixteen bytes in the middle of the file overwritten.
  for (size_t i = 0; i < 16; ++i) bytes[bytes.size() / 2 + i] = static_cast<char>(0x5A);
  ASSERT_TRUE(WriteWholeFile(gzjl, bytes, nullptr));

  PayrollWindow& w = Open();
  ASSERT_FALSE(boxes.empty());
  const std::string told = U(boxes.front());
  EXPECT_EQ(told.rfind(U("工资记录读取失败："), 0), 0u) << told;
  EXPECT_GT(told.size(), U("工资记录读取失败：").size());  // the store's reason follows
  EXPECT_EQ(boxIcons.front(), kIconError);
  Grid& g = w.WageGrid();
  EXPECT_EQ(g.RowCount(), 2);  // no table at all, not the set's empty one
  EXPECT_EQ(w.StatusText(4), "");
  Shot(w.Form().Hwnd(), "payroll_unreadable_month.png");
  // 保存 offers nothing: no question, the same reason, the file as it was.
  boxes.clear();
  ClickCommand(w, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0]), told + U("，不能保存"));
  // Another month and the other set read the same table: told each time, never an empty table.
  boxes.clear();
  ClickListRow(w, *w.Objects().monthList, today.month > 1 ? today.month - 1 : 2);
  ClickListRow(w, *w.Objects().setList, 2);
  EXPECT_EQ(BoxTexts(), (Texts{told, told}));
  EXPECT_EQ(g.RowCount(), 2);
  std::string after;
  ASSERT_TRUE(ReadWholeFile(gzjl, &after, nullptr));
  EXPECT_TRUE(after == bytes);
}

TEST_F(PayrollChecks, ADamagedSetTableIsToldAndTheDesignerSavesNothingOverIt) {
  const std::string gzzt = folder + "\\gzk\\gzzt.edb";
  std::string memo;
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(gzzt), &memo, nullptr));
  ASSERT_GT(memo.size(), 516u);
  for (size_t i = 0; i < 16; ++i) memo[512 + i] = static_cast<char>(0x5A);
  ASSERT_TRUE(WriteWholeFile(MemoPathOf(gzzt), memo, nullptr));
  std::string table;
  ASSERT_TRUE(ReadWholeFile(gzzt, &table, nullptr));

  PayrollWindow& w = Open();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0]).rfind(U("工资帐套读取失败："), 0), 0u) << U(boxes[0]);
  EXPECT_EQ(w.Objects().setList->GetListRowCount(), 0);
  AccountSetDesigner* d = OpenDesigner(w);
  ASSERT_NE(d, nullptr);
  rt::Window& f = d->Form();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[1]).rfind(U("工资帐套读取失败："), 0), 0u) << U(boxes[1]);
  // New, save and delete are refused: the sets that could not be shown stay as they are.
  inputAnswers = {{true, "销售"}};
  SendMessageW(f["按钮8"].Hwnd(), BM_CLICK, 0, 0);
  SendMessageW(f["按钮5"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(f["结构列表"].ItemCount(), 0);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(U(boxes[2]).rfind(U("工资帐套读取失败，不能保存或删除："), 0), 0u) << U(boxes[2]);
  std::string after, memoAfter;
  ASSERT_TRUE(ReadWholeFile(gzzt, &after, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(gzzt), &memoAfter, nullptr));
  EXPECT_TRUE(after == table);
  EXPECT_TRUE(memoAfter == memo);
}

TEST_F(PayrollChecks, TextsLongerThanTheirFieldsAreRefusedBeforeTheSetIsWritten) {
  PayrollWindow& w = Open();
  AccountSetDesigner* d = OpenDesigner(w);
  ASSERT_NE(d, nullptr);
  rt::Window& f = d->Form();
  // A 21-character name typed into the real input box.
  Seams().inputBox = nullptr;
  WhenWindow(L"KelvraRuntimeWindow", "新建工资帐套", [&](HWND box) {
    ASSERT_NE(box, nullptr);
    HWND edit = (*rt::Window::FromHandle(box))["text"].Hwnd();
    PostChars(edit, GbkChars(21));
    PostKey(edit, VK_RETURN);
  });
  SendMessageW(f["按钮8"].Hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(U(boxes[0]), U("帐套名称最多40个字节（一个汉字占2个字节），现在是42个字节"));
  EXPECT_EQ(f["结构列表"].ItemCount(), 2);
  // Twenty characters fill the field exactly.
  WhenWindow(L"KelvraRuntimeWindow", "新建工资帐套", [&](HWND box) {
    HWND edit = (*rt::Window::FromHandle(box))["text"].Hwnd();
    PostChars(edit, GbkChars(20));
    PostKey(edit, VK_RETURN);
  });
  SendMessageW(f["按钮8"].Hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(f["结构列表"].ItemCount(), 3);
  EXPECT_EQ(boxes.size(), 1u);
  // The accounts typed into their boxes: 41 bytes of 总账科目, then 61 of 明细科目.
  struct Case {
    std::wstring ledger, detail;
    const char* told;
  } cases[] = {
      {Chars(20) + L"x", L"", "保存失败"},
      {L"", Chars(30) + L"x", "保存失败"},
  };
  const char* expected[] = {"总账科目最多40个字节（一个汉字占2个字节），现在是41个字节",
                            "明细科目最多60个字节（一个汉字占2个字节），现在是61个字节"};
  for (int k = 0; k < 2; ++k) {
    TypeInto(GetWindow(f["组合框1"].Hwnd(), GW_CHILD), cases[k].ledger);
    TypeInto(GetWindow(f["组合框2"].Hwnd(), GW_CHILD), cases[k].detail);
    SendMessageW(f["按钮5"].Hwnd(), BM_CLICK, 0, 0);
    EXPECT_EQ(U(boxes.back()), U(expected[k]));
  }
  TableDatabase db;
  std::vector<WageAccountSet> sets;
  ASSERT_TRUE(ReadWageAccountSets(db, folder + "\\gzk\\gzzt.edb", "", &sets));
  EXPECT_EQ(sets.size(), 2u);  // nothing was written
  // Within the limits: saved once, found by its whole name, saved again in the same record.
  TypeInto(GetWindow(f["组合框1"].Hwnd(), GW_CHILD), Chars(20));
  TypeInto(GetWindow(f["组合框2"].Hwnd(), GW_CHILD), Chars(30));
  SendMessageW(f["按钮5"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(U(boxes.back()), U("保存完成"));
  SendMessageW(f["按钮5"].Hwnd(), BM_CLICK, 0, 0);
  ASSERT_TRUE(ReadWageAccountSets(db, folder + "\\gzk\\gzzt.edb", "", &sets));
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[2].name, GbkChars(20));
  EXPECT_EQ(sets[2].ledgerAccount, GbkChars(20));
  EXPECT_EQ(sets[2].detailAccount, GbkChars(30));
  Shot(f.Hwnd(), "account_set_designer_limits.png");
}

}  // namespace
}  // namespace kelvra
