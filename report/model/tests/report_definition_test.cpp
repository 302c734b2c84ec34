/*
 * Checks that the textual report definition loads into a Report and that the loaded report can be
 * filled and laid out. Most tests start from kForm, a complete claim form, and either inspect the
 * loaded objects, add records and paginate, or change the text before loading. The others feed
 * short damaged or odd texts and look at the error, which names a line. A load must succeed before
 * parameters are set or records appended, since both refer to names the definition declares.
 */
#include "report/model/report_definition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/text/text_convert.h"
#include "report/model/report_layout.h"

namespace kelvra {
namespace {

// A small claim form: parameters, typed fields with formats, six fixed rows with blank fill,
// two-level titles, headers repeated on every page, a totals footer with sums, lines and boxes.
const char kForm[] = R"(# claim form
Report {
  Title = "差旅费报销单"
  Font = "宋体", 10.5
  Printer {
    LeftMargin = 2
    TopMargin = 0.7
    RightMargin = 1.5
    BottomMargin = 0.3
    PaperName = "A4"
  }
  Parameter { Name = "姓名" }
  Parameter {
    Name = "预支"
    Type = Float
    Format = "0.00"
  }
  ReportHeader {
    Name = "标题头"
    Height = 1.2
    RepeatOnPage = true
    StaticBox {
      Name = "标题"
      Text = "差旅费报销单"
      Font = "黑体", 18, Bold
      Dock = Fill
      Align = 34
    }
    Line {
      Left = 6
      Top = 1.1
      Width = 6
      Height = 0
      LineWidth = 2
      ForeColor = 0 153 255
    }
  }
  ReportHeader {
    Name = "表头"
    Height = 0.8
    RepeatOnPage = true
    MemoBox {
      Name = "姓名框"
      Text = "姓名：[#姓名#]"
      Width = 6
      Dock = Left
    }
  }
  DetailGrid {
    Font = "宋体", 9
    RowHeight = 0.79
    FixedRows = 6
    FillBlankRows = true
    Field { Name = "月" }
    Field { Name = "日" }
    Field {
      Name = "天数"
      Type = Integer
      Format = "0"
    }
    Field {
      Name = "标准"
      Type = Float
      Format = "0.00;;#"
    }
    Field {
      Name = "小 计"
      Type = Float
      Format = "0.00"
    }
    Column {
      Name = "月"
      Width = 0.8
      Title = "月"
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "日"
      Width = 0.8
      Title = "日"
    }
    Column {
      Name = "天数"
      Width = 1.01
      Title = "天数"
    }
    Column {
      Name = "标准"
      Width = 1.3
      Title = "标准"
    }
    Column {
      Name = "小 计"
      Width = 1.69
      TitleCell {
        Text = "小计"
        Font = "宋体", 9, Bold
      }
    }
    ColumnTitle {
      Height = 1.2
      Repeat = 2
      TitleGroup {
        Text = "日期"
        Columns = "月", "日"
      }
      TitleGroup {
        Text = "途中补助"
        Columns = "天数", "标准"
      }
    }
  }
  ReportFooter {
    Name = "合计"
    Height = 0.8
    MemoBox {
      Name = "大写"
      Text = "[#Capital(Sum(小 计))#]"
      Width = 8
      Dock = Left
    }
    MemoBox {
      Name = "应退"
      Text = "[#预支-Sum(小 计):0.00#]"
      Width = 3
      Dock = Right
    }
    Rect {
      Left = 0
      Top = 0
      Width = 17.5
      Height = 0.8
    }
  }
  PageFooter {
    Height = 0.5
    MemoBox {
      Text = "[#SystemVar(PageNumber)#]/[#SystemVar(PageCount)#]"
      Width = 2
      Dock = Right
    }
  }
}
)";

TEST(ReportDefinition, LoadsAClaimForm) {
  Report r;
  std::string error;
  ASSERT_TRUE(LoadReportFromText(r, kForm, &error)) << error;
  EXPECT_EQ(GbkToUtf8(r.title), GbkToUtf8("差旅费报销单"));
  EXPECT_DOUBLE_EQ(r.font.size, 10.5);
  EXPECT_DOUBLE_EQ(r.printer.topMargin, 0.7);
  ASSERT_EQ(r.Parameters().size(), 2u);
  // Parameter and field types come from the Type key. They matter later, when values are formatted
  // and used in sums.
  EXPECT_EQ(r.FindParameter("预支")->type, ReportFieldType::kFloat);
  ReportDetailGrid& g = r.DetailGrid();
  EXPECT_EQ(g.fixedRowsPerPage, 6);
  EXPECT_TRUE(g.fillBlankRows);
  ASSERT_EQ(g.recordset.Fields().size(), 5u);
  EXPECT_EQ(g.recordset.FindField("标准")->format, "0.00;;#");
  EXPECT_EQ(g.recordset.FindField("天数")->type, ReportFieldType::kInteger);
  ASSERT_EQ(g.columns.size(), 5u);
  EXPECT_EQ(g.columns[0].content.align, 66);
  EXPECT_TRUE(g.columns[0].content.shrinkToFit);
  EXPECT_EQ(GbkToUtf8(g.columns[4].title.text), GbkToUtf8("小计"));
  // The field name keeps its inner blank while the title shows none. The column gives no separate
  // field key, so its Name serves as the field to read, and the blank must match the Field block
  // exactly.
  EXPECT_EQ(GbkToUtf8(g.columns[4].dataField), GbkToUtf8("小 计"));
  ASSERT_EQ(g.columnTitle.groups.size(), 2u);
  // The definition lists the group's columns by name. Loading turns them into 0-based positions,
  // here 天数 and 标准 as 2 and 3.
  EXPECT_EQ(g.columnTitle.groups[1].columns, (std::vector<int>{2, 3}));
  EXPECT_TRUE(r.FindReportHeader("标题头")->repeatOnPage);
  ReportBox* title = r.FindControl("标题");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->font.bold);
  EXPECT_EQ(GbkToUtf8(title->font.name), GbkToUtf8("黑体"));
  // Boxes keep the order of the text, so the Line after the StaticBox is at index 1. Its colour is
  // written as three numbers.
  EXPECT_EQ(r.ReportHeaders()[0]->boxes[1]->foreColor, ReportRgb(0, 153, 255));
  ASSERT_NE(r.FindControl("应退"), nullptr);
}

TEST(ReportDefinition, FilledFormPaginates) {
  Report r;
  ASSERT_TRUE(LoadReportFromText(r, kForm));
  r.FindParameter("姓名")->value = "王五";
  r.FindParameter("预支")->value = "1000";
  ReportRecordset& rs = r.DetailGrid().recordset;
  // The day field is never set and stays empty. Only record 0 has a zero rate, to show the zero
  // section of that field's format at work.
  for (int i = 0; i < 7; ++i) {
    rs.Append();
    rs.SetValue("月", "3");
    rs.SetValue("天数", "2");
    rs.SetValue("标准", i == 0 ? "0" : "50");
    rs.SetValue("小 计", "100");
    rs.Post();
  }
  ReportLayout l = LayOutReport(r);
  ASSERT_EQ(l.pages.size(), 2u);  // seven rows on forms of six
  EXPECT_EQ(l.pages[0].rows.size(), 6u);
  EXPECT_EQ(l.pages[1].rows.size(), 6u);  // one row and five blank ones
  // A filler row carries -1 instead of a record index, so code that reads records by this index
  // has to test it first.
  EXPECT_EQ(l.pages[1].rows[1].record, -1);
  for (const auto& p : l.pages) {
    int headers = 0;
    // The title band also holds a line, which is not a text item. Counting texts only leaves one
    // for each of the two repeated header bands.
    for (const auto& it : p.items)
      headers += it.role == LaidRole::kReportHeader && it.kind == LaidKind::kText;
    EXPECT_EQ(headers, 2);  // title and name box on every form
  }
  std::string capital, refund, name, standard0, standard1, pageNo;
  // The totals footer follows the last record, so its boxes are looked for on the second page. The
  // page number is read there too and gives "2/2".
  for (const auto& it : l.pages[1].items) {
    // The name is a pointer and is tested before it is read, as an item need not have one.
    if (it.name && *it.name == "大写") capital = it.text;
    if (it.name && *it.name == "应退") refund = it.text;
    if (it.role == LaidRole::kPageFooter) pageNo = it.text;
  }
  for (const auto& it : l.pages[0].items) {
    if (it.name && *it.name == "姓名框") name = it.text;
    if (it.role == LaidRole::kDetail && it.record == 0 && it.name && *it.name == "标准")
      standard0 = it.text;
    if (it.role == LaidRole::kDetail && it.record == 1 && it.name && *it.name == "标准")
      standard1 = it.text;
  }
  // Seven records of 100 sum to 700. The refund is the advance of 1000 less that sum, 300.00. Both
  // cover all the records and not just the one on this page.
  EXPECT_EQ(GbkToUtf8(capital), GbkToUtf8("柒佰元整"));
  EXPECT_EQ(refund, "300.00");
  EXPECT_EQ(GbkToUtf8(name), GbkToUtf8("姓名：王五"));
  EXPECT_EQ(standard0, "");  // "0.00;;#": 0 shows empty
  EXPECT_EQ(standard1, "50.00");
  EXPECT_EQ(pageNo, "2/2");
}

TEST(ReportDefinition, ThreeFormsPerSheet) {
  // The claim form's sheet holds three forms: each page is a third of the A4 height.
  std::string text = kForm;
  // Replacing zero characters inserts the new line before the anchor. The anchor must match kForm
  // to the blank: if it is not found, replace throws std::out_of_range. The second anchor runs on
  // to DetailGrid so that it meets the name box and no other box docked left.
  text.replace(text.find("    PaperName = \"A4\""), 0, "    FormsPerSheet = 3\n");
  text.replace(text.find("      Dock = Left\n    }\n  }\n  DetailGrid"), 0,
               "      Vertical = true\n");
  Report r;
  std::string error;
  ASSERT_TRUE(LoadReportFromText(r, text, &error)) << error;
  EXPECT_EQ(r.printer.Forms(), 3);
  EXPECT_TRUE(r.FindControl("姓名框")->vertical);
  // The A4 height of 29.7 divided by three forms gives 9.9. From here on a page means one form,
  // not the sheet.
  EXPECT_NEAR(r.printer.PageHeight(), 9.9, 1e-9);
  // Margins 1.0, headers 0.6 and 0.8, column titles 1.2, six rows of 0.79, totals 0.8 and page
  // footer 0.5 add up to 9.64, within 9.9. With the title band at its original 1.2 the sum would
  // be 10.24.
  r.FindReportHeader("标题头")->height = 0.6;  // so that the totals fit under six rows
  ReportRecordset& rs = r.DetailGrid().recordset;
  for (int i = 0; i < 13; ++i) {
    rs.Append();
    rs.SetValue("小 计", "1");
    rs.Post();
  }
  ReportLayout l = LayOutReport(r);
  EXPECT_EQ(l.formsPerSheet, 3);
  EXPECT_NEAR(l.pageHeight, 9.9, 1e-9);
  ASSERT_EQ(l.pages.size(), 3u);  // 6 + 6 + 1 rows, each form with its headers and footer
  for (const auto& p : l.pages) {
    // No item may reach below its own form, or it would print over the next one on the sheet. The
    // small allowance covers rounding in the sums.
    for (const auto& it : p.items) EXPECT_LE(it.y + it.h, 9.9 + 1e-9);
  }
  // The number of forms has an upper bound below 7, and a value beyond it fails the load instead
  // of being cut to the bound.
  EXPECT_FALSE(LoadReportFromText(r, "Report {\n Printer { FormsPerSheet = 7 }\n}", &error));
}

TEST(ReportDefinition, DamagedTextsFailWithTheirLine) {
  struct Case {
    const char* text;
    const char* errorStart;
  } cases[] = {
      {"", "line 1"},
      {"Report {", "line 1: block Report not closed"},
      {"Report {\n  Title = \"a\n}", "line 2"},
      {"Report {\n Colour = 1\n}", "line 1: unknown key Colour"},
      {"Report {\n DetailGrid {\n  Column { Name = \"x\" }\n }\n}",
       "line 3: column x names no field"},
      {"Report {\n DetailGrid {\n  RowHeight = -1\n }\n}",
       "line 2: RowHeight: number out of range"},
      {"Report {\n Printer { Orientation = 3 }\n}", "line 2"},
      {"Report {\n ReportHeader { StaticBox { Align = 35 } }\n}", "line 2"},
      {"Report {\n ReportHeader { StaticBox { ForeColor = \"#12345G\" } }\n}", "line 2"},
      {"Report {\n Parameter { Type = Text }\n}", "line 2: a parameter needs a Name"},
      {"Report {\n Widget { }\n}", "line 2: unknown block Widget"},
      {"Report {\n}\nReport {\n}", "line 3: text after the end"},
      {"Report {\n Title = \"a\\q\"\n}", "line 2"},
      {"Report { Title = }", "line 1"},
      {"\xEF\xBB\xBFReport {}", "line 1"},
  };
  for (const auto& c : cases) {
    Report r;
    std::string error;
    EXPECT_FALSE(LoadReportFromText(r, c.text, &error)) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Cases with a bare line number leave the wording of the message open.
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.text << " -> " << error;
    // A failed load leaves nothing behind, even where the error comes up inside a DetailGrid or
    // ReportHeader block that was already being read.
    EXPECT_FALSE(r.HasDetailGrid());
    EXPECT_TRUE(r.ReportHeaders().empty());
  }
}

TEST(ReportDefinition, TextsKeepTrailBytesAndEscapes) {
  // "\\" (0x5C) is the trail byte of many GBK characters (here the pair 0x9D 0x5C).
  std::string text = "Report {\n Title = \"\x9D\x5C\\\"\\n\"\n}";
  Report r;
  std::string error;
  ASSERT_TRUE(LoadReportFromText(r, text, &error)) << error;
  // The pair 0x9D 0x5C has to be taken as one character. Read bytewise, its 0x5C would join the
  // next backslash as an escape, and the quote after them would end the string early. The escapes
  // that follow become a quote and a line feed.
  EXPECT_EQ(r.title, "\x9D\x5C\"\n");
}

TEST(ReportDefinition, DeepNestingIsRefused) {
  std::string text = "Report {";
  // None of these blocks is closed, so the text is wrong in two ways. The error must be about
  // nesting, which shows that the depth limit stops the reader before it gets to the end of the
  // text.
  for (int i = 0; i < 100; ++i) text += " ReportHeader {";
  Report r;
  std::string error;
  EXPECT_FALSE(LoadReportFromText(r, text, &error));
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(ReportDefinition, LoadsFromAFile) {
  std::string path = std::string(KELVRA_BINARY_DIR) + "/report_definition_test.grf";
  {
    // Binary mode writes the GBK bytes and line feeds unchanged. The inner scope closes the
    // stream, so the text is completely on disk before it is loaded.
    std::ofstream out(path, std::ios::binary);
    out << kForm;
  }
  Report r;
  std::string error;
  EXPECT_TRUE(LoadReportFromFile(r, path, &error)) << error;
  EXPECT_EQ(r.DetailGrid().columns.size(), 5u);
  std::remove(path.c_str());
  // The file has just been removed, so this covers a path that cannot be opened: the result is
  // false and the error is filled in.
  EXPECT_FALSE(LoadReportFromFile(r, path, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kelvra
