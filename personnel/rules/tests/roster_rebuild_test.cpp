#include "personnel/rules/roster_rebuild.h"

#include <gtest/gtest.h>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/text/text.h"
#include "personnel/rules/card_records.h"
#include "personnel/rules/roster_view.h"
#include "personnel/rules/tests/save_sweep.h"

namespace kelvra::personnel {
namespace {

using testing::FolderBytes;
using testing::SaveSweep;
using testing::U8;

class RosterRebuild : public SaveSweep {
 protected:
  void SetUp() override {
    SaveSweep::SetUp();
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
  // The roster, the layout keys and the people must belong to one design, the old or the new;
  // true for the new.
  bool ExpectOneGeneration(const std::string& where) {
    bool isNew = false;
    Generation(where, &isNew);
    return isNew;
  }
  void Generation(const std::string& where, bool* newOne) {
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
    *newOne = isNew;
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
  // Nothing staged stays behind, and the history folder is not used.
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
  EXPECT_FALSE(IsRegularFile(files.RebuildPath()));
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
  std::string table = Bytes(files.RosterPath()), keys = Key(kDesignListKey);
  ChangeDesign();
  SetFileFailCountdown(1);  // the disk refuses the new table's first write
  RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
  SetFileFailCountdown(0);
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

// Without a note, what an older version's interrupted swap staged is dropped at start, the
// temporary file of a cut-off copy included.
TEST_F(RosterRebuild, StagedFilesOfTheOlderFormWithoutANoteAreDroppedAtStart) {
  const FolderBytes before = Snapshot();
  ASSERT_TRUE(WriteWholeFile(files.RosterPath() + ".next", "staged", nullptr));
  ASSERT_TRUE(WriteWholeFile(MemoPathOf(files.RosterPath()) + ".next.tmp32", "half", nullptr));
  RecoverAsAtStart("the start");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(RosterRebuild, ADamagedNoteMovesNothingOutsideThePersonnelTables) {
  const std::string outside = folder.Path() + "\\outside.edb";
  ASSERT_TRUE(WriteWholeFile(outside, "keep", nullptr));
  ASSERT_TRUE(WriteWholeFile(outside + ".next", "evil", nullptr));
  std::string table = Bytes(files.RosterPath());
  ASSERT_TRUE(WriteWholeFile(files.hrFolder + "\\rsk.swap",
                             "T\t..\\outside.edb\r\nI\t..\\x.ini\ta\tb\tc\r\ngarbage\r\n",
                             nullptr));
  EXPECT_TRUE(FinishTableSwap(files.hrFolder));
  EXPECT_EQ(Bytes(outside), "keep");
  EXPECT_FALSE(IsRegularFile(folder.Path() + "\\x.ini"));
  EXPECT_EQ(Bytes(files.RosterPath()), table);
  EXPECT_FALSE(IsRegularFile(files.hrFolder + "\\rsk.swap"));
}

// The design save's sweeps: the roster (table and memo) and the layout ini are replaced
// together or not at all, whatever write a kill or a full disk hits.
TEST_F(RosterRebuild, AKillAtAnyWriteLeavesOneWholeGenerationAfterTheNextStart) {
  ChangeDesign();
  SweepKills(
      [&](TableDatabase& d) {
        RebuildOutcome out = RebuildRosterTable(d, files, rows, clauses);
        return out.ok ? std::string() : out.reason + out.storeError + "?";
      },
      [&](const std::string& where) { EXPECT_TRUE(ExpectOneGeneration(where)) << where; });
}

TEST_F(RosterRebuild, AFullDiskAtAnyWriteLeavesTheOldRosterAndSaysSo) {
  ChangeDesign();
  SweepFullDisk(
      [&](TableDatabase& d) {
        RebuildOutcome out = RebuildRosterTable(d, files, rows, clauses);
        return out.ok ? std::string() : out.reason + out.storeError + "?";
      },
      [&](const std::string& where) { EXPECT_TRUE(ExpectOneGeneration(where)) << where; });
}

// People deleted (each delete purges the roster), the program closed, started again, and the
// design saved: the save must work on the roster as it now is.
TEST_F(RosterRebuild, ARosterChangedInAnEarlierRunIsSavedAgain) {
  {
    TableDatabase first;
    ASSERT_TRUE(RebuildRosterTable(first, files, rows, clauses).ok);
    ASSERT_EQ(DeleteRosterRow(first, files, RosterView::kWholeRoster, 0), "");
    ASSERT_EQ(DeleteCardPerson(first, files, RosterView::kWholeRoster, Number(5)), "");
    first.CloseAll();
  }
  RecoverAsAtStart("the next start");
  TableDatabase next;
  ChangeDesign();
  RebuildOutcome out = RebuildRosterTable(next, files, rows, clauses);
  ASSERT_TRUE(out.ok) << U8(out.reason) << " " << U8(out.storeError);
  EXPECT_EQ(out.carried, 10u);
  EXPECT_EQ(Records(files.RosterPath()).size(), 10u);
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// What an earlier run left where a new table is built (a half-written table with a log and a
// rewrite marker of its own, as a crash leaves them, and the working table of older versions in
// the history folder) is never reused: the save starts the new roster afresh.
TEST_F(RosterRebuild, AWorkingTableLeftByAnEarlierRunIsStartedAfresh) {
  const std::string staged = JournalStagedPath(files.RosterPath());
  for (const std::string& path :
       {staged, MemoPathOf(staged), staged + ".wal", staged + ".swp", staged + ".new",
        MemoPathOf(staged) + ".new", files.RebuildPath(), MemoPathOf(files.RebuildPath())})
    ASSERT_TRUE(WriteWholeFile(path, "left over from an earlier run", nullptr));
  ChangeDesign();
  RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
  ASSERT_TRUE(out.ok) << U8(out.reason) << " " << U8(out.storeError);
  EXPECT_TRUE(ExpectOneGeneration("after the save"));
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// The live roster's own leftovers (a log and a rewrite marker that refer to the old files) go
// with the commit: the next open must not apply them to the new roster.
TEST_F(RosterRebuild, TheOldRostersLogsGoWithTheCommit) {
  ASSERT_TRUE(WriteWholeFile(files.RosterPath() + ".swp", "1", nullptr));
  ChangeDesign();
  RebuildOutcome out = RebuildRosterTable(db, files, rows, clauses);
  ASSERT_TRUE(out.ok) << U8(out.reason) << " " << U8(out.storeError);
  EXPECT_FALSE(IsRegularFile(files.RosterPath() + ".swp"));
  EXPECT_TRUE(ExpectOneGeneration("after the save"));
}

// A change of the older form (the note rsk.swap and "<name>.next" files that earlier versions
// wrote) is finished once at start: the staged roster and the keys from the note come in.
TEST_F(RosterRebuild, AnOlderFormNoteIsFinishedAtStart) {
  ChangeDesign();
  // The new roster as the earlier version staged it.
  ASSERT_TRUE(RebuildRosterTable(db, files, rows, clauses).ok);
  const std::string table = Bytes(files.RosterPath()), memo = Bytes(MemoPathOf(files.RosterPath()));
  const std::vector<DesignRow> newRows = rows;
  const std::vector<std::string> newClauses = clauses;
  MakeRoster(12);
  rows = ParseFieldDesignList(kDefaultFieldDesignList);
  clauses = oldClauses;
  WriteKeys(rows, clauses);
  ASSERT_TRUE(WriteWholeFile(files.RosterPath() + ".next", table, nullptr));
  ASSERT_TRUE(WriteWholeFile(MemoPathOf(files.RosterPath()) + ".next", memo, nullptr));
  std::string note = "T\thmc.edt\r\nT\thmc.edb\r\n";
  note += "I\tdycc.ini\t" + std::string(kDesignSection) + "\t" + kDesignListKey + "\t" +
          BuildFieldDesignList(newRows) + "\r\n";
  note += "I\tdycc.ini\t" + std::string(kDesignSection) + "\t" + kClauseListKey + "\t" +
          BuildClauseList(newClauses) + "\r\n";
  note += "I\tdycc.ini\t" + std::string(kDesignSection) + "\t" + kFieldTableKey + "\t" +
          BuildFieldTableText(newRows, newClauses) + "\r\n";
  ASSERT_TRUE(WriteWholeFile(files.hrFolder + "\\rsk.swap", note, nullptr));
  // A copy of the same kind that an earlier crash cut off.
  ASSERT_TRUE(WriteWholeFile(MemoPathOf(files.RosterPath()) + ".next.tmp32", "half", nullptr));

  RecoverAsAtStart("the start");
  rows = newRows;
  clauses = newClauses;
  EXPECT_TRUE(ExpectOneGeneration("after the start"));
  EXPECT_EQ(Bytes(files.RosterPath()), table);
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
  // Once finished, nothing is left for a second start to do.
  const FolderBytes after = Snapshot();
  RecoverAsAtStart("a second start");
  EXPECT_EQ(Snapshot(), after);
}

}  // namespace
}  // namespace kelvra::personnel
