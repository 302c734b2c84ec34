/*
 * Checks how the designed rows and the memo clauses become the roster's fields, and how the texts
 * describing them are written and read back. RosterFieldsOf puts the designed rows and clauses
 * among the fixed fields, BuildFieldTableText writes the matching column list, and ParseFieldTable
 * reads it. In these texts "&" parts the entries and "!" the parts of an entry, which is why
 * ValidateDesign must refuse names holding either.
 */
#include "personnel/rules/field_design.h"

#include <gtest/gtest.h>

#include "core/table/schema_catalogue.h"
#include "core/text/text_convert.h"

namespace kelvra::personnel {
namespace {

std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

std::vector<DesignRow> DefaultRows() { return ParseFieldDesignList(kDefaultFieldDesignList); }
std::vector<std::string> DefaultClauses() { return ParseClauseList(kDefaultClauseList); }

TEST(FieldDesign, DefaultDesignGivesThe34FieldRosterAndItsColumnList) {
  std::vector<DesignRow> rows = DefaultRows();
  ASSERT_EQ(rows.size(), 25u);
  // Building the list from the parsed rows must give the default text back unchanged, so parsing
  // loses nothing.
  EXPECT_EQ(BuildFieldDesignList(rows), kDefaultFieldDesignList);
  std::vector<FieldDef> fields = RosterFieldsOf(rows, DefaultClauses());
  // 34 is 2 leading fixed fields, 25 designed rows, 部门, 照片, 4 clauses and 应收款.
  ASSERT_EQ(fields.size(), 34u);
  EXPECT_EQ(fields[0].name, "档案编号");
  EXPECT_EQ(fields[0].width, 10);
  EXPECT_EQ(fields[1].width, 20);
  EXPECT_EQ(fields[7].name, "出生年月");
  EXPECT_EQ(fields[7].type, FieldType::DateTime);
  EXPECT_EQ(fields[6].width, 6);  // 性别
  // Counting from 0, two fixed fields and 25 designed ones fill 0 to 26, so 部门 comes at 27.
  EXPECT_EQ(fields[27].name, "部门");
  EXPECT_EQ(fields[27].type, FieldType::Memo);
  EXPECT_EQ(fields[33].type, FieldType::Double);
  // The catalogue's roster is the same table.
  const TableSchema* hmc = FindTableSchema("hmc");
  ASSERT_NE(hmc, nullptr);
  ASSERT_EQ(hmc->fields.size(), fields.size());
  // Names and types are compared here, widths are not.
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(hmc->fields[i].name, fields[i].name);
    EXPECT_EQ(hmc->fields[i].type, fields[i].type);
  }

  FieldTable table = ParseFieldTable(BuildFieldTableText(rows, DefaultClauses()));
  ASSERT_EQ(table.size(), 34u);
  EXPECT_TRUE(FieldTableMatches(table, fields));
  for (size_t i = 0; i < table.size(); ++i) {
    const FieldColumn& c = table[i];
    bool date = fields[i].type == FieldType::DateTime;
    // The fields before 部门 are shown and the rest hidden. A date column is 18 wide whatever its
    // field's width; among the hidden ones just 应收款, at 33, has 10.
    if (i < 27) {
      EXPECT_TRUE(c.Shown()) << U8(c.name);
      EXPECT_EQ(c.width, date ? "18" : std::to_string(fields[i].width)) << U8(c.name);
    } else {
      EXPECT_FALSE(c.Shown()) << U8(c.name);
      EXPECT_EQ(c.width, i == 33 ? "10" : "18") << U8(c.name);
    }
  }
}

TEST(FieldDesign, EmptyDesignKeepsTheFixedFieldsAndClauses) {
  std::vector<FieldDef> f = RosterFieldsOf({}, DefaultClauses());
  // The five fixed fields and the four default clauses remain.
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[2].name, "部门");
  EXPECT_EQ(f[4].name, "个人简历");
  EXPECT_EQ(BuildFieldDesignList({}), "");
  // Each entry is name, width and shown flag; without rows and clauses the five fixed fields are
  // left.
  EXPECT_EQ(BuildFieldTableText({}, {}), "档案编号!10!1&姓名!20!1&部门!18!0&照片!18!0&应收款!10!0");
}

// Rows, clauses and fixed fields share one set of names, so a clause called 岗位 clashes with a row
// of that name, and 姓名 or 应收款 is taken from the start. A text length must be a whole number: 255
// passes, 0 and 256 do not. A date row may leave its length empty. Refusals are matched by a part
// of their message, so the wording around it can change.
TEST(FieldDesign, ValidationRefusesRowsThatWouldBreakTheTableOrTheLists) {
  struct Case {
    std::vector<DesignRow> rows;
    std::vector<std::string> clauses;
    const char* wantPart;  // "" = accepted
  } cases[] = {
      {{{"岗位", "文本型", "10"}, {"出生年月", "日期型", ""}}, {"简历"}, ""},
      {{{"", "文本型", "10"}}, {}, "不能为空"},
      {{{" 岗位", "文本型", "10"}}, {}, "空格"},
      {{{"岗&位", "文本型", "10"}}, {}, "“&”或“!”"},
      {{{"岗!位", "文本型", "10"}}, {}, "“&”或“!”"},
      {{{"岗位", "文本型", "10"}, {"岗位", "文本型", "8"}}, {}, "重复"},
      {{{"姓名", "文本型", "10"}}, {}, "重复"},
      {{{"岗位", "文本型", "10"}}, {"岗位"}, "重复"},
      {{}, {"简历", "简历"}, "重复"},
      {{}, {"应收款"}, "重复"},
      {{}, {""}, "不能为空"},
      {{}, {"a&b"}, "“&”或“!”"},
      {{{"岗位", "文本型", ""}}, {}, "长度"},
      {{{"岗位", "文本型", "abc"}}, {}, "长度"},
      {{{"岗位", "文本型", "0"}}, {}, "长度"},
      {{{"岗位", "文本型", "-3"}}, {}, "长度"},
      {{{"岗位", "文本型", "256"}}, {}, "长度"},
      {{{"岗位", "文本型", "10.5"}}, {}, "长度"},
      {{{"岗位", "文本型", "255"}}, {}, ""},
      {{{"岗位", "数字型", "10"}}, {}, "类型"},
      {{{"一二三四五六七八九十一", "文本型", "10"}}, {}, "太长"},
  };
  for (const Case& c : cases) {
    std::string got = ValidateDesign(c.rows, c.clauses);
    std::string want = c.wantPart;
    // Acceptance needs its own branch: searching for an empty text succeeds in any string, so a
    // wrong refusal would pass.
    if (want.empty()) {
      EXPECT_EQ(U8(got), "");
    } else {
      EXPECT_NE(got.find(want), std::string::npos) << U8(got) << " / " << U8(want);
    }
  }
}

TEST(FieldDesign, OneTypeRuleForTheListAndTheTable) {
  // The list written for a row and the field built from it agree, and reading the list back
  // gives the same rows.
  std::vector<DesignRow> rows = {{"入职", "日期型", "18"}, {"岗位", "文本型", "12"}};
  std::string list = BuildFieldDesignList(rows);
  // The middle part is the type: 8 for the date row, 10 for the text row.
  EXPECT_EQ(list, "入职!8!18&岗位!10!12");
  std::vector<DesignRow> back = ParseFieldDesignList(list);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].typeName, kDateTypeName);
  EXPECT_EQ(back[1].typeName, kTextTypeName);
  std::vector<FieldDef> f = RosterFieldsOf(back, {});
  // The designed rows start at index 2, after 档案编号 and 姓名.
  EXPECT_EQ(f[2].type, FieldType::DateTime);
  EXPECT_EQ(f[3].type, FieldType::Text);
  EXPECT_EQ(f[3].width, 12);
}

TEST(FieldDesign, DerivedColumnListShowsTheFirst14NonMemoFields) {
  std::vector<FieldDef> f = RosterFieldsOf(DefaultRows(), DefaultClauses());
  FieldTable t = ParseFieldTable(DeriveFieldTableText(f));
  ASSERT_EQ(t.size(), f.size());
  for (size_t i = 0; i < t.size(); ++i) {
    bool memo = f[i].type == FieldType::Memo;
    // The limit is tested by index. That equals the first 14 non-memo fields here because the
    // first memo, 部门, stands at 27.
    EXPECT_EQ(t[i].Shown(), !memo && i < 14) << i;
    if (f[i].type == FieldType::Text) EXPECT_EQ(t[i].width, std::to_string(f[i].width));
    // 应收款 gets 18 here as well, unlike the 10 that BuildFieldTableText gives it.
    if (f[i].type != FieldType::Text) EXPECT_EQ(t[i].width, "18");
  }
}

TEST(FieldDesign, FieldTableRoundTripAndTableToText) {
  FieldTable t = ParseFieldTable("档案编号!10!1&姓名!20!&照片!18!0");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_TRUE(t[1].Shown());  // an empty flag shows
  EXPECT_FALSE(t[2].Shown());
  // The empty last cell gets its trailing space, which reads back as shown.
  EXPECT_EQ(FieldTableToText(t), "档案编号!10!1&姓名!20! &照片!18!0");
  // A table without rows still gives one space, not an empty text.
  EXPECT_EQ(TableToText({}, "&", "!"), " ");
  EXPECT_EQ(TableToText({{"a", "b"}, {""}}, "&", "!"), "a!b& ");
  EXPECT_EQ(IsNameTaken({"a", "工资"}, "工资"), 1);
  // Whole names are compared: 工 is just the beginning of 工资 and counts as free.
  EXPECT_EQ(IsNameTaken({"a", "工资"}, "工"), 0);
}

}  // namespace
}  // namespace kelvra::personnel
