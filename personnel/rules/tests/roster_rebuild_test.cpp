#include "personnel/rules/roster_rebuild.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_io.h"
#include "core/text/ini.h"
#include "core/text/text.h"
#include "personnel/rules/tests/roster_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#include <sys/wait.h>
#endif

namespace kelvra::personnel {
namespace {

using testing::RosterFolder;
using testing::U8;

class RosterRebuild : public RosterFolder {
 protected:
  void SetUp() override {
    RosterFolder::SetUp();
    MakeRoster(12);
    rows = ParseFieldDesignList(kDefaultFieldDesignList);
    clauses = oldClauses = ParseClauseList(kDefaultClauseList);
    WriteKeys(rows, clauses);
  }
  void WriteKeys(const std::vector<DesignRow>& r, const std::vector<std::string>& c) {
    std::string ini = files.LayoutIniPath();
    ASSERT_TRUE(WriteIniText(ini, kDesignSection, kDesignListKey, BuildFieldDesignList(r)));
    ASSERT_TRUE(WriteIniText(ini, kDesignSection, kClauseListKey, BuildClauseList(c)));
    ASSERT_TRUE(WriteIniText(ini, kDesignSection, kFieldTableKey, BuildFieldTableText(r, c)));
  }
  std::string Key(const char* key) {
    return ReadIniText(files.LayoutIniPath(), kDesignSection, key, "?");
  }
  // The new design of the tests: 籍贯 removed, 爱好 added, 身高 wider, 培训记录 dropped.
  void ChangeDesign() {
    std::vector<DesignRow> next;
    for (const DesignRow& r : rows) {
      if (r.name == "籍贯") continue;
      next.push_back(r);
      if (r.name == "身高") next.back().length = "8";
    }
    next.push_back({"爱好", kTextTypeName, "20"});
    rows = next;
    clauses.pop_back();
  }
  std::string Bytes(const std::string& path) {
    std::string b;
    ReadWholeFile(path, &b, nullptr);
    return b;
  }
  // The roster, the layout keys and the people must belong to one design, the old or the new.
  void ExpectOneGeneration(const std::string& where) {
    ASSERT_TRUE(FinishRosterRebuild(files)) << where;
    auto records = Records(files.RosterPath());
    ASSERT_EQ(records.size(), 12u) << where;
    std::vector<FieldDef> now;
    ASSERT_TRUE(files.Open(db, files.RosterPath())) << where;
    for (int f = 1; f <= db.FieldCount(); ++f)
      now.push_back({db.FieldName(f), db.FieldTypeOf(f), 0, 0});
    db.CloseAll();
    std::vector<FieldDef> wanted = RosterFieldsOf(rows, clauses);
    bool isNew = now.size() == wanted.size();
    for (size_t i = 0; isNew && i < now.size(); ++i)
      isNew = now[i].name == wanted[i].name && now[i].type == wanted[i].type;
    FieldTable table = ParseFieldTable(Key(kFieldTableKey));
    EXPECT_TRUE(FieldTableMatches(table, now)) << where;
    EXPECT_EQ(Key(kDesignListKey) == BuildFieldDesignList(rows), isNew) << where;
    EXPECT_EQ(Key(kClauseListKey), BuildClauseList(isNew ? clauses : oldClauses)) << where;
    for (size_t k = 0; k < records.size(); ++k) {
      auto get = [&](const std::string& name) {
        for (auto& [n, v] : records[k])
          if (n == name) return v;
        return std::string("<none>");
      };
      int id = int(k) + 1;
      ASSERT_EQ(get("档案编号"), Number(id)) << where;
      ASSERT_EQ(get("个人简历"), Resume(id)) << where;
      ASSERT_EQ(get("出生年月"), DateToText(MakeDate(1980 + id % 20, 1 + id % 12, 1 + id % 28)))
          << where;
      ASSERT_EQ(get("部门"), "总部\\财务部") << where;
      ASSERT_EQ(get("应收款"), NumberToText(id * 1.5)) << where;
    }
  }
  std::vector<DesignRow> rows;
  std::vector<std::string> clauses, oldClauses;
};

TEST_F(RosterRebuild, CarriesEveryPersonIntoTheNewStructureAndWritesTheKeysAfter) {
  ChangeDesign();
  RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
  ASSERT_TRUE(out.ok) << U8(out.reason) << U8(out.storeError);
  EXPECT_EQ(out.carried, 12u);
  ExpectOneGeneration("after the save");
  EXPECT_EQ(Key(kDesignListKey), BuildFieldDesignList(rows));
  EXPECT_EQ(Key(kFieldTableKey), BuildFieldTableText(rows, clauses));
  EXPECT_EQ(out.fieldTable.size(), RosterFieldsOf(rows, clauses).size());
  auto records = Records(files.RosterPath());
  for (auto& [n, v] : records[0]) {
    EXPECT_NE(n, "籍贯");
    if (n == "爱好") EXPECT_EQ(v, "");
    if (n == "性别") EXPECT_EQ(v, "男");
  }
  // Nothing staged stays behind.
  EXPECT_FALSE(FileExists(files.RosterPath() + ".next"));
  EXPECT_FALSE(FileExists(files.hrFolder + "\\rsk.swap"));
}

TEST_F(RosterRebuild, RefusesADesignThatWouldLoseValuesAndChangesNothing) {
  // 性别 holds "男"/"女" (2 bytes): a width of 1 would cut them; a text field with names in
  // it cannot become a date.
  struct Case {
    const char* field;
    const char* type;
    const char* length;
    const char* wantPart;
  } cases[] = {{"性别", "文本型", "1", "超过新的栏目长度"}, {"性别", "日期型", "", "不是日期"}};
  std::string table = Bytes(files.RosterPath()), memo = Bytes(MemoPathOf(files.RosterPath()));
  std::string keys = Key(kFieldTableKey);
  for (const Case& c : cases) {
    std::vector<DesignRow> r = rows;
    for (DesignRow& d : r)
      if (d.name == c.field) d = {c.field, c.type, c.length};
    RebuildOutcome out = RebuildRosterTable(db, files, r, clauses);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.reason.find(c.wantPart), std::string::npos) << U8(out.reason);
    EXPECT_NE(out.reason.find(Number(1)), std::string::npos) << U8(out.reason);
    EXPECT_EQ(Bytes(files.RosterPath()), table);
    EXPECT_EQ(Bytes(MemoPathOf(files.RosterPath())), memo);
    EXPECT_EQ(Key(kFieldTableKey), keys);
  }
  // An invalid row is refused before anything is created.
  std::vector<DesignRow> r = rows;
  r[0].length = "";
  EXPECT_FALSE(RebuildRosterTable(db, files, r, clauses).ok);
  EXPECT_EQ(Bytes(files.RosterPath()), table);
}

TEST_F(RosterRebuild, DatesAndTextsConvertWhenATypeChanges) {
  // 出生年月 to text keeps "1981年2月2日"; a text field holding dates becomes a date field.
  for (DesignRow& d : rows)
    if (d.name == "出生年月") d = {"出生年月", kTextTypeName, "20"};
  ASSERT_TRUE(RebuildRosterTable(db, files, rows, clauses).ok);
  auto records = Records(files.RosterPath());
  EXPECT_EQ(records[0][7].second, DateToText(MakeDate(1981, 2, 2)));
  for (DesignRow& d : rows)
    if (d.name == "出生年月") d = {"出生年月", kDateTypeName, "14"};
  RebuildOutcome back = RebuildRosterTable(db, files, rows, clauses);
  ASSERT_TRUE(back.ok) << U8(back.reason);
  ExpectOneGeneration("after two type changes");
}

TEST_F(RosterRebuild, AFailedCreationReportsTheStoreErrorAndKeepsTheRoster) {
  ASSERT_TRUE(MakeFolderPath(files.RebuildPath()));  // a folder where the table should go
  std::string table = Bytes(files.RosterPath()), keys = Key(kDesignListKey);
  ChangeDesign();
  RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.storeError.empty());
  EXPECT_EQ(Bytes(files.RosterPath()), table);
  EXPECT_EQ(Key(kDesignListKey), keys);
}

TEST_F(RosterRebuild, ARosterThatIsMissingGivesAnEmptyNewTable) {
  ASSERT_TRUE(DeleteFileAt(files.RosterPath()));
  ASSERT_TRUE(DeleteFileAt(MemoPathOf(files.RosterPath())));
  RebuildOutcome out = RebuildRosterTable(db, files, {}, clauses);
  ASSERT_TRUE(out.ok) << U8(out.reason) << U8(out.storeError);
  EXPECT_EQ(Records(files.RosterPath()).size(), 0u);
}

TEST_F(RosterRebuild, AFullDiskAtAnyWriteLeavesOneWholeGeneration) {
  ChangeDesign();
  int succeededAt = 0;
  for (int n = 1; n < 400 && !succeededAt; ++n) {
    // Start every round from the old roster and keys.
    MakeRoster(12);
    auto oldRows = ParseFieldDesignList(kDefaultFieldDesignList);
    auto oldClauses = ParseClauseList(kDefaultClauseList);
    WriteKeys(oldRows, oldClauses);
    TableSetFailCountdown(uint64_t(n));
    RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
    TableSetFailCountdown(0);
    db.CloseAll();
    if (out.ok) succeededAt = n;
    ExpectOneGeneration("full disk at write " + std::to_string(n));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(succeededAt, 5);
}

TEST_F(RosterRebuild, ADamagedNoteMovesNothingOutsideThePersonnelTables) {
  const std::string outside = folder.Path() + "\\outside.edb";
  ASSERT_TRUE(WriteWholeFile(outside, "keep", nullptr));
  ASSERT_TRUE(WriteWholeFile(outside + ".next", "evil", nullptr));
  std::string table = Bytes(files.RosterPath());
  ASSERT_TRUE(WriteWholeFile(files.hrFolder + "\\rsk.swap",
                             "T\t..\\outside.edb\r\nI\t..\\x.ini\ta\tb\tc\r\ngarbage\r\n",
                             nullptr));
  EXPECT_TRUE(FinishRosterRebuild(files));
  EXPECT_EQ(Bytes(outside), "keep");
  EXPECT_FALSE(FileExists(folder.Path() + "\\x.ini"));
  EXPECT_EQ(Bytes(files.RosterPath()), table);
  EXPECT_FALSE(FileExists(files.hrFolder + "\\rsk.swap"));
}

#ifndef _WIN32
TEST_F(RosterRebuild, AKillAtAnyWriteLeavesOneWholeGeneration) {
  ChangeDesign();
  int completedAt = 0;
  TableSetSkipFlushForTests(true);
  for (int n = 1; n < 600 && !completedAt; ++n) {
    MakeRoster(12);
    WriteKeys(ParseFieldDesignList(kDefaultFieldDesignList), ParseClauseList(kDefaultClauseList));
    DeleteFileAt(files.hrFolder + "\\rsk.swap");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TableSetCrashCountdown(uint64_t(n));
      TableDatabase child;
      bool ok = RebuildRosterTable(child, files, rows, clauses).ok;
      _exit(ok ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "rebuild failed with " << code << " at " << n;
    if (code == 0) completedAt = n;
    ExpectOneGeneration("killed at write " + std::to_string(n));
    if (HasFatalFailure()) break;
  }
  TableSetSkipFlushForTests(false);
  EXPECT_GT(completedAt, 5);
  std::printf("the rebuild completed at write point %d\n", completedAt);
}
#endif

}  // namespace
}  // namespace kelvra::personnel
