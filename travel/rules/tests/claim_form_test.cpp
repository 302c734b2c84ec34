/*
 * Checks the printed travel claim form from its definition through to the laid-out pages. Most
 * tests fill a travel grid, let the fixture's Print generate the report from that grid and a
 * header, and then look up boxes by name on the resulting pages. The expected figures follow from
 * the rows that FillRows writes and the advance given to Header. The last two tests cover loading
 * the definition, with and without the fallback file.
 */
#include "travel/rules/claim_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/text.h"
#include "core/text/text_convert.h"
#include "report/model/report_definition.h"
#include "report/model/report_layout.h"
#include "travel/rules/travel_grid.h"

namespace kelvra {
namespace {

// Only the advance varies between tests, because the refund or extra payment is worked out from
// it; the other values are fixed so that the printed boxes can be compared with constants.
TravelSheetHeader Header(const std::string& advance) {
  TravelSheetHeader h;
  h.filled = MakeDate(2024, 3, 15);
  h.departure = MakeDate(2024, 3, 1);
  h.back = MakeDate(2024, 3, 5);
  h.name = "王五";
  h.post = "会计";
  h.department = "财务部";
  h.documents = "3";
  h.purpose = "参加培训";
  h.advance = advance;
  h.days = "4";
  return h;
}

// A sheet with `rows` expense rows of 10 + 2 x 50 = 110.00 each.
void FillRows(GridModel& grid, int rows) {
  SetUpTravelGrid(grid);
  for (int i = 0; i < rows; ++i) {
    grid.AppendRow();
    // The index is taken from the row count because SetUpTravelGrid already leaves rows above the
    // expense rows.
    int r = grid.RowCount() - 1;
    grid.SetCellText(r, kTravelMonth, "3");
    grid.SetCellText(r, kTravelDay, std::to_string(i + 1));
    grid.SetCellText(r, kTravelFrom, "北京");
    grid.SetCellText(r, kTravelTo, "上海");
    grid.SetCellText(r, kTravelFare, "10");
    grid.SetCellText(r, kTravelRoadDays, "2");
    grid.SetCellText(r, kTravelRoadRate, "50");
    // The subtotal is not typed in: it has to be recomputed after the cells are set, or the form's
    // totals would miss this row.
    UpdateRowSubtotal(grid, r);
  }
}

std::string TextOf(const LaidPage& page, const char* boxName) {
  for (const auto& it : page.items)
    if (it.name && *it.name == boxName && it.kind == LaidKind::kText) return it.text;
  return "<none>";
}

bool HasText(const LaidPage& page, const char* text) {
  for (const auto& it : page.items)
    if (it.kind == LaidKind::kText && it.text == text) return true;
  return false;
}

// The definition is loaded afresh for each test. A failed assertion in SetUp keeps the test body
// from running on a half-loaded report.
class ClaimFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadReportFromText(report, TravelFormDefinition(), &error)) << error;
  }
  ReportLayout Print(const TravelSheetHeader& header) {
    TravelReportEvents events([&] { return header; }, &grid);
    // The sink is a local object, so it is detached before Print returns and the report keeps no
    // dangling pointer. The layout is made after that, which means it works from what Generate has
    // already stored.
    report.SetEventSink(&events);
    report.Generate();
    report.SetEventSink(nullptr);
    return LayOutReport(report);
  }
  Report report;
  GridModel grid;
};

TEST_F(ClaimFormTest, DefinitionHoldsTheParametersFieldsAndColumns) {
  const char* params[] = {"年",   "月",   "日",   "姓名", "职务", "起年", "附件数", "部门",
                          "起月", "起日", "到年", "到月", "到日", "天数", "事由",   "预支"};
  ASSERT_EQ(report.Parameters().size(), 16u);
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(GbkToUtf8(report.Parameters()[i].name), GbkToUtf8(params[i]));
  EXPECT_EQ(report.FindParameter("预支")->type, ReportFieldType::kFloat);
  EXPECT_EQ(report.FindParameter("预支")->format, "0.00");
  EXPECT_EQ(report.FindParameter("姓名")->type, ReportFieldType::kText);

  const ReportDetailGrid& g = report.DetailGrid();
  // The order matters, since fields and columns are compared by index. The second group of days,
  // rate and amount has a space inside its names, which keeps "天 数" distinct from "天数"; these are
  // the columns 10, 11 and 12 checked in the title group below.
  struct F {
    const char* name;
    ReportFieldType type;
    const char* format;
    double width;
  } fields[] = {{"月", ReportFieldType::kText, "", 0.8},
                {"日", ReportFieldType::kText, "", 0.8},
                {"起", ReportFieldType::kText, "", 2},
                {"止", ReportFieldType::kText, "", 2},
                {"飞机", ReportFieldType::kText, "", 2},
                {"住宿", ReportFieldType::kText, "", 1.69},
                {"杂费", ReportFieldType::kText, "", 1.69},
                {"天数", ReportFieldType::kInteger, "0", 1.01},
                {"标准", ReportFieldType::kFloat, "0.00;;#", 1.3},
                {"金额", ReportFieldType::kFloat, "0.00", 1.4},
                {"天 数", ReportFieldType::kInteger, "0", 1},
                {"标 准", ReportFieldType::kFloat, "0.00", 1.3},
                {"金 额", ReportFieldType::kFloat, "0.00", 1.4},
                {"小 计", ReportFieldType::kFloat, "0.00", 1.69}};
  ASSERT_EQ(g.recordset.Fields().size(), 14u);
  ASSERT_EQ(g.columns.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(GbkToUtf8(g.recordset.Fields()[i].name), GbkToUtf8(fields[i].name));
    EXPECT_EQ(g.recordset.Fields()[i].type, fields[i].type) << i;
    EXPECT_EQ(g.recordset.Fields()[i].format, fields[i].format) << i;
    EXPECT_DOUBLE_EQ(g.columns[i].width, fields[i].width) << i;
    EXPECT_EQ(g.columns[i].content.align, kAlignBottomCenter);
    EXPECT_TRUE(g.columns[i].content.shrinkToFit);
  }
  EXPECT_EQ(g.fixedRowsPerPage, 6);
  EXPECT_TRUE(g.fillBlankRows);
  EXPECT_DOUBLE_EQ(g.rowHeight, 0.79);
  EXPECT_EQ(GbkToUtf8(g.font.name), GbkToUtf8("宋体"));
  EXPECT_DOUBLE_EQ(g.font.size, 9);
  EXPECT_EQ(g.columnTitle.repeatStyle, kTitleEveryPage);
  ASSERT_EQ(g.columnTitle.groups.size(), 4u);
  EXPECT_EQ(g.columnTitle.groups[3].columns, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(report.printer.Forms(), 3);
  EXPECT_DOUBLE_EQ(report.printer.leftMargin, 2);
  EXPECT_DOUBLE_EQ(report.printer.topMargin, 0.7);
  EXPECT_DOUBLE_EQ(report.printer.rightMargin, 1.5);
  EXPECT_DOUBLE_EQ(report.printer.bottomMargin, 0.3);
  EXPECT_DOUBLE_EQ(report.font.size, 10.5);
  // The columns fit between the margins of the form's paper.
  double columns = 0;
  // The widths above add up to 20.08, so with margins of 2 and 1.5 the page must be at least 23.58
  // wide.
  for (const auto& c : g.columns) columns += c.width;
  EXPECT_LE(columns, report.printer.PageWidth() - 2 - 1.5);
}

TEST_F(ClaimFormTest, EmptySheetPrintsSixBlankRowsAndZeroTotals) {
  SetUpTravelGrid(grid);
  ReportLayout l = Print(Header(""));
  ASSERT_EQ(l.pages.size(), 1u);
  EXPECT_EQ(l.formsPerSheet, 3);
  ASSERT_EQ(l.pages[0].rows.size(), 6u);
  // A record of -1 marks a filler row with no expense behind it.
  for (const auto& row : l.pages[0].rows) EXPECT_EQ(row.record, -1);
  EXPECT_EQ(GbkToUtf8(TextOf(l.pages[0], "大写金额")), GbkToUtf8("零元整"));
  EXPECT_EQ(GbkToUtf8(TextOf(l.pages[0], "合计金额")), GbkToUtf8("￥0.00"));
  // The empty advance counts as zero, so the difference is 0 - 0.
  EXPECT_EQ(TextOf(l.pages[0], "应退补值"), "0.00");
  EXPECT_EQ(TextOf(l.pages[0], "页号"), "1/1");
}

TEST_F(ClaimFormTest, SevenRowsContinueOnASecondFormWithAllItsBands) {
  FillRows(grid, 7);
  ReportLayout l = Print(Header("1000"));
  ASSERT_EQ(l.pages.size(), 2u);
  ASSERT_EQ(l.pages[0].rows.size(), 6u);
  ASSERT_EQ(l.pages[1].rows.size(), 6u);
  // Records count from 0 and six rows fit a form, so the seventh row is record 6 and opens the
  // second page. The other five rows there are filler.
  EXPECT_EQ(l.pages[1].rows[0].record, 6);
  EXPECT_EQ(l.pages[1].rows[1].record, -1);  // blank fill
  for (const auto& p : l.pages) {
    EXPECT_TRUE(HasText(p, "差旅费报销单"));
    EXPECT_TRUE(HasText(p, "部门："));
    EXPECT_TRUE(HasText(p, "出差起止日期  自"));
    EXPECT_TRUE(HasText(p, "住勤补助"));
    EXPECT_TRUE(HasText(p, "报销人："));
    EXPECT_EQ(GbkToUtf8(TextOf(p, "姓名值")), GbkToUtf8("王五"));
    EXPECT_EQ(GbkToUtf8(TextOf(p, "附件标签")), GbkToUtf8("附件共3张"));
    // Everything stays inside its form.
    for (const auto& it : p.items) {
      // A negative width or height is taken as zero, and 1e-9 absorbs rounding in the sums.
      EXPECT_LE(it.y + std::max(0.0, it.h), l.pageHeight + 1e-9);
      EXPECT_LE(it.x + std::max(0.0, it.w), l.pageWidth + 1e-9);
    }
  }
  // The totals follow the last row only.
  EXPECT_EQ(TextOf(l.pages[0], "大写金额"), "<none>");
  // Seven rows of 110.00 make 770.00, and the advance of 1000 leaves 230.00 to give back.
  EXPECT_EQ(GbkToUtf8(TextOf(l.pages[1], "大写金额")), GbkToUtf8("柒佰柒拾元整"));
  EXPECT_EQ(GbkToUtf8(TextOf(l.pages[1], "合计金额")), GbkToUtf8("￥770.00"));
  EXPECT_EQ(TextOf(l.pages[1], "预支值"), "1000.00");
  EXPECT_EQ(TextOf(l.pages[1], "应退补值"), "230.00");
  EXPECT_EQ(TextOf(l.pages[0], "页号"), "1/2");
  EXPECT_EQ(TextOf(l.pages[1], "页号"), "2/2");
  // Header lines and the row's cells.
  EXPECT_EQ(TextOf(l.pages[0], "年值"), "2024");
  EXPECT_EQ(TextOf(l.pages[0], "起日值"), "1");
  EXPECT_EQ(TextOf(l.pages[0], "到日值"), "5");
  EXPECT_EQ(TextOf(l.pages[0], "天数值"), "4");
  std::string standard, amount, subtotal;
  for (const auto& it : l.pages[0].items) {
    // Each detail row repeats the same box names, so the record number is needed to pick out the
    // first row. Its rate of 50.00 over 2 days gives 100.00, and the fare of 10 brings the
    // subtotal to 110.00.
    if (it.role != LaidRole::kDetail || it.record != 0 || !it.name) continue;
    if (*it.name == "标准") standard = it.text;
    if (*it.name == "金额") amount = it.text;
    if (*it.name == "小 计") subtotal = it.text;
  }
  EXPECT_EQ(standard, "50.00");
  EXPECT_EQ(amount, "100.00");
  EXPECT_EQ(subtotal, "110.00");
}

TEST_F(ClaimFormTest, SixRowsFillOneFormWithItsTotals) {
  // Exactly six rows is the boundary case: the totals must still fit the first form without
  // starting an empty second one. The sum is 660.00, and 500 - 660 gives the negative difference.
  FillRows(grid, 6);
  ReportLayout l = Print(Header("500"));
  ASSERT_EQ(l.pages.size(), 1u);
  EXPECT_EQ(GbkToUtf8(TextOf(l.pages[0], "大写金额")), GbkToUtf8("陆佰陆拾元整"));
  EXPECT_EQ(TextOf(l.pages[0], "应退补值"), "-160.00");  // more spent than advanced
  // Thirteen rows: three forms, one sheet.
  FillRows(grid, 13);
  // FillRows sets the grid up again, so this prints 13 rows and not 6 + 13 = 19, which would need
  // four forms. The rows split 6, 6 and 1.
  l = Print(Header("500"));
  EXPECT_EQ(l.pages.size(), 3u);
  EXPECT_NEAR(l.pageHeight * l.formsPerSheet, report.printer.SheetHeight(), 1e-9);
}

TEST_F(ClaimFormTest, TotalInCapitalMoneyWords) {
  // The sum of 小计 as the form writes it: "整" only after whole yuan; one "零" for a run of
  // zeros inside the number, and for a missing jiao before fen; no "零" after 元 when only
  // jiao follows; 万 and 亿 close their groups.
  struct Case {
    const char* subtotal;
    const char* words;
  } cases[] = {
      {"0", "零元整"},
      {"8", "捌元整"},
      {"10", "壹拾元整"},
      {"1000", "壹仟元整"},
      {"0.5", "伍角"},
      {"0.05", "伍分"},
      {"12.3", "壹拾贰元叁角"},
      {"12.03", "壹拾贰元零叁分"},
      {"12.34", "壹拾贰元叁角肆分"},
      {"1005", "壹仟零伍元整"},
      {"1050.5", "壹仟零伍拾元伍角"},
      {"10000", "壹万元整"},
      {"10005.07", "壹万零伍元零柒分"},
      {"100100", "壹拾万零壹佰元整"},
      {"1234567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
      {"100000000", "壹亿元整"},
  };
  for (const auto& c : cases) {
    SetUpTravelGrid(grid);
    grid.AppendRow();
    // Row 2 is the row just appended, below the two that SetUpTravelGrid leaves. The fare is its
    // only amount, so the subtotal and the form's total equal the case's number.
    grid.SetCellText(2, kTravelFare, c.subtotal);
    UpdateRowSubtotal(grid, 2);
    ReportLayout l = Print(Header("0"));
    EXPECT_EQ(GbkToUtf8(TextOf(l.pages.back(), "大写金额")), GbkToUtf8(c.words)) << c.subtotal;
  }
}

TEST(ClaimFormLoad, TheDefinitionLoadsFromTheTextWithoutTheFallbackFile) {
  testing::TempFolder dir;
  std::string fallback = dir.Path() + "\\grf\\bb.grf";
  Report report;
  // Nothing is generated in this test, so a null grid is enough.
  TravelReportEvents events([] { return TravelSheetHeader(); }, nullptr);
  std::string error;
  ASSERT_TRUE(LoadTravelForm(report, TravelFormDefinition(), fallback, &events, &error)) << error;
  EXPECT_EQ(GbkToUtf8(report.title), GbkToUtf8("Kelvra软件表格打印"));
  EXPECT_EQ(report.EventSink(), &events);
  // The fallback must not appear on disk when the text itself loads.
  EXPECT_FALSE(PathExists(fallback));
}

TEST(ClaimFormLoad, ARefusedTextGoesThroughTheFallbackFileWhichIsEmptiedAgain) {
  testing::TempFolder dir;
  std::string fallback = dir.Path() + "\\grf\\bb.grf";
  Report report;
  std::string error;
  // The unclosed block is refused both as text and from the file, so the load fails as a whole,
  // and the message still has to name the line.
  EXPECT_FALSE(LoadTravelForm(report, "Report {", fallback, nullptr, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << GbkToUtf8(error);
  ASSERT_TRUE(IsRegularFile(fallback));  // the folder was made and the file written
  // Starts out non-empty, so that an empty result proves the file was really read as empty.
  std::string bytes = "x";
  ASSERT_TRUE(ReadWholeFile(fallback, &bytes, nullptr));
  EXPECT_TRUE(bytes.empty());
  // A fallback file that cannot be written says so.
  ASSERT_TRUE(WriteWholeFile(dir.File("grf2"), "a file where the folder should be", nullptr));
  // Cleared so that the message of the first load cannot satisfy the next check. The plain file
  // named grf2 stands where the folder would have to be made, which makes the write fail.
  error.clear();
  EXPECT_FALSE(LoadTravelForm(report, "Report {", dir.File("grf2") + "\\bb.grf", nullptr, &error));
  EXPECT_NE(GbkToUtf8(error).find(GbkToUtf8("无法写入")), std::string::npos) << GbkToUtf8(error);
}

}  // namespace
}  // namespace kelvra
