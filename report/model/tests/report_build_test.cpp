/*
 * Checks how a Report is put together from plain inputs: title texts, page settings, a column
 * table or a grid of cells. A full header build runs PrepareReport, then the printer settings,
 * then the header bands, while columns and records are also built on a bare Report. Two tests go
 * on to LayOutReport to see where the parts land on the page. WageGrid supplies the grid tests
 * with a common table, and no test shares a Report with another. The last group works on
 * ReportRecordset alone: sorting, finding, whole-record appends and unread marks.
 */
#include "report/model/report_build.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/text/text_convert.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"

namespace kelvra {
namespace {

// The literals here are GBK bytes. Both sides of a comparison go through this conversion, so
// equality is unaffected and a failure prints as UTF-8 text.
std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

TEST(ReportBuild, PreparationEmptiesTheReport) {
  Report r;
  r.InsertReportHeader("old");
  ReportEventSink sink;
  // A header inserted beforehand must be gone afterwards, so preparation has to come before any
  // band is built. The title is set here too, without the caller passing one.
  PrepareReport(r, &sink);
  EXPECT_TRUE(r.ReportHeaders().empty());
  EXPECT_EQ(r.EventSink(), &sink);
  EXPECT_EQ(U8(r.title), U8("Kelvra软件表格打印"));
}

TEST(ReportBuild, HeadersWithDefaultSettings) {
  Report r;
  PrepareReport(r, nullptr);
  auto settings = NormalizePageSettings(kDefaultPageSettingsText);
  ApplyPrinterSettings(r, settings);
  // The empty third argument is the subtitle. It still yields a band, so the page header line is
  // at index 2 whether or not there is a subtitle text.
  BuildReportHeaders(r, "某公司 职工花名册", "", "左 文本", "右", settings);
  ASSERT_EQ(r.ReportHeaders().size(), 3u);
  EXPECT_EQ(U8(r.ReportHeaders()[0]->name), U8("主标题头"));
  EXPECT_EQ(U8(r.ReportHeaders()[1]->name), U8("副标题头"));
  EXPECT_EQ(U8(r.ReportHeaders()[2]->name), U8("页眉头"));

  ReportBox* title = r.FindControl("主标题");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(U8(title->text), U8("某公司职工花名册"));  // blanks removed
  EXPECT_EQ(title->align, 34);
  EXPECT_EQ(title->width, 21);
  EXPECT_EQ(title->dock, ReportDock::kBottom);
  EXPECT_EQ(title->center, 3);
  EXPECT_TRUE(title->font.bold);
  EXPECT_EQ(title->font.size, 18);

  // An empty subtitle still has its 1-cm band.
  EXPECT_EQ(r.ReportHeaders()[1]->height, 1);
  EXPECT_EQ(r.FindControl("副标题")->text, "");

  ReportBox* left = r.FindControl("页眉左");
  ReportBox* right = r.FindControl("页眉右");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(U8(left->text), U8("左文本"));
  EXPECT_EQ(left->width, 10);
  EXPECT_EQ(left->align, 65);
  EXPECT_EQ(left->dock, ReportDock::kLeft);
  EXPECT_EQ(right->align, 68);
  EXPECT_EQ(right->dock, ReportDock::kRight);
  EXPECT_EQ(r.ReportHeaders()[2]->boxes.size(), 2u);

  ASSERT_TRUE(r.HasPageFooter());
  const ReportBand* pf = r.PageFooterIfAny();
  EXPECT_DOUBLE_EQ(pf->height, 0.5);
  ASSERT_EQ(pf->boxes.size(), 1u);
  EXPECT_EQ(pf->boxes[0]->kind, ReportBoxKind::kMemo);
  EXPECT_EQ(pf->boxes[0]->width, 5);
  EXPECT_EQ(pf->boxes[0]->center, 3);
  EXPECT_EQ(U8(pf->boxes[0]->text),
            U8("第[#SystemVar(PageNumber)#]页/共[#SystemVar(PageCount)#]页"));
  EXPECT_EQ(r.DetailGrid().columnTitle.repeatStyle, kTitleEveryPage);

  // Laid out: the page number box is 5 cm wide and centred on the page.
  ReportLayout layout = LayOutReport(r);
  ASSERT_EQ(layout.pages.size(), 1u);
  bool found = false;
  for (const auto& it : layout.pages[0].items) {
    if (it.role == LaidRole::kPageFooter) {
      found = true;
      // The area between the margins starts at 2.0 and is 17.0 wide, so its middle is 10.5. A box
      // 5 wide must therefore start at 8.0.
      EXPECT_NEAR(it.x + it.w / 2, 2.0 + 17.0 / 2, 1e-9);
      // The page count is known only after the layout, so the two SystemVar fields must be
      // expanded by then. This report fits on one page and both become 1.
      EXPECT_EQ(U8(it.text), U8("第1页/共1页"));
    }
  }
  EXPECT_TRUE(found);
}

TEST(ReportBuild, ColumnsFromAColumnTable) {
  Report r;
  // Rows may be shorter than three entries: the last one has no third entry and its width is no
  // number. Such a row still makes a column and a recordset field, only with width 0, as the empty
  // width of the third row does.
  BuildReportColumns(
      r, {{"档案编号", "10", "1"}, {"姓名", "7", "1"}, {"部门", "", "0"}, {"备注", "x"}}, 1);
  ReportDetailGrid& g = r.DetailGrid();
  ASSERT_EQ(g.columns.size(), 4u);
  ASSERT_EQ(g.recordset.Fields().size(), 4u);
  EXPECT_EQ(g.font.size, 9);
  // A table width counts 5.5 pixels a unit, and the product is cut to whole pixels before the
  // conversion: 10 gives 55, and 7 gives 38.5, hence 38. Rounding the product instead would give
  // 39 and fail the next check.
  EXPECT_NEAR(g.columns[0].width, Report::PixelsToUnits(55), 1e-12);
  EXPECT_NEAR(g.columns[1].width, Report::PixelsToUnits(38), 1e-12);  // 38.5 cut
  EXPECT_EQ(g.columns[2].width, 0);
  EXPECT_EQ(g.columns[3].width, 0);
  EXPECT_EQ(U8(g.columns[1].name), U8("姓名"));
  EXPECT_EQ(U8(g.columns[1].title.text), U8("姓名"));
  EXPECT_EQ(U8(g.columns[1].dataField), U8("姓名"));
  EXPECT_EQ(g.columns[0].title.align, 18);
  EXPECT_TRUE(g.columns[0].title.font.bold);
  EXPECT_EQ(g.columns[0].content.align, 34);
  // Highlight: the first two tinted and bold, the rest not.
  for (int i = 0; i < 4; ++i) {
    bool tinted = i < 2;
    EXPECT_EQ(g.columns[i].content.backColor == ReportRgb(238, 242, 255), tinted) << i;
    EXPECT_EQ(g.columns[i].title.backColor == ReportRgb(238, 242, 255), tinted) << i;
    // The bold flag counts only together with fontSet, which tells that the cell has a font of its
    // own. The untinted columns must fail at least one of the two.
    EXPECT_EQ(g.columns[i].content.fontSet && g.columns[i].content.font.bold, tinted) << i;
  }
  Report plain;
  BuildReportColumns(plain, {{"档案编号", "10"}, {"姓名", "7"}}, 0);
  EXPECT_EQ(plain.DetailGrid().columns[0].content.backColor, kReportNoColor);
}

// The wage grid of the examples: 姓名, three earnings under 应发项目, two deductions under
// 应扣项目, 合计.
TableGridSource WageGrid() {
  TableGridSource g;
  // The first two rows of cells are headings and the other three are records. An empty text in row
  // 0 either continues the heading to its left or, over an empty cell in row 1, belongs to a
  // column titled above, which is what ReadGridHeadings has to tell apart.
  g.fixedRows = 2;
  g.cells = {
      {"姓名", "应发项目", "", "", "应扣项目", "", "合计"},
      {"", "基本工资", "奖金", "补贴", "社保", "个税", ""},
      {"张三", "3000", "500", "200", "300", "100", "3300"},
      {"李四", "2800", "400", "200", "280", "80", "3040"},
      {"累计", "5800", "900", "400", "580", "180", "6340"},
  };
  g.widths = {60, 80, 80, 80, 80, 80, 90};
  g.aligns = {GridCellAlign::kLeft,  GridCellAlign::kRight, GridCellAlign::kRight,
              GridCellAlign::kRight, GridCellAlign::kRight, GridCellAlign::kRight,
              GridCellAlign::kCenter};
  g.headingColors = {0xFF0000, 0, 0, 0, 0, 0, 0x0000FF};
  g.rowHeight = 22;
  // The column widths add up to 550 pixels, less than this. The caption line is sized from the
  // control width, not from the columns, so the two differ here on purpose of telling them apart.
  g.controlWidth = 900;
  return g;
}

TEST(GridHeadings, Examples) {
  TableGridSource wage = WageGrid();
  GridHeadings h = ReadGridHeadings(wage);
  // A field takes its title from row 1, or from row 0 where row 1 is empty, as for the first and
  // last columns.
  EXPECT_EQ(U8(h.fields), U8("姓名,基本工资,奖金,补贴,社保,个税,合计"));
  // The list holds one entry per column, parted by commas. A group stands at its last column with
  // the 1-based numbers of its columns, so the one over columns 2 to 4 is the fourth entry. Other
  // entries are empty, except the final one, which is a single blank.
  EXPECT_EQ(U8(h.groups), U8(",,,应发项目/2/3/4,,应扣项目/5/6, "));

  struct Case {
    std::vector<std::string> row0, row1;
    const char* fields;
    const char* groups;
  } cases[] = {
      // A single earning directly followed by the deductions: no group over it.
      {{"姓名", "应发项目", "应扣项目", "", "合计"},
       {"", "基本", "社保", "个税", ""},
       "姓名,基本,社保,个税,合计",
       ",,,应扣项目/3/4, "},
      // A merged heading over a last column with nothing below: that column takes the heading.
      {{"姓名", "应发项目", ""}, {"", "基本", ""}, "姓名,基本,应发项目", ",, "},
      // A first column that opens a group.
      {{"应发项目", "", "合计"}, {"甲", "乙", ""}, "甲,乙,合计", ",应发项目/1/2, "},
      // Every column titled in row 0 with nothing below: no groups.
      {{"甲", "乙", "丙"}, {"", "", ""}, "甲,乙,丙", ",, "},
  };
  for (const auto& c : cases) {
    TableGridSource g;
    g.fixedRows = 2;
    g.cells = {c.row0, c.row1};
    GridHeadings r = ReadGridHeadings(g);
    EXPECT_EQ(U8(r.fields), U8(c.fields));
    EXPECT_EQ(U8(r.groups), U8(c.groups)) << U8(c.fields);
  }

  // With one heading row there is no second level, so the group list is an empty string without
  // even commas. An empty heading becomes a single blank, which keeps the field count equal to the
  // column count.
  TableGridSource one;
  one.fixedRows = 1;
  one.cells = {{"部门", "人数", ""}, {"财务", "3", ""}};
  GridHeadings r = ReadGridHeadings(one);
  EXPECT_EQ(U8(r.fields), U8("部门,人数, "));
  EXPECT_EQ(r.groups, "");
}

TEST(GridPrint, ColumnsAndGroupCells) {
  TableGridSource wage = WageGrid();
  Report r;
  BuildGridColumns(r, wage);
  ReportDetailGrid& g = r.DetailGrid();
  ASSERT_EQ(g.columns.size(), 7u);
  EXPECT_NEAR(g.columns[6].width, Report::PixelsToUnits(90), 1e-12);
  // The title alignment depends on the number of heading rows: 34 with two, 18 with one, as
  // OneHeadingRow checks.
  EXPECT_EQ(g.columns[0].title.align, 34);  // two heading rows
  EXPECT_EQ(g.columns[0].title.foreColor, 0xFF0000u);
  // The grid's alignments reach the content cells as codes: kLeft gives 33, kRight 36 and kCenter
  // 34.
  EXPECT_EQ(g.columns[0].content.align, 33);
  EXPECT_EQ(g.columns[1].content.align, 36);
  EXPECT_EQ(g.columns[6].content.align, 34);
  ASSERT_EQ(g.columnTitle.groups.size(), 3u);  // 应发项目, 应扣项目 and the blank one
  EXPECT_EQ(U8(g.columnTitle.groups[0].cell.text), U8("应发项目"));
  // Column numbers turn from 1-based in the heading text to 0-based here: "应发项目/2/3/4" becomes 1,
  // 2, 3.
  EXPECT_EQ(g.columnTitle.groups[0].columns, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.columnTitle.groups[1].columns, (std::vector<int>{4, 5}));
  EXPECT_EQ(g.columnTitle.groups[2].cell.text, " ");
  EXPECT_TRUE(g.columnTitle.groups[2].columns.empty());
  // The name is not the heading text, so a group is to be recognised by its cell text or its
  // columns.
  EXPECT_EQ(U8(g.columnTitle.groups[0].name), U8("项目"));
  // Two heading rows make the title band 2.2 times the grid's row height of 22 pixels.
  EXPECT_NEAR(g.columnTitle.height, Report::PixelsToUnits(22) * 2.2, 1e-12);

  FetchGridRecords(r, wage);
  ASSERT_EQ(g.recordset.RecordCount(), 3u);  // two staff and the totals row
  EXPECT_EQ(U8(g.recordset.Value(2, 0)), U8("累计"));
  EXPECT_EQ(g.recordset.Value(0, 6), "3300");

  // Laid out: the group cells sit over their columns, the ungrouped titles take the full height.
  ReportLayout layout = LayOutReport(r);
  ASSERT_FALSE(layout.pages.empty());
  // These point into the items of the layout, so they hold only as long as layout lives and its
  // item list is not changed.
  const LaidItem *group = nullptr, *name = nullptr, *bonus = nullptr;
  for (const auto& it : layout.pages[0].items) {
    if (it.role != LaidRole::kColumnTitle) continue;
    if (it.text == "应发项目") group = &it;
    if (it.text == "姓名") name = &it;
    if (it.text == "奖金") bonus = &it;
  }
  ASSERT_TRUE(group && name && bonus);
  // The group spans three columns of 80 pixels each, 240 in all. The title below it must start
  // exactly where the group cell ends.
  EXPECT_NEAR(group->w, Report::PixelsToUnits(240), 1e-9);
  EXPECT_NEAR(name->h, g.columnTitle.height, 1e-9);
  EXPECT_NEAR(bonus->y, group->y + group->h, 1e-9);
}

TEST(GridPrint, OneHeadingRow) {
  TableGridSource g;
  g.fixedRows = 1;
  // No widths, alignments or colours are given, so columns and records must come out of the cells
  // alone. Four rows less one heading row leave three records, the totals row included.
  g.cells = {{"部门", "人数"}, {"财务", "3"}, {"销售", "5"}, {"合计", "8"}};
  Report r;
  BuildGridColumns(r, g);
  FetchGridRecords(r, g);
  EXPECT_EQ(r.DetailGrid().columns[0].title.align, 18);
  EXPECT_TRUE(r.DetailGrid().columnTitle.groups.empty());
  EXPECT_EQ(r.DetailGrid().recordset.RecordCount(), 3u);

  TableGridSource empty = WageGrid();
  // Only the two heading rows remain. Columns can still be built from them, and the fetch must
  // then give no records rather than take a heading for one.
  empty.cells.resize(2);
  Report e;
  BuildGridColumns(e, empty);
  FetchGridRecords(e, empty);
  EXPECT_EQ(e.DetailGrid().recordset.RecordCount(), 0u);
}

TEST(GridPrint, PayrollCallHeaders) {
  TableGridSource wage = WageGrid();
  GridPrintContext ctx;
  ctx.title = "某公司 工资表";
  ctx.leftCaption = "时间：2024年3月";
  ctx.rightCaption = "帐套：总部";
  ctx.orientation = 2;
  ctx.settings = NormalizePageSettings(kDefaultPageSettingsText);
  Report r;
  PrepareReport(r, nullptr);
  // Nothing is stored, so the orientation comes from the context. Orientation 2 turns the A4 page
  // on its side, which is why the page width is 29.7.
  ApplyGridPrintSettings(r, ctx, std::nullopt);
  BuildGridPrintHeaders(r, ctx, wage);
  EXPECT_EQ(r.printer.orientation, 2);
  EXPECT_EQ(r.printer.paperName, "A4");
  EXPECT_DOUBLE_EQ(r.printer.leftMargin, 2.0);
  EXPECT_DOUBLE_EQ(r.printer.topMargin, 1.5);
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 29.7);
  // Without a subtitle there is no band for it, unlike with BuildReportHeaders, so the caption
  // line directly follows the title.
  ASSERT_EQ(r.ReportHeaders().size(), 2u);
  const ReportBox& title = *r.ReportHeaders()[0]->boxes[0];
  EXPECT_EQ(title.align, 34);
  EXPECT_EQ(U8(title.text), U8("某公司工资表"));
  double w = std::trunc(Report::PixelsToUnits(900));
  const auto& caps = r.ReportHeaders()[1]->boxes;
  ASSERT_EQ(caps.size(), 3u);
  // The control width is cut to a whole number first, then halved and cut again. The missing
  // middle caption still gets a box, empty and undocked, so the right caption is at index 2.
  EXPECT_EQ(caps[0]->width, std::trunc(w / 2));
  EXPECT_EQ(caps[0]->align, 33);
  EXPECT_EQ(caps[0]->dock, ReportDock::kLeft);
  EXPECT_EQ(caps[1]->text, "");
  EXPECT_EQ(caps[1]->dock, ReportDock::kNone);
  EXPECT_EQ(caps[2]->align, 36);
  EXPECT_EQ(caps[2]->dock, ReportDock::kRight);
  EXPECT_DOUBLE_EQ(r.PageFooterIfAny()->height, 0.5);
}

TEST(GridPrint, SubtitleAndCaptionCombinations) {
  TableGridSource wage = WageGrid();
  double w = std::trunc(Report::PixelsToUnits(900));
  struct Case {
    const char *sub, *l, *m, *r;
    size_t bands;
    // Expected width of the first box in the last band. Zero leaves it unchecked, since the last
    // band is then the title or the subtitle and not a caption line.
    double width;
  } cases[] = {
      {"", "", "", "", 1, 0},
      {"副", "", "", "", 2, 0},
      {"", "", "中", "右", 1, 0},  // middle and right without left: no caption line
      {"", "", "中", "", 2, w},
      {"", "左", "中", "", 2, std::trunc(w / 2)},
      {"", "左", "中", "右", 2, std::trunc(w / 2.5)},
  };
  for (const auto& c : cases) {
    GridPrintContext ctx;
    ctx.title = "表";
    ctx.subtitle = c.sub;
    ctx.leftCaption = c.l;
    ctx.middleCaption = c.m;
    ctx.rightCaption = c.r;
    ctx.settings = NormalizePageSettings(kDefaultPageSettingsText);
    Report r;
    BuildGridPrintHeaders(r, ctx, wage);
    ASSERT_EQ(r.ReportHeaders().size(), c.bands) << U8(c.sub) << U8(c.l) << U8(c.m) << U8(c.r);
    // The title's alignment code changes when a subtitle band follows it.
    EXPECT_EQ(r.ReportHeaders()[0]->boxes[0]->align, *c.sub ? 66 : 34);
    if (c.width > 0) {
      EXPECT_EQ(r.ReportHeaders().back()->boxes[0]->width, c.width);
    }
  }
}

TEST(GridPrint, StoredSettings) {
  GridPrintContext ctx;
  ctx.orientation = 2;
  ctx.iniFile = "x.ini";
  // A stored named paper: its orientation, no size set.
  ctx.settings = NormalizePageSettings("10,10,10,10,8,5,0,B5,99,99");
  Report r;
  // The named paper decides the size, so the 99 entries are ignored and the page is 17.6 wide. The
  // stored orientation also wins over the 2 in the context.
  ApplyGridPrintSettings(r, ctx, std::string("10,10,10,10,8,5,0,B5,99,99"));
  EXPECT_EQ(r.printer.orientation, 1);
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 17.6);
  // A stored custom paper.
  ctx.settings = NormalizePageSettings("10,10,10,10,8,5,1,自定义,25,30");
  // The values are taken from ctx.settings. The text passed here is no settings line at all and
  // only counts as something stored. The same Report is used for all three calls, so each must
  // replace the paper the one before it set.
  ApplyGridPrintSettings(r, ctx, std::string("x"));
  EXPECT_EQ(r.printer.paperKind, kPaperKindCustom);
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 30);
  // Nothing stored: the context's orientation.
  ctx.settings = NormalizePageSettings(kDefaultPageSettingsText);
  ApplyGridPrintSettings(r, ctx, std::string());
  EXPECT_EQ(r.printer.orientation, 2);
  EXPECT_EQ(r.printer.paperName, "A4");
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(ReportRecordsetOrder, SortsByOneFieldStablyWithNumbersAsNumbersAndFinds) {
  ReportRecordset rs;
  rs.AddField("编号");
  rs.AddField("姓名");
  const char* rows[][2] = {
      {"10", "王伟"}, {"9", "李娜"}, {"", "张三"}, {"10", "赵六"}, {"b", "表"}};
  for (auto& r : rows) {
    rs.Append();
    rs.SetValue(0, r[0]);
    rs.SetValue(1, r[1]);
    rs.Post();
  }
  // Empty keys come first, then numbers by value, so 9 precedes 10, and then other texts such as
  // "b". The two records with key 10 stay in the order they were appended.
  rs.SortRecords(0, false);
  std::vector<std::string> names;
  for (size_t i = 0; i < rs.RecordCount(); ++i) names.push_back(rs.Value(i, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"张三", "李娜", "王伟", "赵六", "表"}));
  // Descending is not the ascending list read backwards, as that would put 赵六 before 王伟.
  rs.SortRecords(0, true);
  EXPECT_EQ(rs.Value(0, 1), "表");
  EXPECT_EQ(rs.Value(1, 1), "王伟");  // equal keys keep their order
  EXPECT_EQ(rs.Value(2, 1), "赵六");
  // Finding: from a row on, wrapping; a GBK trail byte is no match for an ASCII text.
  EXPECT_EQ(rs.FindRecord("赵", 0), 2);
  // The search starts at row 2, meets the end without a match and goes on from the top to row 1.
  EXPECT_EQ(rs.FindRecord("王", 2), 1);
  EXPECT_EQ(rs.FindRecord("\\", 0), -1);  // "表" holds the byte 0x5C
  EXPECT_EQ(rs.FindRecord("", 0), -1);
  EXPECT_EQ(rs.FindRecord("无", 0), -1);
}

// Whole records taken over: cut or padded to the fields, after the records already there, and a
// pending record not posted is dropped, as with Append and Post.
TEST(ReportRecordsetOrder, AppendsWholeRecordsCutOrPaddedToTheFields) {
  ReportRecordset rs;
  rs.AddField("编号");
  rs.AddField("姓名");
  rs.AppendRecords({{"1", "王伟", "多余"}, {"2"}});
  rs.Append();
  rs.SetValue(0, "未交");
  rs.AppendRecords({{"3", "李娜"}});
  // AppendRecords has dropped the record opened by Append, so there is nothing left to post and
  // the count stays at three.
  EXPECT_FALSE(rs.Post());
  ASSERT_EQ(rs.RecordCount(), 3u);
  EXPECT_EQ(rs.Record(0), (std::vector<std::string>{"1", "王伟"}));
  EXPECT_EQ(rs.Record(1), (std::vector<std::string>{"2", ""}));
  EXPECT_EQ(rs.Record(2), (std::vector<std::string>{"3", "李娜"}));
  EXPECT_EQ(rs.FindRecord("李", 0), 2);
}

// Fields a fetch left unread stay marked until their records are filled; new records clear
// the marks. A mark out of the fields is ignored.
TEST(ReportRecordsetOrder, UnreadFieldsStayMarkedUntilFilled) {
  ReportRecordset rs;
  rs.AddField("编号");
  rs.AddField("姓名");
  rs.AddField("备注");
  rs.AppendRecords({{"1", "王伟", ""}, {"2", "李娜", ""}});
  EXPECT_FALSE(rs.HasUnreadFields());
  // Marking field 2 twice counts once, and -1 and 3 lie outside the three fields.
  for (int f : {2, 2, 0, -1, 3}) rs.MarkFieldUnread(f);
  EXPECT_TRUE(rs.HasUnreadFields());
  EXPECT_TRUE(rs.FieldUnread(0));
  EXPECT_FALSE(rs.FieldUnread(1));
  EXPECT_TRUE(rs.FieldUnread(2));
  EXPECT_FALSE(rs.FieldUnread(3));
  // Takes complete records in the order of those already held. They replace the contents without
  // adding rows, so the count is still two.
  rs.FillUnreadFields({{"1", "王伟", "甲"}, {"2", "李娜", "乙"}});
  EXPECT_FALSE(rs.HasUnreadFields());
  ASSERT_EQ(rs.RecordCount(), 2u);
  EXPECT_EQ(rs.Value(1, 2), "乙");
  rs.MarkFieldUnread(1);
  rs.ClearRecords();
  EXPECT_FALSE(rs.HasUnreadFields());
}

}  // namespace
}  // namespace kelvra
