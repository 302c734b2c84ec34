// The table database operations as the modules use them.
#include "core/table/table_db.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;
using testing_table::U8;

// The order matters beyond this function: Append takes values by position, and the damage tests
// work out byte offsets from these eight fields and their widths.
std::vector<FieldDef> SampleFields() {
  return {{"编号", FieldType::Integer, 0, 0},  {"姓名", FieldType::Text, 8, 0},
          {"金额", FieldType::Double, 0, 0},   {"比例", FieldType::Single, 0, 0},
          {"日期", FieldType::DateTime, 0, 0}, {"方式", FieldType::Logical, 0, 0},
          {"简历", FieldType::Memo, 0, 0},     {"备用", FieldType::ByteSet, 0, 0}};
}

// The folder is declared first because the path is built from it. Members are destroyed in reverse
// order, so the database goes before the folder that holds its files.
class TableDbTest : public ::testing::Test {
 protected:
  TempFolder dir;
  TableDatabase db;
  std::string path = dir.Path("t.edb");

  // Fills the first three fields and leaves the others blank: record 2 holds 2, "人2" and 3.0. The
  // table stays open with the last appended record current.
  void MakeSample(int records) {
    ASSERT_TRUE(db.CreateTable(path, SampleFields())) << U8(db.LastError());
    ASSERT_TRUE(db.Open(path)) << U8(db.LastError());
    for (int i = 1; i <= records; ++i)
      ASSERT_TRUE(db.Append({i, "人" + std::to_string(i), i * 1.5}));
  }
};

// Builds the table from ready-made bytes instead of CreateTable, then takes it through its first
// record, a password and a reopen, so the catalogue's images and the database code must agree on
// the format.
TEST_F(TableDbTest, ImageOpensAsThatEmptyTable) {
  const TableSchema* s = FindTableSchema("pswd");
  std::string p = dir.Path("pswd.edb");
  ASSERT_TRUE(db.WriteTableImage(p, SchemaTableImage(*s)));
  // Memos live in a second file beside the table, so both images have to be written before the
  // open.
  ASSERT_TRUE(db.WriteTableImage(MemoPathOf(p), SchemaMemoImage(*s)));
  ASSERT_TRUE(db.Open(p)) << U8(db.LastError());
  EXPECT_EQ(db.RecordCount(), 0u);
  EXPECT_TRUE(db.Eof());
  ASSERT_EQ(db.FieldCount(), 7);
  EXPECT_EQ(db.FieldName(1), "分组");
  EXPECT_EQ(db.FieldWidth(1), 30);
  EXPECT_EQ(db.FieldTypeOf(6), FieldType::ByteSet);
  EXPECT_EQ(db.FieldName(7), "单位");
  // The first-run content: one record, then the table password.
  ASSERT_TRUE(
      db.Append({"管理员", "yyy", "915", "数据管理|数据备份", "0|1", TableValue::Bytes("")}));
  ASSERT_TRUE(db.SetPassword("table-secret"));
  ASSERT_TRUE(db.Close());

  // Opening without the password and opening with a wrong one both fail, and the second names the
  // password as the reason.
  EXPECT_FALSE(db.Open(p));
  EXPECT_FALSE(db.LastError().empty());
  EXPECT_FALSE(db.Open(p, "wrong"));
  EXPECT_NE(db.LastError().find("密码错误"), std::string::npos) << U8(db.LastError());
  ASSERT_TRUE(db.Open(p, "table-secret")) << U8(db.LastError());
  EXPECT_EQ(db.RecordCount(), 1u);
  EXPECT_EQ(db.GetText("分组"), "管理员");
  EXPECT_EQ(db.GetText("密码"), "915");
  EXPECT_EQ(db.GetText("单位"), "");
  db.CloseAll();

  // The header and the field descriptors stay readable; the records and memos do not.
  std::string bytes, memo;
  ASSERT_TRUE(ReadWholeFile(p, &bytes, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(p), &memo, nullptr));
  EXPECT_EQ(bytes.substr(0, 4), "WEDB");
  // The field descriptors start at byte 116 with the first field's name, two characters of two
  // bytes each.
  EXPECT_EQ(bytes.compare(116, 4, "分组"), 0);
  EXPECT_EQ(bytes.find("管理员"), std::string::npos);
  EXPECT_EQ(memo.find("915"), std::string::npos);
  EXPECT_EQ(memo.find("数据管理"), std::string::npos);
  EXPECT_EQ(bytes.find("table-secret"), std::string::npos);
}

TEST_F(TableDbTest, FieldConversionsFollowTheRuntime) {
  MakeSample(0);
  // All the cases write to this one blank record, each overwriting what an earlier case left in
  // the same field.
  ASSERT_TRUE(db.AppendBlank());
  struct Case {
    const char* field;
    TableValue in;
    std::string text;
    double number;
  } cases[] = {
      {"编号", TableValue("05"), "5", 5},
      {"编号", TableValue(2.6), "3", 3},
      {"编号", TableValue("abc"), "0", 0},
      {"金额", TableValue("1.50"), "1.5", 1.5},
      {"金额", TableValue(100.0), "100", 100},
      {"金额", TableValue(-0.25), "-0.25", -0.25},
      {"比例", TableValue(0.1), "0.1", 0.1f},
      {"比例", TableValue("0.055"), "0.055", 0.055f},
      {"姓名", TableValue(12.5), "12.5", 12.5},
      {"姓名", TableValue("张三丰李四王五"), "张三丰李", 0},  // 8 bytes, cut at a character
      {"姓名", TableValue("abc张三丰"), "abc张三", 0},  // 7 bytes: the cut character is left out
      {"姓名", TableValue("假 "), "假 ", 0},            // a trailing blank stays
      {"方式", TableValue(true), "真", 1},
      {"方式", TableValue("假"), "假", 0},
      {"方式", TableValue("1"), "真", 1},
      {"日期", TableValue("2024-3-5"), "2024年3月5日", MakeDate(2024, 3, 5)},
      {"日期", TableValue::Date(MakeDate(2025, 1, 31)), "2025年1月31日", MakeDate(2025, 1, 31)},
      {"日期", TableValue("不是日期"), "1899年12月30日", 0},
      {"简历", TableValue("很长的简历内容" + std::string(3000, 'x')),
       "很长的简历内容" + std::string(3000, 'x'), 0},
      {"简历", TableValue(""), "", 0},
      {"备用", TableValue::Bytes(std::string("\x00\x01\xFF", 3)), std::string("\x00\x01\xFF", 3),
       0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(db.SetValue(c.field, c.in)) << U8(c.field) << " " << U8(db.LastError());
    EXPECT_EQ(db.GetText(c.field), c.text) << U8(c.field) << " " << U8(c.text);
    // Zero in the table means that the number is not compared, which suits texts without a numeric
    // reading. For "abc" in a number field, the text "0" is the check.
    if (c.number != 0) {
      // A tolerance is needed because a Single holds only the nearest value to 0.1 or 0.055.
      EXPECT_NEAR(db.GetNumber(c.field), c.number, 1e-6) << U8(c.field);
    }
  }
  EXPECT_TRUE(db.SetValue("日期", TableValue::Date(MakeDate(2024, 2, 29))));
  EXPECT_DOUBLE_EQ(db.GetDate("日期"), MakeDate(2024, 2, 29));
  EXPECT_EQ(db.GetText("日期"), "2024年2月29日");
  // A text field keeps the text as given, and the date is worked out when it is read.
  EXPECT_TRUE(db.SetValue("姓名", "2023-1-2"));
  EXPECT_DOUBLE_EQ(db.GetDate("姓名"), MakeDate(2023, 1, 2));
  // A blank record reads as empty texts and zeros.
  ASSERT_TRUE(db.AppendBlank());
  EXPECT_EQ(db.GetText("姓名"), "");
  EXPECT_EQ(db.GetText("金额"), "0");
  EXPECT_EQ(db.GetText("日期"), "1899年12月30日");
  EXPECT_EQ(db.GetText("方式"), "假");
  EXPECT_FALSE(db.GetBool("方式"));
}

TEST_F(TableDbTest, EveryWriteTellsWhichTextsDidNotFit) {
  MakeSample(1);
  using Cut = std::vector<std::string>;
  // One field at a time: exactly 8 bytes fits, 9 do not, a memo takes any length.
  struct Case {
    const char* field;
    std::string value;
    Cut cut;
  } cases[] = {
      {"姓名", "张三丰李", {}},
      {"姓名", "张三丰李四", {"姓名"}},
      {"姓名", "abcdefgh", {}},
      {"姓名", "abcdefghi", {"姓名"}},
      {"姓名", "abc张三丰", {"姓名"}},  // 9 bytes: the last character is the one left out
      {"简历", std::string(5000, 'x'), {}},
      {"金额", "123456789012", {}},  // numbers are not texts
  };
  db.First();
  for (const Case& c : cases) {
    // Cutting a text is not a failure: the write succeeds and stores what fits, so a caller that
    // cares must ask CutFields or TextsFit before its next write.
    ASSERT_TRUE(db.SetValue(c.field, c.value)) << U8(c.value);
    EXPECT_EQ(db.CutFields(), c.cut) << U8(c.value);
    EXPECT_EQ(db.TextsFit(), c.cut.empty()) << U8(c.value);
  }
  // A record's worth: each field that did not fit named once; the next write starts afresh.
  ASSERT_TRUE(db.SetFields({{"姓名", "一二三四五"}, {"简历", "长"}, {"姓名", "六七八九十"}}));
  EXPECT_EQ(db.CutFields(), Cut({"姓名"}));
  ASSERT_TRUE(db.SetFields({{"姓名", "短"}}));
  EXPECT_TRUE(db.TextsFit());
  ASSERT_TRUE(db.Append({7, "这个名字太长了"}));
  EXPECT_EQ(db.CutFields(), Cut({"姓名"}));
  // Seven characters take 14 bytes and the field holds 8, so the first four characters remain.
  EXPECT_EQ(db.GetText("姓名"), "这个名字");  // the store still keeps what fits
  ASSERT_TRUE(db.Append({8, "够短"}));
  EXPECT_TRUE(db.TextsFit());
  // The text is too long in every record, yet the field is named once, as the list is by field and
  // not by record.
  ASSERT_TRUE(db.SetFieldsAll({{"姓名", "每一条记录都太长"}}));
  EXPECT_EQ(db.CutFields(), Cut({"姓名"}));
  // A failed write reports no cut of its own.
  EXPECT_FALSE(db.SetValue("没有的字段", "x"));
  EXPECT_TRUE(db.TextsFit());
}

TEST_F(TableDbTest, ValuesSurviveCloseAndReopen) {
  MakeSample(3);
  ASSERT_TRUE(db.GoTo(2));
  ASSERT_TRUE(
      db.SetFields({{"简历", "第二个人的简历"}, {"日期", TableValue::Date(MakeDate(2020, 5, 6))}}));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 3u);
  ASSERT_TRUE(db.GoTo(2));
  EXPECT_EQ(db.GetText("简历"), "第二个人的简历");
  EXPECT_EQ(db.GetText("日期"), "2020年5月6日");
  EXPECT_EQ(db.GetText(2), "人2");
  // Counting from the end starts at 1 for the last field, so 8 is the first of the eight fields
  // and 9 falls outside. Reading outside gives an empty text, and LastError tells that apart from
  // an empty field.
  EXPECT_EQ(db.GetText(FieldRef::FromEnd(6)),
            "3");  // 金额 of record 2: 3 (from the end: 8 - 6 + 1 = 3)
  EXPECT_EQ(db.GetText(FieldRef::FromEnd(8)), "2");
  EXPECT_EQ(db.GetText(FieldRef::FromEnd(9)), "");
  EXPECT_FALSE(db.LastError().empty());
  EXPECT_FALSE(db.SetValue(99, 1));
  EXPECT_FALSE(db.SetValue("没有的字段", 1));
  EXPECT_NE(db.LastError().find("没有的字段"), std::string::npos);
  EXPECT_EQ(db.FieldPosition("金额"), 3);
  // Field positions start at 1, which leaves 0 free to mean that no field has this name.
  EXPECT_EQ(db.FieldPosition("无"), 0);
}

TEST_F(TableDbTest, Navigation) {
  MakeSample(3);
  ASSERT_TRUE(db.First());
  EXPECT_EQ(db.RecordNumber(), 1u);
  std::vector<std::string> seen;
  while (!db.Eof()) {
    seen.push_back(db.GetText("姓名"));
    db.Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"人1", "人2", "人3"}));
  // Moving past the last record stops at one more than the count, here 3 + 1 = 4, and a further
  // Next fails.
  EXPECT_EQ(db.RecordNumber(), 4u);
  EXPECT_FALSE(db.Next());
  EXPECT_FALSE(db.SetValue("姓名", "x"));  // past the end: nothing written
  EXPECT_TRUE(db.GoTo(3));
  EXPECT_EQ(db.GetNumber("编号"), 3);
  // Record numbers run from 1 to the count. A GoTo outside that range fails and leaves the table
  // at its end, not on the record that was current before.
  EXPECT_FALSE(db.GoTo(0));
  EXPECT_FALSE(db.GoTo(4));
  EXPECT_TRUE(db.Eof());
  // Append makes the new record current.
  ASSERT_TRUE(db.Append({uint32_t(9), "九", int64_t(3), 2.5f}));  // any whole-number type
  EXPECT_EQ(db.RecordNumber(), 4u);
  EXPECT_EQ(db.GetText("编号"), "9");
  // Nine values for eight fields refuse the whole append instead of dropping the extra one.
  EXPECT_FALSE(db.Append({1, 2, 3, 4, 5, 6, 7, 8, 9}));  // more values than fields
}

TEST_F(TableDbTest, FailedOpenLeavesNoCurrentTable) {
  MakeSample(2);
  std::string other = dir.Path("missing.edb");
  EXPECT_FALSE(db.Open(other));
  EXPECT_NE(db.LastError().find("不存在"), std::string::npos) << U8(db.LastError());
  // A failed open also takes away the table that was current before. Otherwise a caller that
  // missed the failure would go on writing into the wrong table.
  EXPECT_FALSE(db.HasCurrent());
  // Later operations do nothing and say so; the earlier table keeps its content.
  EXPECT_FALSE(db.Append({7, "不该写入"}));
  EXPECT_NE(db.LastError().find("没有当前表"), std::string::npos);
  EXPECT_FALSE(db.SetValue("姓名", "x"));
  EXPECT_EQ(db.RecordCount(), 0u);
  EXPECT_TRUE(db.Eof());
  EXPECT_EQ(db.GetText("姓名"), "");
  EXPECT_EQ(db.DeleteMatching(TableCondition::Number("编号", 1)), 0u);
  EXPECT_FALSE(db.Empty());
  // The first table was still open, just not current, so it can be selected without opening it
  // again.
  ASSERT_TRUE(db.Select(path));
  EXPECT_EQ(db.RecordCount(), 2u);
  // Select works on open tables, and its failure clears the current table just as a failed open
  // does.
  EXPECT_FALSE(db.Select(other));
  EXPECT_FALSE(db.HasCurrent());
}

TEST_F(TableDbTest, SelectCloseAndOpenInPlace) {
  MakeSample(2);
  std::string p2 = dir.Path("b.edb");
  ASSERT_TRUE(db.CreateTable(p2, {{"名", FieldType::Text, 10, 0}}));
  ASSERT_TRUE(db.Open(p2));
  EXPECT_EQ(db.CurrentPath(), p2);
  ASSERT_TRUE(db.Select(path));
  EXPECT_EQ(db.RecordCount(), 2u);
  ASSERT_TRUE(db.Select(p2));
  ASSERT_TRUE(db.Append({"x"}));
  ASSERT_TRUE(db.Append({"y"}));
  ASSERT_TRUE(db.Select(path));
  ASSERT_TRUE(db.Open(p2));  // already open: made current again, at its first record
  EXPECT_EQ(db.FieldCount(), 1);
  // The appends had left this table at its second record, so opening it again moves the position
  // and does not just select it.
  EXPECT_EQ(db.RecordNumber(), 1u);
  EXPECT_EQ(db.GetText("名"), "x");
  // Closes the current table, p2, before making the other one current, which is why selecting p2
  // fails below.
  ASSERT_TRUE(db.OpenInPlace(path));
  EXPECT_EQ(db.RecordCount(), 2u);
  ASSERT_TRUE(db.Close());
  EXPECT_FALSE(db.Select(p2));  // closed by the open in its place
  EXPECT_FALSE(db.HasCurrent());
  EXPECT_FALSE(db.Close());
  db.CloseAll();
}

TEST_F(TableDbTest, FindConditions) {
  MakeSample(0);
  ASSERT_TRUE(db.Append({1, "张三", 10.0}));
  ASSERT_TRUE(db.Append({2, "张三丰", 20.00000001}));
  ASSERT_TRUE(db.Append({3, "李四", 30.0}));
  ASSERT_TRUE(db.Append({4, "张三", 40.0}));
  db.First();
  // The whole text must match, so "张三丰" in record 2 is passed over on the way from record 1 to
  // record 4.
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "张三")));
  EXPECT_EQ(db.RecordNumber(), 1u);
  // FindNext also tests the current record, so without this step the second search would find
  // record 1 again.
  db.Next();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "张三")));
  EXPECT_EQ(db.RecordNumber(), 4u);
  db.Next();
  EXPECT_FALSE(db.FindNext(TableCondition::Text("姓名", "张三")));
  EXPECT_TRUE(db.Eof());
  db.First();
  // The stored 20.00000001 is 1e-8 away and matches, while 20.001 below is 1e-3 away and does not.
  ASSERT_TRUE(db.FindNext(TableCondition::Number("金额", 20)));  // within 1e-7
  EXPECT_EQ(db.RecordNumber(), 2u);
  db.First();
  EXPECT_FALSE(db.FindNext(TableCondition::Number("金额", 20.001)));
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Prefix("姓名", "李")));
  EXPECT_EQ(db.RecordNumber(), 3u);
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("编号", "3")));  // a number compared as its text
  EXPECT_EQ(db.GetText("姓名"), "李四");
  // A marked record is not found.
  db.First();
  ASSERT_TRUE(db.DeleteCurrent());
  EXPECT_TRUE(db.IsDeleted());
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "张三")));
  EXPECT_EQ(db.RecordNumber(), 4u);
  db.First();
  // A condition on an unknown field matches nothing and runs to the end, as a search without a hit
  // does.
  EXPECT_FALSE(db.FindNext(TableCondition::Text("无此字段", "x")));
  EXPECT_TRUE(db.Eof());
}

TEST_F(TableDbTest, PrefixIsByBytes) {
  MakeSample(0);
  // "\xB1\x7C" is one character whose trail byte is "|": a prefix of its first byte still matches
  // by bytes, as the department paths are compared.
  ASSERT_TRUE(db.Append({1, "办公室\\一组"}));
  ASSERT_TRUE(db.Append({2, "办公"}));
  db.First();
  // The field holds 8 bytes and the appended text needs 11. What is stored is the three characters
  // and the backslash, 7 bytes, since the next character would need a ninth. The prefix equals
  // exactly those 7 bytes, and the shorter "办公" cannot match it.
  ASSERT_TRUE(db.FindNext(TableCondition::Prefix("姓名", "办公室\\")));
  EXPECT_EQ(db.RecordNumber(), 1u);
  db.Next();
  EXPECT_FALSE(db.FindNext(TableCondition::Prefix("姓名", "办公室\\")));
}

TEST_F(TableDbTest, DeleteUndeletePurgeEmpty) {
  MakeSample(10);
  for (int i = 1; i <= 10; ++i) {
    db.GoTo(i);
    // Memo lengths differ by record, 150 fill bytes for record 3 and 400 for record 8, so a memo
    // attached to the wrong record after the purge would show.
    db.SetValue("简历", "简历" + std::to_string(i) + std::string(size_t(i * 50), 'm'));
  }
  EXPECT_EQ(db.DeleteMatching(TableCondition::Prefix("姓名", "人1")), 2u);  // 人1 and 人10
  db.GoTo(5);
  ASSERT_TRUE(db.DeleteCurrent());
  ASSERT_TRUE(db.Undelete());
  EXPECT_FALSE(db.IsDeleted());
  db.GoTo(6);
  ASSERT_TRUE(db.DeleteCurrent());
  EXPECT_EQ(db.RecordCount(), 10u);  // marked records stay until the purge
  ASSERT_TRUE(db.Purge()) << U8(db.LastError());
  // Two records marked by the prefix and record 6 are gone, while record 5 was unmarked in time:
  // 10 - 3 = 7.
  EXPECT_EQ(db.RecordCount(), 7u);
  std::vector<int> ids;
  for (db.First(); !db.Eof(); db.Next()) {
    int id = int(db.GetNumber("编号"));
    ids.push_back(id);
    // The purge renumbers the records that follow a removed one, and each must still lead to its
    // own memo.
    EXPECT_EQ(db.GetText("简历"), "简历" + std::to_string(id) + std::string(size_t(id * 50), 'm'));
  }
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 7, 8, 9}));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 7u);
  // Empties the table at once, with no marking or purge beforehand, and the table stays open for
  // appends.
  ASSERT_TRUE(db.Empty());
  EXPECT_EQ(db.RecordCount(), 0u);
  ASSERT_TRUE(db.Append({1, "新"}));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 1u);
  EXPECT_EQ(db.GetText("姓名"), "新");
}

TEST_F(TableDbTest, SetFieldsInEveryRecord) {
  MakeSample(4);
  ASSERT_TRUE(db.SetFieldsAll({{"金额", 2024}, {"姓名", "同"}}));
  for (db.First(); !db.Eof(); db.Next()) {
    EXPECT_EQ(db.GetText("金额"), "2024");
    EXPECT_EQ(db.GetText("姓名"), "同");
  }
  EXPECT_FALSE(db.SetFieldsAll({{"无", 1}}));
}

TEST_F(TableDbTest, SortCopyAndAppendFrom) {
  MakeSample(0);
  // Two records share the name "a", numbers 3 and 5, to show how equal keys are ordered.
  const char* names[] = {"b", "d", "a", "c", "a"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(db.Append({i + 1, names[i], (i + 1) * 10.0}));
    db.SetValue("简历", std::string("memo-") + names[i]);
  }
  std::string sorted = dir.Path("sorted.edb");
  // The filter drops record 1, whose amount is 10. The rest come out by name, and the two "a"
  // records keep their original order, 3 before 5.
  ASSERT_TRUE(db.SortInto(sorted, "姓名", [](const TableRecordView& r) {
    return r.Number("金额") > 15;
  })) << U8(db.LastError());
  ASSERT_TRUE(db.Open(sorted));
  std::vector<std::string> got;
  for (db.First(); !db.Eof(); db.Next())
    got.push_back(db.GetText("姓名") + db.GetText("编号") + db.GetText("简历"));
  EXPECT_EQ(got, (std::vector<std::string>{"a3memo-a", "a5memo-a", "c4memo-c", "d2memo-d"}));
  // The sorted table is closed before the next sort replaces its file.
  db.Close();
  ASSERT_TRUE(db.Select(path));
  // An empty filter takes all the records, and the last argument reverses the order, so record 5
  // with amount 50 comes first.
  ASSERT_TRUE(db.SortInto(sorted, "金额", {}, true));  // replaces the earlier content
  ASSERT_TRUE(db.Open(sorted));
  EXPECT_EQ(db.RecordCount(), 5u);
  EXPECT_EQ(db.GetText("编号"), "5");
  db.Close();

  // Append from a table of another structure: fields matched by name, values converted.
  std::string other = dir.Path("other.edb");
  ASSERT_TRUE(db.CreateTable(other, {{"姓名", FieldType::Memo, 0, 0},
                                     {"金额", FieldType::Text, 10, 0},
                                     {"新字段", FieldType::Text, 10, 0}}));
  ASSERT_TRUE(db.Open(other));
  // Here a text goes into a memo, the amount 10.0 becomes the text "10", and a field that the
  // source lacks stays blank.
  ASSERT_TRUE(db.AppendFrom(path)) << U8(db.LastError());
  EXPECT_EQ(db.RecordCount(), 5u);
  db.First();
  EXPECT_EQ(db.GetText("姓名"), "b");
  EXPECT_EQ(db.GetText("金额"), "10");
  EXPECT_EQ(db.GetText("新字段"), "");
  ASSERT_TRUE(db.Select(path));
  std::string copy = dir.Path("copy.edb");
  const TableFilter namedA = [](const TableRecordView& r) { return r.Text("姓名") == "a"; };
  uint32_t copied = 99;
  ASSERT_TRUE(db.CopyInto(copy, namedA, &copied));
  EXPECT_EQ(copied, 2u);
  // The target is open already and receives the single "d" record, going from 5 records to 6,
  // while the source stays current.
  EXPECT_EQ(db.CopyMatchingTo(other, TableCondition::Text("姓名", "d")), 1u);
  ASSERT_TRUE(db.Select(other));
  EXPECT_EQ(db.RecordCount(), 6u);
  ASSERT_TRUE(db.Open(copy));
  EXPECT_EQ(db.RecordCount(), 2u);
  EXPECT_EQ(db.GetText("简历"), "memo-a");
  // The count handed back is what the new table holds: a marked record is left out of both.
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Select(path));
  ASSERT_TRUE(db.First());
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "a")));
  ASSERT_TRUE(db.DeleteCurrent());
  ASSERT_TRUE(db.CopyInto(copy, namedA, &copied));
  EXPECT_EQ(copied, 1u);
  ASSERT_TRUE(db.Open(copy));
  EXPECT_EQ(db.RecordCount(), 1u);
  // Unlike a failed Open, a failed AppendFrom leaves the current table in place.
  EXPECT_FALSE(db.AppendFrom(dir.Path("none.edb")));
  EXPECT_TRUE(db.HasCurrent());
}

TEST_F(TableDbTest, IndexFiles) {
  MakeSample(0);
  // Names repeat every 50 records and numbers start at 0, so "p7" belongs to the values 7 and 57,
  // which are records 8 and 58.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(db.Append({i, "p" + std::to_string(i % 50)}));
  std::string ix = dir.Path("name.enx"), ix2 = dir.Path("no.enx");
  ASSERT_TRUE(db.CreateIndex(ix, "姓名"));
  ASSERT_TRUE(db.CreateIndex(ix2, "编号"));
  // With an index in use, a search must still return matches in record order from the current
  // position, as a plain scan would.
  ASSERT_TRUE(db.UseIndex(ix));
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "p7")));
  EXPECT_EQ(db.RecordNumber(), 8u);
  db.Next();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "p7")));
  EXPECT_EQ(db.RecordNumber(), 58u);
  // The index follows writes and appends.
  db.GoTo(3);
  ASSERT_TRUE(db.SetValue("姓名", "changed"));
  ASSERT_TRUE(db.Append({500, "new"}));
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "changed")));
  EXPECT_EQ(db.RecordNumber(), 3u);
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Prefix("姓名", "ne")));
  EXPECT_EQ(db.GetNumber("编号"), 500);
  ASSERT_TRUE(db.UseIndex(ix2));
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Number("编号", 150)));
  EXPECT_EQ(db.RecordNumber(), 151u);
  EXPECT_FALSE(db.UseIndex(dir.Path("x.enx")));
  ASSERT_TRUE(db.Close());

  // Reopened with its index files; a change made without them makes them stale, and they are
  // brought up to date.
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Append({600, "late"}));
  db.Close();
  // The index files do not know the record appended just before. It is number 202: 200 from the
  // loop, then the ones numbered 500 and 600.
  ASSERT_TRUE(db.Open(path, {}, {ix, ix2})) << U8(db.LastError());
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "late")));
  EXPECT_EQ(db.RecordNumber(), 202u);
  // Emptying the table must clear its index files as well, or the search below would lead to a
  // record that is gone.
  ASSERT_TRUE(db.Empty());
  db.First();
  EXPECT_FALSE(db.FindNext(TableCondition::Text("姓名", "late")));
  ASSERT_TRUE(db.Append({1, "again"}));
  db.Close();

  // A damaged index file gives a clear error; rebuilding repairs it.
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ix, &bytes, nullptr));
  // Changes bits in the middle of the file, so the damage has to be noticed in the index content
  // and not from its size.
  bytes[bytes.size() / 2] ^= 0x55;
  ASSERT_TRUE(WriteWholeFile(ix, bytes, nullptr));
  // One bad index fails the whole open. The table itself is intact and opens below without index
  // files, after which CreateIndex replaces the damaged one.
  EXPECT_FALSE(db.Open(path, {}, {ix}));
  EXPECT_NE(db.LastError().find("索引文件已损坏"), std::string::npos) << U8(db.LastError());
  EXPECT_FALSE(db.HasCurrent());
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.CreateIndex(ix, "姓名"));
  ASSERT_TRUE(db.CreateIndex(ix2, "编号"));
  ASSERT_TRUE(db.UseIndex("no"));  // by its bare name
  ASSERT_TRUE(db.RebuildIndex());
  // Removes the four characters of ".enx".
  ASSERT_TRUE(db.UseIndex(ix.substr(0, ix.size() - 4)));  // by its path without extension
  ASSERT_TRUE(db.RebuildIndexes());
  db.Close();
  ASSERT_TRUE(db.Open(path, {}, {ix}));
  db.First();
  EXPECT_TRUE(db.FindNext(TableCondition::Text("姓名", "again")));
}

TEST_F(TableDbTest, PasswordChangesKeepContent) {
  MakeSample(30);
  db.GoTo(7);
  db.SetValue("简历", std::string(10000, 'z'));
  std::string ix = dir.Path("e.enx");
  ASSERT_TRUE(db.CreateIndex(ix, "姓名"));
  ASSERT_TRUE(db.SetPassword("p1"));
  ASSERT_TRUE(db.Append({31, "人31"}));
  ASSERT_TRUE(db.Close());
  // The index file was made before the password was set, so its opening here shows that the change
  // was carried through to it too.
  ASSERT_TRUE(db.Open(path, "p1", {ix})) << U8(db.LastError());
  EXPECT_EQ(db.RecordCount(), 31u);
  db.GoTo(7);
  // A memo of 10000 bytes checks that long content survives the change of password, not just the
  // fixed-length records.
  EXPECT_EQ(db.GetText("简历"), std::string(10000, 'z'));
  db.First();
  ASSERT_TRUE(db.FindNext(TableCondition::Text("姓名", "人31")));
  ASSERT_TRUE(db.SetPassword(""));  // plain again
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 31u);
  db.GoTo(31);
  EXPECT_EQ(db.GetText("姓名"), "人31");
}

TEST_F(TableDbTest, TamperedPageIsAnError) {
  MakeSample(100);
  ASSERT_TRUE(db.SetPassword("k"));
  ASSERT_TRUE(db.Close());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, &bytes, nullptr));
  // The records begin after a fixed part of 116 bytes and one descriptor of 72 bytes for each of
  // the 8 fields: 116 + 576 = 692.
  uint32_t header = 116 + 72 * 8;
  bytes[header + 100] ^= 1;  // inside the first page
  ASSERT_TRUE(WriteWholeFile(path, bytes, nullptr));
  // The open succeeds because this page is checked when it is read. The damage shows up as an
  // empty text with an error set, so callers must look at LastError.
  ASSERT_TRUE(db.Open(path, "k"));
  EXPECT_EQ(db.GetText("姓名"), "");
  EXPECT_NE(db.LastError().find("校验失败"), std::string::npos) << U8(db.LastError());
  db.CloseAll();
}

TEST_F(TableDbTest, DamagedFilesGiveClearErrors) {
  MakeSample(20);
  for (int i = 1; i <= 20; ++i) {
    db.GoTo(i);
    db.SetValue("简历", "memo" + std::to_string(i));
  }
  ASSERT_TRUE(db.Close());
  std::string table, memo;
  ASSERT_TRUE(ReadWholeFile(path, &table, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(path), &memo, nullptr));
  uint32_t header = 116 + 72 * 8;
  // The record length is taken from the table's own header, at byte 24, so that the offsets below
  // follow the real layout.
  uint32_t reclen = LoadU32(table.data() + 24);

  // Table file damage: the open fails with a reason.
  std::vector<std::pair<const char*, std::string>> badTables;
  badTables.emplace_back("truncated records", table.substr(0, table.size() - 10));
  // The header of this table takes 692 bytes, so 300 bytes end among the field descriptors.
  badTables.emplace_back("truncated header", table.substr(0, 300));
  badTables.emplace_back("empty", "");
  {
    std::string t = table;
    // Claims far more records than the file has room for. The open has to compare the count with
    // the file size before relying on it.
    StoreU32(t.data() + 16, 0x7FFFFFFF);
    badTables.emplace_back("record count", t);
  }
  {
    std::string t = table;
    StoreU32(t.data() + 28, 1);  // claims to be enciphered
    StoreU32(t.data() + 36, 1);
    badTables.emplace_back("cipher flag", t);
  }
  for (auto& [what, bytes] : badTables) {
    ASSERT_TRUE(WriteWholeFile(path, bytes, nullptr));
    EXPECT_FALSE(db.Open(path, "x")) << what;
    EXPECT_FALSE(db.LastError().empty()) << what;
    EXPECT_FALSE(db.HasCurrent());
  }
  ASSERT_TRUE(WriteWholeFile(path, table, nullptr));

  // Memo damage: a bad reference or block header reads as an error, not as data.
  {
    std::string t = table;
    // Four bytes lead the record, then come the six fields before the memo with 4, 8, 8, 4, 8 and
    // 1 bytes, so the memo reference sits at byte 37.
    uint32_t memoFieldOffset = 4 + 4 + 8 + 8 + 4 + 8 + 1;
    // Records are stored from zero, so two record lengths past the header is record 3. Record 4
    // must still read correctly afterwards.
    StoreU32(t.data() + header + reclen * 2 + memoFieldOffset, 0xFFFFFF);
    ASSERT_TRUE(WriteWholeFile(path, t, nullptr));
    ASSERT_TRUE(db.Open(path));
    db.GoTo(3);
    EXPECT_EQ(db.GetText("简历"), "");
    EXPECT_NE(db.LastError().find("备注文件已损坏"), std::string::npos) << U8(db.LastError());
    db.GoTo(4);
    EXPECT_EQ(db.GetText("简历"), "memo4");
    db.CloseAll();
    ASSERT_TRUE(WriteWholeFile(path, table, nullptr));
  }
  {
    std::string m = memo;
    // The first memo block starts at byte 512. Its length is checked when the memo is read, so the
    // table still opens and the error appears at GetText.
    StoreU32(m.data() + 512, 0x7FFFFFFF);  // length of the first memo
    ASSERT_TRUE(WriteWholeFile(MemoPathOf(path), m, nullptr));
    ASSERT_TRUE(db.Open(path));
    EXPECT_EQ(db.GetText("简历"), "");
    EXPECT_FALSE(db.LastError().empty());
    db.CloseAll();
    m = memo;
    // The block count belongs to the memo file's own header and is checked at open, unlike the
    // length of a single memo above.
    StoreU32(m.data() + 16, 100000);  // more blocks than the file holds
    ASSERT_TRUE(WriteWholeFile(MemoPathOf(path), m, nullptr));
    EXPECT_FALSE(db.Open(path));
    ASSERT_TRUE(WriteWholeFile(MemoPathOf(path), m.substr(0, 100), nullptr));
    EXPECT_FALSE(db.Open(path));
  }
  // A torn write-ahead log is dropped; the table keeps its last complete state.
  ASSERT_TRUE(WriteWholeFile(MemoPathOf(path), memo, nullptr));
  ASSERT_TRUE(WriteWholeFile(path + ".wal", "KWAL\x01\x00\x00\x00garbage", nullptr));
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 20u);
  EXPECT_FALSE(IsRegularFile(path + ".wal"));
}

TEST_F(TableDbTest, CreateRefusesBadFieldList) {
  EXPECT_FALSE(db.CreateTable(path, {{"档案编号", FieldType::Text, 0, 0}}));
  EXPECT_NE(db.LastError().find("档案编号"), std::string::npos);
  // The field list is checked before anything is written, so a refused table leaves no file
  // behind.
  EXPECT_FALSE(IsRegularFile(path));
}

TEST_F(TableDbTest, LargeBatchesCommitInSteps) {
  // Far below what 3000 records touch, so the work is written out in several steps while the
  // appends are still going on.
  db.SetDirtyPageLimit(2);
  MakeSample(0);
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(db.Append(
        {i, "n", 0.5, 0.25, TableValue::Date(1000.0 + i), true, "m" + std::to_string(i)}));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(path));
  EXPECT_EQ(db.RecordCount(), 3000u);
  // Numbering in the loop starts at 0, so record 2999 holds the values made for i = 2998.
  db.GoTo(2999);
  EXPECT_EQ(db.GetText("简历"), "m2998");
  EXPECT_EQ(db.GetText("方式"), "真");
}

TEST_F(TableDbTest, MemoGarbageIsCompactedByPurge) {
  MakeSample(4);
  for (int round = 1; round <= 40; ++round) {  // growing rewrites leave old blocks behind
    db.GoTo(1);
    // Each round needs 64 bytes more than the last. Together the 40 rounds write 64 * 820 = 52480
    // bytes, of which the final 2560 are still in use.
    ASSERT_TRUE(db.SetValue("简历", std::string(size_t(round * 64), 'g')));
  }
  db.GoTo(2);
  ASSERT_TRUE(db.SetValue("简历", "留下"));
  // Brings the memo file up to date on disk, so that its size can be measured before the purge.
  ASSERT_TRUE(db.Flush());
  std::string before;
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(path), &before, nullptr));
  db.GoTo(4);
  ASSERT_TRUE(db.DeleteCurrent());
  ASSERT_TRUE(db.Purge());
  std::string after;
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(path), &after, nullptr));
  // Less than a fifth of the size may remain: the purge has to move the live memos together and
  // not just drop the marked record.
  EXPECT_LT(after.size() * 5, before.size());
  db.GoTo(1);
  EXPECT_EQ(db.GetText("简历"), std::string(40 * 64, 'g'));
  db.GoTo(2);
  EXPECT_EQ(db.GetText("简历"), "留下");
  EXPECT_EQ(db.RecordCount(), 3u);
}

TEST_F(TableDbTest, MissingMemoFileOfATableWithRecords) {
  MakeSample(2);
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(DeleteFileAt(MemoPathOf(path)));
  // None of these records was given a memo, yet the open still refuses, since a table with records
  // is expected to have its memo file.
  EXPECT_FALSE(db.Open(path));
  EXPECT_NE(db.LastError().find("备注文件不存在"), std::string::npos) << U8(db.LastError());
  // An empty table without its memo file opens; the memo file appears with the first memo.
  std::string p2 = dir.Path("empty.edb");
  // Writes the table file alone, with no records and no memo file beside it.
  ASSERT_TRUE(db.WriteTableImage(p2, MakeTableImage(SampleFields(), 0, 0)));
  ASSERT_TRUE(db.Open(p2));
  ASSERT_TRUE(db.Append({1, "a", 1.0, 1.0, TableValue::Date(1), true, "memo"}));
  ASSERT_TRUE(db.Close());
  EXPECT_TRUE(IsRegularFile(MemoPathOf(p2)));
  ASSERT_TRUE(db.Open(p2));
  EXPECT_EQ(db.GetText("简历"), "memo");
}

TEST_F(TableDbTest, CopiesBetweenProtectedTables) {
  MakeSample(6);
  ASSERT_TRUE(db.SetPassword("源"));
  std::string target = dir.Path("target.edb");
  ASSERT_TRUE(
      db.CreateTable(target, {{"编号", FieldType::Text, 10, 0}, {"简历", FieldType::Memo, 0, 0}}));
  ASSERT_TRUE(db.Open(target));
  ASSERT_TRUE(db.SetPassword("目标"));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Select(path));
  for (int i = 1; i <= 6; ++i) {
    db.GoTo(i);
    // Records 1, 3 and 5 get the first text, so the copy below finds three matches.
    db.SetValue("简历", i % 2 ? "单" : "双");
  }
  // The target is closed, so the copy opens it with the password given here, which differs from
  // the source's own.
  EXPECT_EQ(db.CopyMatchingTo(target, TableCondition::Text("简历", "单"), "目标"), 3u);
  // Zero can also mean that nothing matched, so the error text is what shows that the target could
  // not be opened.
  EXPECT_EQ(db.CopyMatchingTo(target, TableCondition::Text("简历", "单"), "错"), 0u);
  EXPECT_NE(db.LastError().find("密码错误"), std::string::npos);
  EXPECT_EQ(db.CurrentPath(), path);  // the source stays current
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(db.Open(target, "目标"));
  EXPECT_EQ(db.RecordCount(), 3u);
  EXPECT_EQ(db.GetText("编号"), "1");
  EXPECT_EQ(db.GetText("简历"), "单");
  ASSERT_TRUE(db.AppendFrom(path, "源"));  // a closed protected table, opened for the copy
  // The 3 records copied earlier plus all 6 of the source.
  EXPECT_EQ(db.RecordCount(), 9u);
  EXPECT_FALSE(db.Select(path));  // and closed again
  // A sorted copy keeps the source's password.
  ASSERT_TRUE(db.Select(target));
  std::string sorted = dir.Path("sorted.edb");
  // The number is a text in this table, so the order is by text, and in descending order "6" comes
  // first.
  ASSERT_TRUE(db.SortInto(sorted, "编号", {}, true));
  db.CloseAll();
  EXPECT_FALSE(db.Open(sorted));
  ASSERT_TRUE(db.Open(sorted, "目标"));
  EXPECT_EQ(db.GetText("编号"), "6");
  EXPECT_EQ(db.GetText("简历"), "双");
}

}  // namespace
}  // namespace kelvra
