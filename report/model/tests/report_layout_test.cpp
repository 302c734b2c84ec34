#include "report/model/report_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// A list of `rows` people on A4 portrait, margins 1 cm, rows 1 cm high: a header band of 2 cm,
// column titles 1 cm, a page footer of 1 cm, so 23 rows fit on the first page and 25 later.
void MakeList(Report& r, int rows) {
  r.Reset();
  r.printer.leftMargin = r.printer.rightMargin = r.printer.topMargin = r.printer.bottomMargin = 1;
  ReportBand& h = r.InsertReportHeader("标题头");
  h.height = 2;
  ReportBox& t = h.AddBox(ReportBoxKind::kStatic);
  t.name = "标题";
  t.text = "职工名单";
  t.dock = ReportDock::kFill;
  ReportBand& pf = r.PageFooter();
  pf.height = 1;
  ReportBox& pn = pf.AddBox(ReportBoxKind::kMemo);
  pn.text = "第[#SystemVar(PageNumber)#]页/共[#SystemVar(PageCount)#]页";
  pn.width = 5;
  pn.height = 1;
  pn.center = kCenterBoth;
  ReportDetailGrid& g = r.DetailGrid();
  g.rowHeight = 1;
  g.columnTitle.height = 1;
  g.recordset.AddField("编号");
  g.recordset.AddField("姓名");
  g.recordset.AddField("部门");
  g.AddColumn("编号", "编号", "编号", 3);
  g.AddColumn("姓名", "姓名", "姓名", 4);
  g.AddColumn("部门", "部门", "部门", 5);
  for (int i = 0; i < rows; ++i) {
    g.recordset.Append();
    g.recordset.SetValue(0, std::to_string(i + 1));
    g.recordset.SetValue(1, "人" + std::to_string(i + 1));
    g.recordset.SetValue(2, i < rows / 2 ? "财务" : "销售");
    g.recordset.Post();
  }
}

std::vector<const LaidItem*> Role(const LaidPage& p, LaidRole role) {
  std::vector<const LaidItem*> out;
  for (const auto& it : p.items) {
    if (it.role == role) out.push_back(&it);
  }
  return out;
}

TEST(ReportLayout, ThreePageList) {
  Report r;
  MakeList(r, 60);  // 23 + 25 + 12
  ReportLayout l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 3u);
  EXPECT_DOUBLE_EQ(l.pageWidth, 21.0);
  EXPECT_DOUBLE_EQ(l.pageHeight, 29.7);
  EXPECT_EQ(l.pages[0].rows.size(), 23u);
  EXPECT_EQ(l.pages[1].rows.size(), 25u);
  EXPECT_EQ(l.pages[2].rows.size(), 12u);
  // Records in order, each once.
  int next = 0;
  for (const auto& p : l.pages) {
    for (const auto& row : p.rows) EXPECT_EQ(row.record, next++);
  }
  // The header only on the first page, at the top margin, across the page.
  auto h0 = Role(l.pages[0], LaidRole::kReportHeader);
  ASSERT_EQ(h0.size(), 1u);
  EXPECT_DOUBLE_EQ(h0[0]->x, 1);
  EXPECT_DOUBLE_EQ(h0[0]->y, 1);
  EXPECT_DOUBLE_EQ(h0[0]->w, 19);
  EXPECT_DOUBLE_EQ(h0[0]->h, 2);
  EXPECT_TRUE(Role(l.pages[1], LaidRole::kReportHeader).empty());
  // Column titles on every page: under the header on page 1, at the top margin later.
  for (size_t p = 0; p < 3; ++p) {
    auto titles = Role(l.pages[p], LaidRole::kColumnTitle);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_DOUBLE_EQ(titles[0]->y, p == 0 ? 3 : 1);
    EXPECT_DOUBLE_EQ(titles[1]->x, 4);  // after the 3-cm column
    EXPECT_DOUBLE_EQ(titles[2]->w, 5);
    EXPECT_DOUBLE_EQ(l.pages[p].rows[0].y, p == 0 ? 4 : 2);
  }
  // The last row of a full page ends at the page footer.
  EXPECT_LE(l.pages[0].rows.back().y + 1, 27.7);
  EXPECT_GT(l.pages[0].rows.back().y + 2, 27.7);
  // Page n/m after the second pass, centred at the foot of each page.
  for (size_t p = 0; p < 3; ++p) {
    auto f = Role(l.pages[p], LaidRole::kPageFooter);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(GbkToUtf8(f[0]->text), GbkToUtf8("第" + std::to_string(p + 1) + "页/共3页"));
    EXPECT_DOUBLE_EQ(f[0]->y, 29.7 - 1 - 1);
    EXPECT_DOUBLE_EQ(f[0]->x, 1 + (19 - 5) / 2.0);
  }
  // A detail cell holds its record's text.
  auto cells = Role(l.pages[2], LaidRole::kDetail);
  ASSERT_EQ(cells.size(), 36u);
  EXPECT_EQ(GbkToUtf8(cells[1]->text), GbkToUtf8("人49"));
  EXPECT_EQ(cells[1]->record, 48);
}

TEST(ReportLayout, EmptyAndExactlyFull) {
  Report r;
  MakeList(r, 0);
  ReportLayout l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 1u);
  EXPECT_TRUE(l.pages[0].rows.empty());
  EXPECT_EQ(Role(l.pages[0], LaidRole::kColumnTitle).size(), 3u);
  EXPECT_EQ(GbkToUtf8(Role(l.pages[0], LaidRole::kPageFooter)[0]->text), GbkToUtf8("第1页/共1页"));

  MakeList(r, 23);  // exactly one page: no empty second page
  EXPECT_EQ(LayOutReport(r).pages.size(), 1u);
  MakeList(r, 24);
  EXPECT_EQ(LayOutReport(r).pages.size(), 2u);
}

TEST(ReportLayout, HiddenBandsAndColumns) {
  Report r;
  MakeList(r, 30);
  r.FindReportHeader("标题头")->visible = false;
  r.DetailGrid().columns[1].visible = false;  // 姓名
  ReportLayout l = LayOutReport(r);
  EXPECT_TRUE(Role(l.pages[0], LaidRole::kReportHeader).empty());
  EXPECT_EQ(l.pages[0].rows.size(), 25u);  // the header's 2 cm now hold rows
  auto titles = Role(l.pages[0], LaidRole::kColumnTitle);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(GbkToUtf8(titles[1]->text), GbkToUtf8("部门"));
  EXPECT_DOUBLE_EQ(titles[1]->x, 4);  // moved up to where 姓名 was
  EXPECT_DOUBLE_EQ(VisibleColumnsWidth(r), 8);
}

TEST(ReportLayout, GridCellsAreRuledInTheGridsLineColour) {
  Report r;
  MakeList(r, 2);
  r.DetailGrid().lineColor = ReportRgb(0, 153, 255);
  r.DetailGrid().AddTitleGroup("人", "人员").columns = {0, 1};
  ReportLayout l = LayOutReport(r);
  int ruled = 0;
  for (LaidRole role : {LaidRole::kColumnTitle, LaidRole::kDetail}) {
    for (const LaidItem* it : Role(l.pages[0], role)) {
      EXPECT_TRUE(it->border);
      EXPECT_EQ(it->borderColor, ReportRgb(0, 153, 255));
      ++ruled;
    }
  }
  EXPECT_EQ(ruled, 4 + 6);  // a group cell, three titles, two rows of three cells
  // Boxes of bands keep black borders.
  for (const LaidItem* it : Role(l.pages[0], LaidRole::kReportHeader))
    EXPECT_EQ(it->borderColor, kReportBlack);
}

TEST(ReportLayout, RepeatedHeadersAndTitlesOnce) {
  Report r;
  MakeList(r, 60);
  r.FindReportHeader("标题头")->repeatOnPage = true;
  r.DetailGrid().columnTitle.repeatStyle = kTitleOnce;
  ReportLayout l = LayOutReport(r);
  for (size_t p = 0; p < l.pages.size(); ++p) {
    EXPECT_EQ(Role(l.pages[p], LaidRole::kReportHeader).size(), 1u);
    EXPECT_EQ(Role(l.pages[p], LaidRole::kColumnTitle).size(), p == 0 ? 3u : 0u);
  }
}

TEST(ReportLayout, GroupBands) {
  Report r;
  MakeList(r, 6);  // three 财务, three 销售
  ReportDetailGrid& g = r.DetailGrid();
  ReportGroup& grp = g.AddGroup("部门组", "部门");
  grp.header.height = 0.5;
  ReportBox& gh = grp.header.AddBox(ReportBoxKind::kMemo);
  gh.text = "部门：[#部门#]";
  grp.footer.height = 0.3;
  grp.footer.backColor = ReportRgb(245, 245, 245);
  ReportBox& gf = grp.footer.AddBox(ReportBoxKind::kMemo);
  gf.text = "[#Count(编号)#]";
  g.columnTitle.repeatStyle = kTitleEveryGroup;
  ReportLayout l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 1u);
  // Order on the page: header, titles, 3 rows, footer, header, titles, 3 rows, footer.
  std::vector<LaidRole> order;
  for (const auto& it : l.pages[0].items) {
    if (order.empty() || order.back() != it.role) order.push_back(it.role);
  }
  std::vector<LaidRole> expected = {
      LaidRole::kReportHeader, LaidRole::kGroupHeader, LaidRole::kColumnTitle, LaidRole::kDetail,
      LaidRole::kGroupFooter,  LaidRole::kGroupHeader, LaidRole::kColumnTitle, LaidRole::kDetail,
      LaidRole::kGroupFooter,  LaidRole::kPageFooter};
  EXPECT_EQ(order, expected);
  auto heads = Role(l.pages[0], LaidRole::kGroupHeader);
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(GbkToUtf8(heads[0]->text), GbkToUtf8("部门：财务"));
  EXPECT_EQ(GbkToUtf8(heads[1]->text), GbkToUtf8("部门：销售"));
  // The grey footer band is filled across the page.
  auto foot = Role(l.pages[0], LaidRole::kGroupFooter);
  ASSERT_EQ(foot.size(), 4u);
  EXPECT_EQ(foot[0]->kind, LaidKind::kRect);
  EXPECT_EQ(foot[0]->backColor, ReportRgb(245, 245, 245));
  EXPECT_DOUBLE_EQ(foot[0]->h, 0.3);
}

TEST(ReportLayout, EveryRowItsOwnGroup) {
  // Pay slips: a group per name, the titles at the head of each.
  Report r;
  MakeList(r, 4);
  ReportDetailGrid& g = r.DetailGrid();
  ReportGroup& grp = g.AddGroup("", "姓名");
  grp.header.height = 0.3;
  grp.footer.height = 0.3;
  g.columnTitle.repeatStyle = kTitleEveryGroup;
  ReportLayout l = LayOutReport(r);
  EXPECT_EQ(Role(l.pages[0], LaidRole::kColumnTitle).size(), 4u * 3u);
}

TEST(ReportLayout, FixedRowsWithBlankFill) {
  Report r;
  MakeList(r, 8);
  ReportDetailGrid& g = r.DetailGrid();
  g.fixedRowsPerPage = 6;
  g.fillBlankRows = true;
  ReportBand& total = r.InsertReportFooter("合计");
  total.height = 1;
  total.AddBox(ReportBoxKind::kMemo).text = "[#Count(编号)#]";
  r.FindReportHeader("标题头")->repeatOnPage = true;
  ReportLayout l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 2u);
  ASSERT_EQ(l.pages[0].rows.size(), 6u);
  ASSERT_EQ(l.pages[1].rows.size(), 6u);
  EXPECT_EQ(l.pages[1].rows[1].record, 7);
  EXPECT_EQ(l.pages[1].rows[2].record, -1);
  EXPECT_EQ(l.pages[1].rows[5].record, -1);
  EXPECT_EQ(Role(l.pages[1], LaidRole::kBlankRow).size(), 4u * 3u);
  auto footers = Role(l.pages[1], LaidRole::kReportFooter);
  ASSERT_EQ(footers.size(), 1u);
  EXPECT_EQ(footers[0]->text, "8");
  EXPECT_DOUBLE_EQ(footers[0]->y, l.pages[1].rows[5].y + 1);  // after the blank rows
  EXPECT_TRUE(Role(l.pages[0], LaidRole::kReportFooter).empty());
  EXPECT_EQ(Role(l.pages[1], LaidRole::kReportHeader).size(), 1u);

  MakeList(r, 0);
  r.DetailGrid().fixedRowsPerPage = 6;
  r.DetailGrid().fillBlankRows = true;
  l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 1u);
  EXPECT_EQ(l.pages[0].rows.size(), 6u);
}

TEST(ReportLayout, DockingAndCentring) {
  Report r;
  r.printer.leftMargin = 2;
  r.printer.rightMargin = 2;  // content 17 cm wide
  r.printer.topMargin = 1;
  ReportBand& b = r.InsertReportHeader();
  b.height = 1;
  auto add = [&](ReportDock d, double w, double h, int center, int align) -> ReportBox& {
    ReportBox& x = b.AddBox(ReportBoxKind::kStatic);
    x.dock = d;
    x.width = w;
    x.height = h;
    x.center = center;
    x.align = align;
    x.text = "x";
    return x;
  };
  add(ReportDock::kLeft, 8, 0, 3, 65);
  add(ReportDock::kRight, 8, 0, 3, 68);
  add(ReportDock::kNone, 4, 0.6, 3, 34);
  add(ReportDock::kBottom, 21, 0.5, 3, 34);
  ReportLayout l = LayOutReport(r);
  auto items = Role(l.pages[0], LaidRole::kReportHeader);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_DOUBLE_EQ(items[0]->x, 2);
  EXPECT_DOUBLE_EQ(items[0]->h, 1);  // height 0 docked: the band's height
  EXPECT_DOUBLE_EQ(items[1]->x, 2 + 17 - 8);
  EXPECT_DOUBLE_EQ(items[2]->x, 2 + (17 - 4) / 2.0);  // centred on the band
  EXPECT_DOUBLE_EQ(items[2]->y, 1 + 0.2);
  EXPECT_DOUBLE_EQ(items[3]->w, 1);  // what the left and right boxes left of the band
  EXPECT_DOUBLE_EQ(items[3]->y, 1.5);
  EXPECT_EQ(items[1]->align, 68);
}

TEST(ReportLayout, LandscapeAndTallBands) {
  Report r;
  MakeList(r, 10);
  r.printer.orientation = 2;
  r.FindReportHeader("标题头")->height = 500;  // taller than a page: placed once, no endless pages
  ReportLayout l = LayOutReport(r);
  EXPECT_DOUBLE_EQ(l.pageWidth, 29.7);
  EXPECT_LT(l.pages.size(), 20u);
  int rows = 0;
  for (const auto& p : l.pages) rows += static_cast<int>(p.rows.size());
  EXPECT_EQ(rows, 10);
}

// The sheet of forms and the paper the printer has: as designed where it fits, shrunk into the
// printable area (proportions kept, moved in as little as needed) where it does not.
TEST(ReportLayout, SheetFitsThePrintablePaper) {
  Report r;
  MakeList(r, 30);
  r.printer.formsPerSheet = 3;
  ReportLayout layout = LayOutReport(r);
  ASSERT_GE(layout.pages.size(), 3u);
  const SheetBox box = SheetContentBox(layout);
  // The list's items lie within its 1 cm margins; three forms fill the sheet's height.
  EXPECT_NEAR(box.x, 1, 1e-9);
  EXPECT_NEAR(box.x + box.w, 20, 1e-9);
  EXPECT_GE(box.y, 1 - 1e-9);
  EXPECT_GT(box.y + box.h, 2 * layout.pageHeight);
  EXPECT_LE(box.y + box.h, 3 * layout.pageHeight - 1 + 1e-9);

  struct Case {
    const char* what;
    SheetBox content;
    double left, top, width, height;  // printable area
    double scale, x, y;
  } cases[] = {
      // clang-format off
      // The claim form's sheet (24.1 x 30.48, margins 2 and 1.5) on its own paper.
      {"own paper", {2, 0.7, 20.6, 29.4}, 0.3, 0.3, 23.5, 29.8, 1, 2, 0.7},
      {"larger paper", {2, 0.7, 20.6, 29.4}, 0.64, 0.64, 28.4, 40.8, 1, 2, 0.7},
      // On A4 (printable 19.72 x 28.58 from 0.635): limited by the width, so it takes the
      // printable width from its left edge.
      {"A4 width", {2, 0.7, 20.6, 20}, 0.635, 0.635, 19.72, 28.58, 19.72 / 20.6, 0.635,
       0.7 * 19.72 / 20.6},
      // By the height, and moved in from the right edge.
      {"A4 height", {2, 0.7, 19, 29.4}, 0.635, 0.635, 19.72, 28.58, 28.58 / 29.4,
       0.635 + 19.72 - 19 * 28.58 / 29.4, 0.635},
      // Inside as to size, but over the left edge: moved, not shrunk.
      {"margin too small", {0.2, 1, 10, 10}, 0.635, 0.635, 19.72, 28.58, 1, 0.635, 1},
      {"nothing drawn", {0, 0, 0, 0}, 0.635, 0.635, 19.72, 28.58, 1, 0.635, 0.635},
      // clang-format on
  };
  for (const Case& c : cases) {
    const SheetFit fit = FitSheetOnPaper(c.content, c.left, c.top, c.width, c.height);
    EXPECT_NEAR(fit.scale, c.scale, 1e-9) << c.what;
    EXPECT_NEAR(fit.x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(fit.y, c.y, 1e-9) << c.what;
    // Whatever the case, the content lies in the printable area.
    EXPECT_GE(fit.x, c.left - 1e-9) << c.what;
    EXPECT_GE(fit.y, c.top - 1e-9) << c.what;
    EXPECT_LE(fit.x + c.content.w * fit.scale, c.left + c.width + 1e-9) << c.what;
    EXPECT_LE(fit.y + c.content.h * fit.scale, c.top + c.height + 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace kelvra
