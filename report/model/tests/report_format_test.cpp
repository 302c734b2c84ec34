/*
 * Checks how values become printed text, from single numbers and typed field values through
 * amounts in Chinese capitals to memo texts with embedded [#...#] expressions. The memo tests
 * share a fixture with two parameters and four records, and expand texts against a chosen page,
 * page count and optional record. Their results build on the number formats tested first.
 */
#include "report/model/report_format.h"

#include <gtest/gtest.h>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// A format has up to three parts, for positive, negative and zero values. An empty negative part
// falls back to the first with a minus sign, while "(0)" brings its own mark and gets none. Halves
// round away from zero, so -2.5 gives -3.
TEST(ReportFormat, NumberFormats) {
  struct Case {
    double value;
    const char* format;
    const char* expected;
  } cases[] = {
      {3, "0", "3"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {12.345, "0.00", "12.35"},
      {0, "0.00", "0.00"},
      {0, "0.00;;#", ""},
      {5, "0.00;;#", "5.00"},
      {-5, "0.00;;#", "-5.00"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999, "#,##0.00", "999.00"},
      {0.5, "#.##", ".5"},
      {-0.001, "0.00", "0.00"},  // rounds to zero: no minus sign
      {1.5, "", "1.5"},
      {42, "0元", "42元"},
      {-3, "0;(0)", "(3)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReportNumber(c.value, c.format), c.expected) << c.value << " " << c.format;
  }
}

// A format applies only to numeric types with a numeric value. Empty stays empty instead of
// turning into 0.00, and "abc" passes through as it is.
TEST(ReportFormat, TypedValues) {
  EXPECT_EQ(FormatReportValue("3", ReportFieldType::kInteger, "0"), "3");
  EXPECT_EQ(FormatReportValue("", ReportFieldType::kFloat, "0.00"), "");
  EXPECT_EQ(FormatReportValue("abc", ReportFieldType::kFloat, "0.00"), "abc");
  EXPECT_EQ(FormatReportValue("007", ReportFieldType::kText, "0.00"), "007");
  EXPECT_EQ(FormatReportValue("2.5", ReportFieldType::kFloat, ""), "2.5");
}

// A run of zeros inside the amount is read as one 零, as in 1005.5 and 100001. 整 closes an amount
// without a fraction, and 0.05 leaves out the yuan part.
TEST(ReportFormat, CapitalAmounts) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0, "零元整"},
      {123.45, "壹佰贰拾叁元肆角伍分"},
      {100, "壹佰元整"},
      {1005.5, "壹仟零伍元伍角"},
      {0.05, "伍分"},
      {10.05, "壹拾元零伍分"},
      {100001, "壹拾万零壹元整"},
      {100000000, "壹亿元整"},
      {-8, "负捌元整"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkToUtf8(ReportCapitalAmount(c.value)), GbkToUtf8(c.expected)) << c.value;
  }
}

class MemoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report.AddParameter("姓名").value = "张三";
    ReportParameter& advance = report.AddParameter("预支", ReportFieldType::kFloat);
    advance.format = "0.00";
    advance.value = "500";
    ReportRecordset& rs = report.DetailGrid().recordset;
    rs.AddField("小 计", ReportFieldType::kFloat).format = "0.00";
    rs.AddField("名称");
    // The empty and the non-numeric value add nothing to a sum, which is 100 + 250.5 = 350.5.
    // Count leaves out only the empty one and gives 3.
    for (const char* v : {"100", "250.5", "", "x"}) {
      rs.Append();
      rs.SetValue(0, v);
      rs.SetValue(1, "项目");
      rs.Post();
    }
  }
  std::string Expand(const char* text, int page = 1, int count = 1,
                     std::optional<size_t> record = {}) {
    return ExpandMemoText(text, ReportFieldContext{&report, page, count, record});
  }
  Report report;
};

TEST_F(MemoTextTest, FieldsParametersAndSums) {
  EXPECT_EQ(GbkToUtf8(Expand("第[#SystemVar(PageNumber)#]页/共[#SystemVar(PageCount)#]页", 2, 3)),
            GbkToUtf8("第2页/共3页"));
  EXPECT_EQ(GbkToUtf8(Expand("姓名：[#姓名#]")), GbkToUtf8("姓名：张三"));
  EXPECT_EQ(Expand("[#预支#]"), "500.00");
  // The # signs in the format do not end the expression, as only "#]" does.
  EXPECT_EQ(Expand("[#Sum(小 计):#,##0.00#]"), "350.50");
  // 500 less 350.5 is 149.5, shown with the two decimals asked for after the colon.
  EXPECT_EQ(Expand("[#预支-Sum(小 计):0.00#]"), "149.50");
  EXPECT_EQ(Expand("[#Count(小 计)#]"), "3");
  EXPECT_EQ(GbkToUtf8(Expand("[#Capital(Sum(小 计))#]")), GbkToUtf8("叁佰伍拾元伍角"));
  // A plain field needs a record to read from, here index 1.
  EXPECT_EQ(Expand("[#小 计#]", 1, 1, size_t{1}), "250.50");
  EXPECT_EQ(Expand("a[#未知#]b"), "ab");
  EXPECT_EQ(Expand("[#(1+2)*3#]"), "9");
  // Division by zero yields 0, so the text still prints.
  EXPECT_EQ(Expand("[#1/0#]"), "0");
  EXPECT_EQ(Expand("no end [#姓名"), "no end [#姓名");
}

TEST_F(MemoTextTest, TrailBytesAreNotBrackets) {
  // "玛" is 0xC2 0xEA, "乗" is 0x81 0x5B: its trail byte is "[", which must not start a field.
  std::string text = "\x81\x5B#SystemVar(PageNumber)#]";
  EXPECT_EQ(Expand(text.c_str(), 7, 9), text);
  EXPECT_TRUE(HasPageFields("[#SystemVar(PageCount)#]"));
  EXPECT_FALSE(HasPageFields("[#姓名#]"));
}

TEST_F(MemoTextTest, DeepNestingStaysBounded) {
  std::string deep = "[#" + std::string(5000, '(') + "1" + std::string(5000, ')') + "#]";
  // The result is left open. What counts is that 5000 nested brackets return without exhausting
  // the stack.
  EXPECT_NO_FATAL_FAILURE(Expand(deep.c_str()));
}

}  // namespace
}  // namespace kelvra
