// The statistics window over a year, driven under Wine: a set's months printed to the test
// printer, and one employee's months shown in the window's grid.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "payroll/payroll_module.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/month_wages.h"
#include "payroll/statistics_window.h"
#include "payroll/tests/payroll_window_fixture.h"
#include "print_services/grid_print.h"
#include "report/model/report_layout.h"
#include "report/report_render.h"
#include "report/tests/file_printer.h"
#include "runtime/tests/test_support.h"

namespace kelvra {
namespace {

using namespace rt::test;
using namespace payroll_ui_testing;

// Both tests read the same five stored months of 行政 from the fixture's folder and compare the
// statistics grid with sums worked out by hand. A changed figure in SetUp therefore has to be
// carried into the expected rows of both.
class StatisticsWindowTest : public PayrollWindowTest {
 protected:
  // A stored month of 行政 with its own members.
  void StoreMonth(int year, int month, const char* members, const char* data, int64_t gross,
                  int64_t deductions) {
    // The header lists the members, then after "&" the pay items. The data has one "&"-separated
    // row for each member and a last row of totals, each with the items in header order and the
    // net pay at the end. For 张三 in January, 1000 + 100 - 50 gives 1050. Gross and deductions
    // repeat the totals row in cents: 3000 + 100 is 310000, and 150 is 15000.
    MonthWageRecord r;
    r.setName = "行政";
    r.year = std::to_string(year);
    r.month = std::to_string(month);
    r.header = std::string(members) + "&基本工资!奖金!社保";
    r.data = data;
    r.splitCount = 2;
    r.grossCents = gross;
    r.deductionCents = deductions;
    TableDatabase db;
    // A fatal assertion leaves only this helper, so after a failed write SetUp goes on to the next
    // month and the test reports the failure.
    ASSERT_TRUE(WriteMonthWageRecord(db, folder + "\\gzk\\gzjl.edb", "", r));
  }
  // The range is set to the whole of 2024 before a test asks for a report, which is what keeps
  // December 2023 out. The reference is good until CloseStatistics, which each test calls at its
  // end.
  StatisticsWindow& OpenStatistics(PayrollWindow& w) {
    ClickControl(w, *w.Objects().tiles[1]);
    StatisticsWindow* s = OpenStatisticsInstance();
    EXPECT_NE(s, nullptr);
    s->Form()["日期框1"].SetDate({2024, 1, 1});
    s->Form()["日期框2"].SetDate({2024, 12, 31});
    return *s;
  }
  static void DoubleClickItem(rt::Control& list, int index) {
    // The list box gives the rectangle in client coordinates, and LB_ERR for an index it does not
    // have, so the item must exist before the click.
    RECT r{};
    ASSERT_NE(SendMessageW(list.Hwnd(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)),
              LB_ERR);
    Click(list.Hwnd(), r.left + 5, (r.top + r.bottom) / 2, true);
    PumpPending();
  }
  Texts Row(Grid& g, int r) {
    Texts out;
    for (int c = 0; c < g.ColumnCount(); ++c) out.push_back(U(g.CellText(r, c)));
    return out;
  }
  void SetUp() override {
    // The base fixture goes first, because StoreMonth writes below its folder.
    PayrollWindowTest::SetUp();
    // January and March with both, February without 李四, October with both; 2023 outside.
    StoreMonth(2023, 12, "张三!李四", "9!0!0!9&9!0!0!9&18!0!0!18", 1800, 0);
    StoreMonth(2024, 1, "张三!李四", "1000!100!50!1050&2000!0!100!1900&3000!100!150!2950", 310000,
               15000);
    StoreMonth(2024, 2, "张三", "1100!0!50!1050&1100!0!50!1050", 110000, 5000);
    StoreMonth(2024, 3, "张三!李四", "1000!0!50!950&2100!300!100!2300&3100!300!150!3250", 340000,
               15000);
    // October has two digits to test the order of the months: compared as text, "10" would come
    // before "2" and October would stand ahead of February.
    StoreMonth(2024, 10, "张三!李四", "1000!0!0!1000&2000!0!0!2000&3000!0!0!3000", 300000, 0);
  }
};

TEST_F(StatisticsWindowTest, ASetsYearPrintedToTheTestPrinter) {
  PayrollWindow& w = Open();
  StatisticsWindow& s = OpenStatistics(w);
  rt::Window& f = s.Form();
  // Item 0 is 行政, the set the months were stored under.
  DoubleClickItem(f["帐套框"], 0);
  Grid& g = s.ReportGrid();
  ASSERT_EQ(g.RowCount(), 7);  // two headings, January, February, March, October, 累计
  EXPECT_EQ(Row(g, 2)[0], U("2024年1月"));
  EXPECT_EQ(Row(g, 5)[0], U("2024年10月"));  // by date, not as text
  // The year's totals: basic pay 3000 + 1100 + 3100 + 3000, bonus 100 + 0 + 300 + 0, insurance 150
  // + 50 + 150 + 0, net 2950 + 1050 + 3250 + 3000. Had December 2023 slipped in, the net would
  // read 10268.00.
  EXPECT_EQ(Row(g, 6), Us({"累计", "10200.00", "400.00", "350.00", "10250.00"}));
  EXPECT_EQ(U(s.Title()), U("工资统计表"));
  if (!testing_printer::InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  testing_printer::PrintLock lock;
  const std::string out = testing_printer::TestOutDir("payroll") + "/statistics_year.ps";
  // Output left by an earlier run would satisfy the PostScript checks below even if this run wrote
  // nothing.
  DeleteFileW(testing_printer::WinPath(out).c_str());
  PrintOptions options;
  options.printerName = testing_printer::kTestPrinter;
  options.outputFile = testing_printer::WinPath(out);
  ASSERT_EQ(s.PrintStatistics(options), PrintOutcome::kPrinted) << LastPrintError();
  const Report& r = LastGridPrintReport();
  EXPECT_EQ(r.printer.orientation, 2);  // landscape
  ASSERT_TRUE(r.DetailGridIfAny());
  const ReportRecordset& rs = r.DetailGridIfAny()->recordset;
  // The grid's two heading rows are not records, so its seven rows give five, and 累计 is record 4
  // counted from zero.
  ASSERT_EQ(rs.RecordCount(), 5u);  // the four months and 累计
  EXPECT_EQ(U(rs.Value(4, 0)), U("累计"));
  EXPECT_EQ(rs.Value(4, 4), "10250.00");
  ReportLayout layout = LayOutReport(r);
  ASSERT_EQ(layout.pages.size(), 1u);
  bool title = false, period = false, caption = false;
  // Title, period and set name are looked for among the laid-out items of the page; the PostScript
  // is checked only for its signature and its number of pages.
  for (const LaidItem& item : layout.pages[0].items) {
    title = title || item.text == "工资统计表";
    period = period || item.text == "2024-1-1-2024-12-31";
    caption = caption || item.text == "帐套：行政";
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(period);
  EXPECT_TRUE(caption);
  std::ifstream ps(out, std::ios::binary);
  std::stringstream text;
  text << ps.rdbuf();
  // Searching backwards from position 0 can match only at the very start of the file.
  EXPECT_EQ(text.str().rfind("%!PS", 0), 0u);
  EXPECT_NE(text.str().find("%%Page: 1"), std::string::npos);
  EXPECT_EQ(text.str().find("%%Page: 2"), std::string::npos);
  EXPECT_TRUE(
      SaveReportPageImage(layout, 0, WidePath(OutputFolder() + "\\payroll_statistics_page.png")));
  CloseStatistics();
}

TEST_F(StatisticsWindowTest, AnEmployeesMonthsShownInTheWindow) {
  PayrollWindow& w = Open();
  StatisticsWindow& s = OpenStatistics(w);
  rt::Window& f = s.Form();
  // No set chosen: asked for one; then 李四's year, February (without him) left out.
  f["职工表"].AddItem("李四");
  // The name added above makes sure that item 0 exists, so the message can only come from the
  // missing set.
  DoubleClickItem(f["职工表"], 0);
  EXPECT_EQ(U(boxes.back()), U("请选择统计帐套"));
  f["帐套框"].SetSelected(0);
  // The last item is taken as the 李四 added above, whatever else the list holds.
  DoubleClickItem(f["职工表"], f["职工表"].ItemCount() - 1);
  Grid& g = s.ReportGrid();
  ASSERT_EQ(g.RowCount(), 6);  // two headings, January, March, October, 累计
  EXPECT_EQ(Row(g, 2), Us({"2024年1月", "2000.00", "0.00", "100.00", "1900.00"}));
  EXPECT_EQ(Row(g, 3), Us({"2024年3月", "2100.00", "300.00", "100.00", "2300.00"}));
  // Only 李四's own rows are summed: basic pay 2000 + 2100 + 2000, bonus 300, insurance 100 + 100,
  // net 1900 + 2300 + 2000.
  EXPECT_EQ(Row(g, 5), Us({"累计", "6100.00", "300.00", "200.00", "6200.00"}));
  EXPECT_EQ(U(s.Title()), U("工资统计表"));
  EXPECT_TRUE(IsWindowVisible(g.Handle()));
  SaveShot(f.Hwnd(), OutputFolder() + "\\payroll_statistics_employee.png");
  CloseStatistics();
}

}  // namespace
}  // namespace kelvra
