#include "personnel/rules/roster_query.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/files/files.h"
#include "personnel/rules/birthdays.h"
#include "personnel/rules/roster_report.h"
#include "personnel/rules/roster_view.h"
#include "personnel/rules/tests/roster_fixture.h"
#include "report/model/report_page_settings.h"

namespace kelvra::personnel {
namespace {

using testing::RosterFolder;
using testing::U8;

class RosterData : public RosterFolder {
 protected:
  void SetUp() override {
    RosterFolder::SetUp();
    MakeRoster(6);
    Set(1, {{"部门", "A\\B"}, {"出生年月", TableValue::Date(MakeDate(1990, 3, 5))}});
    Set(2, {{"部门", "A\\B\\C"}, {"出生年月", TableValue::Date(MakeDate(1990, 3, 6))}});
    Set(3, {{"部门", "A\\BE"}, {"出生年月", TableValue::Date(MakeDate(1988, 2, 29))}});
    Set(4, {{"部门", "A"}, {"出生年月", TableValue::Date(kEmptyDate)}});
    Set(5, {{"出生年月", TableValue::Date(MakeDate(100, 1, 1))}, {"姓名", "O'Brien\" or 1=1"}});
    Set(6, {{"出生年月", TableValue::Date(MakeDate(2000, 3, 5))}});
  }
  void Set(int record, const std::vector<std::pair<std::string, TableValue>>& values) {
    ASSERT_TRUE(files.Open(db, files.RosterPath()));
    ASSERT_TRUE(db.GoTo(uint32_t(record)));
    ASSERT_TRUE(db.SetFields(values));
    ASSERT_TRUE(db.Close());
  }
  std::vector<std::string> Found() {
    std::vector<std::string> ids;
    for (auto& rec : Records(files.QueryResultPath())) ids.push_back(rec[0].second);
    return ids;
  }
  std::vector<std::string> Ids(std::vector<int> ks) {
    std::vector<std::string> out;
    for (int k : ks) out.push_back(Number(k));
    return out;
  }
};

TEST_F(RosterData, QueriesFindByTextDateRangeAndDepartment) {
  RosterQuery text{RosterQuery::Kind::kText, "性别", "女"};
  const QueryOutcome women = RunRosterQuery(db, files, text);
  ASSERT_TRUE(women.ok);
  EXPECT_EQ(Found(), Ids({2, 4, 6}));
  EXPECT_EQ(women.found, 3u);
  EXPECT_EQ(QueryDescription(text), "性别：女");
  // User text is compared as a value, never read as an expression.
  RosterQuery tricky{RosterQuery::Kind::kText, "姓名", "O'Brien\" or 1=1"};
  EXPECT_EQ(RunRosterQuery(db, files, tricky).found, 1u);
  tricky.value = "' or '1'='1";
  EXPECT_EQ(RunRosterQuery(db, files, tricky).found, 0u);

  RosterQuery date{RosterQuery::Kind::kDate, "出生年月", "", MakeDate(1990, 3, 5),
                   MakeDate(1990, 3, 5, 12)};
  ASSERT_TRUE(RunRosterQuery(db, files, date).ok);
  EXPECT_EQ(Found(), Ids({1}));  // the same start and end day
  date.from = MakeDate(1, 1, 1);
  date.to = MakeDate(1990, 3, 6);
  RunRosterQuery(db, files, date);
  EXPECT_EQ(Found(), Ids({1, 2, 3}));  // the empty dates are in no range
  EXPECT_EQ(QueryDescription(date), "出生年月：1年1月1日-1990年3月6日");

  RosterQuery dept{RosterQuery::Kind::kDepartment, "", "A\\B"};
  RunRosterQuery(db, files, dept);
  EXPECT_EQ(Found(), Ids({1, 2}));
  EXPECT_EQ(QueryDescription(dept), "部门：A\\B");

  // A field of the wrong type, or none, finds nobody.
  RosterQuery wrong{RosterQuery::Kind::kText, "出生年月", "1990年3月5日"};
  ASSERT_TRUE(RunRosterQuery(db, files, wrong).ok);
  EXPECT_TRUE(Found().empty());
  wrong = {RosterQuery::Kind::kDate, "姓名", "", MakeDate(1, 1, 1), MakeDate(3000, 1, 1)};
  RunRosterQuery(db, files, wrong);
  EXPECT_TRUE(Found().empty());

  std::vector<std::string> texts, dates;
  QueryFieldNames(db, files, &texts, &dates);
  EXPECT_EQ(texts.size(), 24u);  // 档案编号, 姓名 and 22 designed text fields
  EXPECT_EQ(dates.size(), 3u);
}

TEST_F(RosterData, BirthdaysTodaySkipEmptyDatesAndKeep29FebruaryForLeapYears) {
  BirthdayScan scan = FindBirthdays(db, files, "出生年月", MakeDate(2024, 3, 5));
  ASSERT_TRUE(scan.fieldFound);
  ASSERT_EQ(scan.rows.size(), 2u);
  EXPECT_EQ(scan.rows[0].name, "职工1");
  EXPECT_EQ(scan.rows[0].age, "34");
  EXPECT_EQ(scan.rows[1].age, "24");
  EXPECT_EQ(BirthdayLabelText(MakeDate(2024, 3, 5), 2), "今天  2024年3月5日  共2人");
  // The store's empty dates (1899-12-30, 100-1-1) are nobody's birthday.
  EXPECT_TRUE(FindBirthdays(db, files, "出生年月", MakeDate(2024, 12, 30)).rows.empty());
  EXPECT_TRUE(FindBirthdays(db, files, "出生年月", MakeDate(2024, 1, 1)).rows.empty());
  // 29 February: listed in a leap year only, and not on 28 February or 1 March otherwise.
  EXPECT_EQ(FindBirthdays(db, files, "出生年月", MakeDate(2024, 2, 29)).rows.size(), 1u);
  EXPECT_TRUE(FindBirthdays(db, files, "出生年月", MakeDate(2023, 2, 28)).rows.empty());
  EXPECT_TRUE(FindBirthdays(db, files, "出生年月", MakeDate(2023, 3, 1)).rows.empty());
  EXPECT_EQ(FindBirthdays(db, files, "出生年月", MakeDate(2024, 2, 29)).rows[0].age, "36");
  // A text field that holds dates is read from its text; one that holds none finds nobody.
  Set(2, {{"籍贯", "1970-3-5"}});
  Set(3, {{"籍贯", "北京"}});
  scan = FindBirthdays(db, files, "籍贯", MakeDate(2024, 3, 5));
  ASSERT_EQ(scan.rows.size(), 1u);
  EXPECT_EQ(scan.rows[0].age, "54");
  EXPECT_FALSE(FindBirthdays(db, files, "生日", MakeDate(2024, 3, 5)).fieldFound);
  EXPECT_EQ(AgeOn(MakeDate(1990, 3, 6), MakeDate(2024, 3, 5)), 33);
}

TEST_F(RosterData, DeletesByPositionOrByNumberAndClampsTheSelection) {
  FieldTable table = LoadFieldTable(db, files);
  ASSERT_EQ(table.size(), 34u);
  // Whole roster: row 1 is the second record.
  ASSERT_EQ(DeleteRosterRow(db, files, RosterView::kWholeRoster, 1), "");
  auto rows = ReadRosterRows(db, files, files.RosterPath(), table);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][0], Number(3));
  // Query view: the row leaves the result and every roster record with its number goes too.
  RosterQuery q{RosterQuery::Kind::kDepartment, "", "A"};
  ASSERT_TRUE(RunRosterQuery(db, files, q).ok);
  ASSERT_EQ(Found(), Ids({1, 3, 4}));
  ASSERT_EQ(DeleteRosterRow(db, files, RosterView::kQueryResult, 2), "");
  EXPECT_EQ(Found(), Ids({1, 3}));
  rows = ReadRosterRows(db, files, files.RosterPath(), table);
  ASSERT_EQ(rows.size(), 4u);
  for (auto& r : rows) EXPECT_NE(r[0], Number(4));
  EXPECT_NE(DeleteRosterRow(db, files, RosterView::kWholeRoster, 9), "");
  ASSERT_EQ(DeleteRosterPerson(db, files, Number(1)), "");
  EXPECT_EQ(ReadRosterRows(db, files, files.RosterPath(), table).size(), 3u);
  // Empty dates read as empty cells.
  EXPECT_EQ(ReadRosterRows(db, files, files.RosterPath(), table)[1][7], "");
  EXPECT_EQ(RowAfterDelete(2, 3), 2);
  EXPECT_EQ(RowAfterDelete(3, 3), 2);
  EXPECT_EQ(RowAfterDelete(0, 0), -1);
}

TEST_F(RosterData, TheReportFollowsTheViewModeAndTheColumnChoices) {
  RosterState state;
  state.fieldTable = LoadFieldTable(db, files);
  state.fieldTable[1].shown = "0";
  state.pageSettings = PageSettingsOrDefault("");
  state.titleText = "甲职工花名册";
  Report report;
  RosterReportEvents events(db, files, state, RosterReportEvents::Use::kRosterWindow);
  std::string counted;
  events.onCounted = [&](const std::string& c) { counted = c; };
  events.Build(report);
  report.Generate();
  ReportDetailGrid& grid = report.DetailGrid();
  ASSERT_EQ(grid.columns.size(), 34u);
  EXPECT_EQ(grid.recordset.RecordCount(), 6u);
  EXPECT_TRUE(grid.columns[0].visible);
  EXPECT_FALSE(grid.columns[1].visible);
  EXPECT_FALSE(grid.columns[27].visible);  // 部门
  EXPECT_EQ(grid.recordset.Value(0, 0), Number(1));
  EXPECT_EQ(counted, "共6人");
  EXPECT_FALSE(report.FindBand("副标题头")->visible);

  RosterQuery q{RosterQuery::Kind::kText, "性别", "女"};
  ASSERT_TRUE(RunRosterQuery(db, files, q).ok);
  state.viewMode = RosterView::kQueryResult;
  state.queryText = QueryDescription(q);
  report.Generate();
  EXPECT_EQ(grid.recordset.RecordCount(), 3u);
  EXPECT_EQ(state.sourcePath, files.QueryResultPath());
  EXPECT_TRUE(report.FindBand("副标题头")->visible);
  EXPECT_EQ(report.FindControl("副标题")->text, "范围查询结果");
  EXPECT_EQ(report.FindControl("页眉右")->text, "查询对象：性别");
  EXPECT_EQ(counted, "共3人");

  // The query print: its own heading texts and the page-header height from the settings.
  Report print;
  RosterReportEvents printEvents(db, files, state, RosterReportEvents::Use::kQueryPrint);
  printEvents.Build(print);
  print.Generate();
  EXPECT_EQ(print.FindControl("页眉左")->text, "对象：性别/人数：共3人");
  EXPECT_DOUBLE_EQ(print.FindBand("页眉头")->height, 0.8);
  EXPECT_FALSE(print.DetailGrid().columns[1].visible);
}

// The roster window's first fetch reads only the shown columns and marks the others as not
// read; the later read fills them only when the table still holds the same people in the same
// order, and a table that changed or cannot be read leaves the first read as it was.
TEST_F(RosterData, HiddenColumnsReadLaterAreNeverMixedFromAnotherTable) {
  using Remaining = RosterReportEvents::Remaining;
  struct Case {
    const char* what;
    std::function<void()> between;
    Remaining want;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, Remaining::kRead},
      {"a person deleted", [&] { ASSERT_EQ(DeleteRosterPerson(db, files, Number(3)), ""); },
       Remaining::kChanged},
      {"a shown value changed",
       [&] {
         Set(2, {{"姓名", "换人"}});
       },
       Remaining::kChanged},
      {"a hidden value changed",
       [&] {
         Set(1, {{"部门", "新部门"}});
       },
       Remaining::kRead},
      {"the table damaged",
       [&] {
         std::string bad = FileBytesOrEmpty(files.RosterPath());
         ASSERT_GT(bad.size(), 4200u);
         for (size_t k = 0; k < 16; ++k) bad[4000 + k] = static_cast<char>(0x5A ^ k);
         ASSERT_TRUE(WriteWholeFile(files.RosterPath(), bad, nullptr));
       },
       Remaining::kFailed},
      {"the table gone", [&] { ASSERT_TRUE(DeleteFileAt(files.RosterPath())); },
       Remaining::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeRoster(6);
    Set(1, {{"部门", "A\\B"}});
    RosterState state;
    state.fieldTable = LoadFieldTable(db, files);
    state.pageSettings = PageSettingsOrDefault("");
    const std::vector<std::vector<std::string>> whole =
        ReadRosterRows(db, files, files.RosterPath(), state.fieldTable);
    ASSERT_EQ(whole.size(), 6u);
    ASSERT_EQ(whole[0][27], "A\\B");  // 部门, not shown
    Report report;
    RosterReportEvents events(db, files, state, RosterReportEvents::Use::kRosterWindow);
    events.Build(report);
    events.ReadShownColumnsFirst();
    report.Generate();
    ReportRecordset& rs = report.DetailGrid().recordset;
    ASSERT_EQ(rs.RecordCount(), 6u);
    for (int f = 0; f < 34; ++f) {
      EXPECT_EQ(rs.FieldUnread(f), !state.fieldTable[size_t(f)].Shown()) << f;
      if (state.fieldTable[size_t(f)].Shown()) EXPECT_EQ(rs.Value(0, f), whole[0][size_t(f)]);
    }
    ASSERT_TRUE(rs.HasUnreadFields());
    c.between();
    const Remaining got = events.ReadRemainingColumns(report);
    EXPECT_EQ(got, c.want);
    ASSERT_EQ(rs.RecordCount(), 6u);
    if (got == Remaining::kRead) {
      EXPECT_FALSE(rs.HasUnreadFields());
      EXPECT_EQ(rs.Value(0, 27),
                std::string(c.what) == "a hidden value changed" ? "新部门" : "A\\B");
      for (size_t r = 1; r < 6; ++r) EXPECT_EQ(rs.Record(r), whole[r]);
    } else {
      // Nothing of the second read taken in: the first read stands, still marked.
      EXPECT_TRUE(rs.FieldUnread(27));
      for (size_t r = 0; r < 6; ++r) EXPECT_EQ(rs.Value(r, 1), whole[r][1]);
      EXPECT_EQ(events.RemainingError().rfind("花名册读取失败：", 0) == 0,
                got == Remaining::kFailed)
          << U8(events.RemainingError());
    }
    // A fetch after it reads everything again, as every later one does.
    if (got != Remaining::kFailed) {
      report.Generate();
      EXPECT_FALSE(rs.HasUnreadFields());
    }
  }
}

TEST(RosterHeadingTexts, OnlyADescriptionOfTwoPartsGivesTheSubtitle) {
  ReportHeadings h = RosterHeadings("甲职工花名册", "性别：女", "共3人");
  EXPECT_EQ(h.sub, "范围查询结果");
  EXPECT_EQ(h.left, "女     共3人");
  EXPECT_EQ(h.right, "查询对象：性别");
  for (const char* q : {"", "部门", "a：b：c"}) {
    h = RosterHeadings("甲", q, "共3人");
    EXPECT_EQ(h.main, "甲");
    EXPECT_EQ(h.sub + h.left + h.right, "") << U8(q);
  }
  h = QueryPrintHeadings("甲", "部门：A\\B", "共2人");
  EXPECT_EQ(h.left, "对象：部门/人数：共2人");
  EXPECT_EQ(h.right, "范围：A\\B");
}

// A damaged roster (16 bytes overwritten in a record page): the rows, the query lists and the
// birthdays say why instead of showing nobody.
TEST_F(RosterData, ADamagedRosterIsToldByEveryReader) {
  const std::string good = FileBytesOrEmpty(files.RosterPath());
  ASSERT_GT(good.size(), 4200u);
  std::string bad = good;
  for (size_t k = 0; k < 16; ++k) bad[4000 + k] = static_cast<char>(0x5A ^ k);
  ASSERT_TRUE(WriteWholeFile(files.RosterPath(), bad, nullptr));
  FieldTable table = {{"姓名", "10", "1"}};
  std::string why;
  EXPECT_TRUE(ReadRosterRows(db, files, files.RosterPath(), table, &why).empty());
  EXPECT_NE(why, "");
  BirthdayScan scan = FindBirthdays(db, files, "出生年月", MakeDate(2024, 3, 5));
  EXPECT_NE(scan.error, "");
  EXPECT_TRUE(scan.rows.empty());
  // A missing table is no empty one either.
  EXPECT_TRUE(ReadRosterRows(db, files, files.QueryResultPath(), table, &why).empty());
  EXPECT_NE(why, "");
  ASSERT_TRUE(WriteWholeFile(files.RosterPath(), good, nullptr));
  EXPECT_EQ(ReadRosterRows(db, files, files.RosterPath(), table, &why).size(), 6u);
  EXPECT_EQ(why, "");
  std::vector<std::string> texts, dates;
  EXPECT_EQ(QueryFieldNames(db, files, &texts, &dates), "");
  ASSERT_TRUE(DeleteFileAt(files.RosterPath()));
  EXPECT_NE(QueryFieldNames(db, files, &texts, &dates), "");
  EXPECT_TRUE(texts.empty());
}

}  // namespace
}  // namespace kelvra::personnel
