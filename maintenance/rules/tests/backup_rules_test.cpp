/*
 * Checks backup, export and restore on real files in test folders. A typical test fills a program
 * folder with contents that carry a tag such as "v1-", packs it, overwrites some files, restores
 * the archive and reads back which tag stands where. Settings go to an in-memory map, which shows
 * what a run wrote or that it wrote nothing. Failures are forced through hooks, damaged bytes or
 * hand-built archives, and the folder is then compared with a snapshot taken before.
 */
#include "maintenance/rules/backup_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/files/files.h"
#include "core/files/zip.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"
#include "maintenance/rules/archive_restore.h"

namespace kelvra {
namespace {

using testing::Snapshot;
using testing::TestFolder;

// Keeps the settings under "section/key" in one map, so a test can compare the whole map to show
// that a failed backup wrote nothing.
class MemoryIni : public IniAccess {
 public:
  std::string Read(const std::string& section, const std::string& key,
                   const std::string& defaultValue) override {
    // A missing key gives the caller's default and adds no entry, so reading does not disturb a
    // later comparison of the map.
    auto it = values.find(section + "/" + key);
    return it == values.end() ? defaultValue : it->second;
  }
  bool Write(const std::string& section, const std::string& key,
             const std::string& value) override {
    if (failWrites) return false;
    values[section + "/" + key] = value;
    return true;
  }
  std::map<std::string, std::string> values;
  bool failWrites = false;
};

// An ASSERT here returns only from this helper: the test is marked as failed, but its following
// lines still run.
void Put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(MakeFolderPath(PathParent(path)));
  ASSERT_TRUE(WriteWholeFile(path, bytes, nullptr));
}

// A program folder with a file in every data folder, rgk.ini, rgk and a program file.
void FillProgramFolder(const std::string& root, const std::string& tag) {
  // Each folder gets one file named after it, so rsk holds rsk\rsk.edb with the tag followed by
  // "rsk". A folder that is in both lists is written twice with the same bytes.
  for (const auto& f : TransferFolders()) Put(JoinPath(root, f + "\\" + f + ".edb"), tag + f);
  for (const auto& f : BackupDataFolders()) Put(JoinPath(root, f + "\\" + f + ".edb"), tag + f);
  Put(JoinPath(root, "rsk\\照片\\张三.jpg"), tag + "photo");
  Put(JoinPath(root, "rgk.ini"), tag + "ini");
  Put(JoinPath(root, "kelvra.exe"), "program");
}

// A fixed clock for the hooks, with a different number in each place of the time.
DateValue FixedNow() { return MakeDate(2026, 3, 4, 5, 6, 7); }

TEST(Backup, WritesAVerifiedArchiveAndTheIniKeysAfterIt) {
  TestFolder t("backup");
  FillProgramFolder(t / "prog", "v1-");
  Put(t / "out\\bf\\users-own.txt", "a folder of the user's named bf");
  MemoryIni ini;
  ArchiveHooks hooks;
  hooks.now = FixedNow;
  std::string time, error;
  ASSERT_EQ(BackUpData(t / "prog", t / "out", ini, hooks, &time, &error), PackResult::kDone)
      << error;
  EXPECT_EQ(ini.values["备份目录/路径"], t / "out");
  // The map gives an empty text for a missing key, so the next line is needed to rule out two
  // empty times that merely match.
  EXPECT_EQ(ini.values["备份目录/备份时间"], time);
  EXPECT_FALSE(time.empty());
  // The user's bf stays untouched; no staging folder or temporary archive is left.
  EXPECT_TRUE(IsRegularFile(t / "out\\bf\\users-own.txt"));
  std::vector<FolderEntry> left;
  ASSERT_TRUE(ListFolder(t / "out", &left));
  // The user's bf and main.kv; a leftover work folder or temporary archive would make it three.
  EXPECT_EQ(left.size(), 2u);

  std::vector<std::string> items;
  ASSERT_TRUE(CheckArchiveEntries(t / "out\\main.kv", ArchiveKind::kManualBackup, &items, &error))
      << error;
  // The data folders, rgk and rgk.ini; the test without that settings file expects twelve.
  EXPECT_EQ(items.size(), 13u);
  // No program file and no jgk in a backup.
  TestFolder u("backup-unpacked");
  // Unpacking into a second folder shows the real content beyond the list of items, including a
  // file with a Chinese name.
  ASSERT_TRUE(UnpackArchive(t / "out\\main.kv", u.path(), {}, &error));
  EXPECT_FALSE(PathExists(u / "kelvra.exe"));
  EXPECT_FALSE(PathExists(u / "jgk"));
  EXPECT_TRUE(IsRegularFile(u / "rsk\\照片\\张三.jpg"));
  EXPECT_TRUE(IsRegularFile(u / "rgk.ini"));
}

TEST(Backup, AFailedBackupKeepsTheLastGoodArchiveAndTheIni) {
  TestFolder t("backup-fail");
  FillProgramFolder(t / "prog", "v1-");
  MemoryIni ini;
  std::string time, error;
  ASSERT_EQ(BackUpData(t / "prog", t / "out", ini, {}, &time, &error), PackResult::kDone);
  std::string good;
  ASSERT_TRUE(ReadWholeFile(t / "out\\main.kv", &good, nullptr));
  // A copy, so later writes to ini cannot change what it is compared with.
  const auto iniBefore = ini.values;

  // Packing stops half way.
  ArchiveHooks stop;
  int n = 0;
  // The hook agrees four times and refuses on the fifth call, so packing is already under way when
  // it stops.
  stop.onEntry = [&](const std::string&) { return ++n < 5; };
  // The first run aims at a new folder, to show that a failure does not store its path. The
  // second, with the counter reset, aims at the folder that holds the good archive.
  EXPECT_EQ(BackUpData(t / "prog", t / "out2", ini, stop, &time, &error), PackResult::kPackFailed);
  n = 0;
  EXPECT_EQ(BackUpData(t / "prog", t / "out", ini, stop, &time, &error), PackResult::kPackFailed);
  std::string now;
  ASSERT_TRUE(ReadWholeFile(t / "out\\main.kv", &now, nullptr));
  EXPECT_EQ(now, good);
  EXPECT_EQ(ini.values, iniBefore);  // neither the new folder nor a time was written
  std::vector<FolderEntry> left;
  ASSERT_TRUE(ListFolder(t / "out", &left));
  // Only main.kv may stand there; the stopped run has to remove its own temporary files.
  EXPECT_EQ(left.size(), 1u);

  // An rgk.ini that cannot be read (here a folder of that name) is a failed copy.
  ASSERT_TRUE(DeleteFileAt(t / "prog\\rgk.ini"));
  // This makes the item present but not a readable file, unlike the missing rgk.ini of the next
  // test, which is accepted.
  ASSERT_TRUE(MakeFolder(t / "prog\\rgk.ini"));
  EXPECT_EQ(BackUpData(t / "prog", t / "out", ini, {}, &time, &error), PackResult::kCopyFailed);
  EXPECT_EQ(error, "复制失败：rgk.ini");
  EXPECT_EQ(ini.values, iniBefore);

  MemoryIni empty;
  // A path of blanks alone counts as no folder.
  EXPECT_EQ(BackUpData(t / "prog", "  ", empty, {}, &time, &error), PackResult::kNoFolder);
}

// A new installation has no rgk.ini until an option or a time is written: its first backup is
// whole without it, and the archive restores.
TEST(Backup, WithoutTheIniTheArchiveLacksItAndStillRestores) {
  TestFolder t("backup-no-ini");
  FillProgramFolder(t / "prog", "v1-");
  ASSERT_TRUE(DeleteFileAt(t / "prog\\rgk.ini"));
  MemoryIni ini;
  std::string time, error;
  ASSERT_EQ(BackUpData(t / "prog", t / "out", ini, {}, &time, &error), PackResult::kDone) << error;
  EXPECT_EQ(ini.values["备份目录/路径"], t / "out");
  std::vector<std::string> items;
  ASSERT_TRUE(CheckArchiveEntries(t / "out\\main.kv", ArchiveKind::kManualBackup, &items, &error));
  // One fewer than with rgk.ini. The counts below show that the file is what is missing, while the
  // folder rgk is still packed.
  EXPECT_EQ(items.size(), 12u);
  EXPECT_EQ(std::count(items.begin(), items.end(), "rgk.ini"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), "rgk"), 1);

  // Meanwhile the options were written; the restore brings the data back and keeps that ini.
  Put(t / "prog\\rsk\\rsk.edb", "v2");
  // Differs from every tagged content, so a restore that touched this file would be noticed.
  Put(t / "prog\\rgk.ini", "written later");
  ASSERT_TRUE(
      RestoreArchive(t / "prog", t / "out\\main.kv", ArchiveKind::kManualBackup, {}, &error))
      << error;
  std::string s;
  ASSERT_TRUE(ReadWholeFile(t / "prog\\rsk\\rsk.edb", &s, nullptr));
  EXPECT_EQ(s, "v1-rsk");
  ASSERT_TRUE(ReadWholeFile(t / "prog\\rgk.ini", &s, nullptr));
  EXPECT_EQ(s, "written later");
}

TEST(Backup, RefusesAFolderInsideTheDataItPacks) {
  TestFolder t("backup-inside");
  FillProgramFolder(t / "prog", "v1-");
  MemoryIni ini;
  std::string time, error;
  // One rule in several spellings: the folder itself, another letter case with a subfolder,
  // forward slashes with one at the end, and a path whose ".." leads from hsk into khk.
  for (const char* inside :
       {"prog\\rsk", "prog\\RSK\\sub", "prog/gzk/", "prog\\rgk", "prog\\hsk\\..\\khk\\x"}) {
    EXPECT_EQ(BackUpData(t / "prog", t / inside, ini, {}, &time, &error), PackResult::kInsideData)
        << inside;
    EXPECT_FALSE(PathExists(t / inside) && IsRegularFile(JoinPath(t / inside, "main.kv")));
  }
  EXPECT_TRUE(ini.values.empty());
  // The program folder itself and a sibling are fine; jgk is packed only by the export.
  EXPECT_FALSE(FolderInsidePackedData(t / "prog", t / "prog", ArchiveKind::kManualBackup));
  EXPECT_FALSE(FolderInsidePackedData(t / "prog", t / "progx", ArchiveKind::kManualBackup));
  EXPECT_FALSE(FolderInsidePackedData(t / "prog", t / "prog\\jgk", ArchiveKind::kManualBackup));
  // The answer depends on the kind of archive: a transfer packs jgk but not dzk, so the same
  // program folder gives different results.
  EXPECT_TRUE(FolderInsidePackedData(t / "prog", t / "prog\\jgk", ArchiveKind::kTransfer));
  EXPECT_FALSE(FolderInsidePackedData(t / "prog", t / "prog\\dzk", ArchiveKind::kTransfer));
  // The target does not exist yet and lies below jgk; the export has to refuse it from the path
  // alone.
  EXPECT_EQ(ExportData(t / "prog", t / "prog\\jgk\\out", {}, &error), PackResult::kInsideData);
}

TEST(Restore, PutsBackEachDataFolderWhole) {
  TestFolder t("restore");
  FillProgramFolder(t / "prog", "v1-");
  MemoryIni ini;
  std::string time, error;
  ASSERT_EQ(BackUpData(t / "prog", t / "out", ini, {}, &time, &error), PackResult::kDone);
  // Newer data: changed files, a new file inside a data folder, a file outside the data.
  Put(t / "prog\\rsk\\rsk.edb", "v2");
  // The archive does not have this file. Its absence after the restore tells a replaced folder
  // from one that was only unpacked over.
  Put(t / "prog\\rsk\\newer.edb", "newer");
  Put(t / "prog\\rgk.ini", "v2-ini");
  Put(t / "prog\\jgk\\keep.edb", "not in a backup");
  ASSERT_TRUE(
      RestoreArchive(t / "prog", t / "out\\main.kv", ArchiveKind::kManualBackup, {}, &error))
      << error;
  std::string s;
  ASSERT_TRUE(ReadWholeFile(t / "prog\\rsk\\rsk.edb", &s, nullptr));
  EXPECT_EQ(s, "v1-rsk");
  EXPECT_FALSE(PathExists(t / "prog\\rsk\\newer.edb"));  // the folder was replaced whole
  ASSERT_TRUE(ReadWholeFile(t / "prog\\rgk.ini", &s, nullptr));
  EXPECT_EQ(s, "v1-ini");
  EXPECT_TRUE(IsRegularFile(t / "prog\\jgk\\keep.edb"));
  EXPECT_TRUE(IsRegularFile(t / "prog\\kelvra.exe"));
  EXPECT_TRUE(IsRegularFile(t / "out\\main.kv"));  // the archive keeps its name
  // No staging or swap folder is left.
  EXPECT_TRUE(FindFiles(t / "prog\\lsbf*", FindWhat::kFolders).empty());
}

TEST(Restore, AFailureHalfWayLeavesTheOldData) {
  TestFolder t("restore-kill");
  FillProgramFolder(t / "prog", "v1-");
  MemoryIni ini;
  std::string time, error;
  ASSERT_EQ(BackUpData(t / "prog", t / "out", ini, {}, &time, &error), PackResult::kDone);
  Put(t / "prog\\rsk\\rsk.edb", "v2");
  Put(t / "prog\\khk\\khk.edb", "v2");
  // Taken after the v2 files were written, so it differs from the archive, and a folder swapped in
  // but not put back would show up.
  const auto before = Snapshot(t / "prog");
  // One run for each step at which the swap is stopped. Every run has to leave the folder as it
  // was, so all of them start from the same state and can share one snapshot.
  for (const char* step : {"in:dzk", "in:cwk", "in:rgk", "in:rgk.ini", "commit"}) {
    ArchiveHooks hooks;
    // False at the named step makes the restore fail there; the other steps are let through.
    hooks.onSwapStep = [&](const std::string& s) { return s != step; };
    EXPECT_FALSE(
        RestoreArchive(t / "prog", t / "out\\main.kv", ArchiveKind::kManualBackup, hooks, &error))
        << step;
    EXPECT_EQ(Snapshot(t / "prog"), before) << step;
  }
}

// Hand-built archives with the entries a backup must never hold.
std::string ArchiveOf(const std::map<std::string, std::string>& files) {
  TestFolder t("archive-of");
  // Made even when there are no files, so that the empty archive has a folder to pack.
  EXPECT_TRUE(MakeFolderPath(t / "src"));
  for (const auto& [name, bytes] : files) Put(JoinPath(t / "src", name), bytes);
  std::string bytes;
  EXPECT_TRUE(PackFolder(t / "src", t / "a.kv", {}, nullptr));
  EXPECT_TRUE(ReadWholeFile(t / "a.kv", &bytes, nullptr));
  return bytes;
}

TEST(Restore, RefusesArchivesWithEntriesOutsideTheDataFolders) {
  TestFolder t("restore-hostile");
  FillProgramFolder(t / "prog", "v1-");
  const auto before = Snapshot(t / "prog");
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    ArchiveKind kind;
  };
  // What is refused depends on the kind: dzk belongs in a manual backup but not in a transfer, and
  // rgk.ini is accepted in neither an automatic backup nor a transfer.
  const std::vector<Case> cases = {
      {"program file at the top",
       {{"rsk\\a.edb", "x"}, {"kelvra.exe", "MZ"}},
       ArchiveKind::kManualBackup},
      {"program file inside a data folder", {{"rsk\\a.dll", "MZ"}}, ArchiveKind::kManualBackup},
      {"unknown folder",
       {{"rsk\\a.edb", "x"}, {"skin\\bk\\1.jpg", "x"}},
       ArchiveKind::kManualBackup},
      {"ini in an automatic backup", {{"rgk.ini", "x"}}, ArchiveKind::kAutoBackup},
      {"dzk in a transfer", {{"dzk\\a.edb", "x"}}, ArchiveKind::kTransfer},
      {"rgk.ini in a transfer", {{"rgk\\pswd.edb", "x"}, {"rgk.ini", "x"}}, ArchiveKind::kTransfer},
      {"a file named like a folder", {{"rsk", "x"}}, ArchiveKind::kManualBackup},
      {"empty archive", {}, ArchiveKind::kManualBackup},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", ArchiveOf(c.files), nullptr));
    std::string error;
    EXPECT_FALSE(RestoreArchive(t / "prog", t / "a.kv", c.kind, {}, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Compared after each case, so an archive that was refused only after something had changed is
    // reported by its description.
    EXPECT_EQ(Snapshot(t / "prog"), before) << c.what;
  }
  // The reason names the check and the entry.
  const std::pair<std::map<std::string, std::string>, std::string> reasons[] = {
      {{{"rsk\\a.edb", "x"}, {"evil.exe", "MZ"}}, "压缩文件含有程序文件：evil.exe"},
      {{{"rsk\\a.edb", "x"}, {"skin\\1.jpg", "x"}}, "压缩文件含有数据目录以外的项目：skin/"},
  };
  for (const auto& [files, want] : reasons) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", ArchiveOf(files), nullptr));
    std::string error;
    EXPECT_FALSE(RestoreArchive(t / "prog", t / "a.kv", ArchiveKind::kManualBackup, {}, &error));
    // rfind with position 0 can only match at the start, so this is a prefix test and the text may
    // go on after it. Both sides take the same conversion, and the converted text is what a
    // failure prints.
    EXPECT_EQ(GbkToUtf8(error).rfind(GbkToUtf8(want), 0), 0u) << GbkToUtf8(error);
  }
  // Damaged archives: cut short, not a zip at all, empty, and one whose data no longer matches
  // its CRC; and a missing archive.
  std::string good = ArchiveOf({{"rsk\\a.edb", std::string(5000, 'a')}});
  std::string flipped = ArchiveOf({{"rsk\\hmc.edb", "roster data"}});
  // find has to hit, so the text must stand uncompressed in the archive. The changed byte leaves
  // the directory intact: the archive passes the listing and fails only while unpacking, as the
  // expected reason shows.
  flipped[flipped.find("roster data")] = 'R';
  struct Damaged {
    std::string bytes;
    const char* reason;
  };
  const Damaged damaged[] = {{good.substr(0, good.size() / 2), "压缩文件无法读取："},
                             {"not a zip", "压缩文件无法读取：不是有效的压缩文件"},
                             {"", "压缩文件无法读取："},
                             {flipped, "解压失败：压缩文件已损坏（校验值不符）：rsk/hmc.edb"}};
  for (const Damaged& d : damaged) {
    ASSERT_TRUE(WriteWholeFile(t / "a.kv", d.bytes, nullptr));
    std::string error;
    EXPECT_FALSE(RestoreArchive(t / "prog", t / "a.kv", ArchiveKind::kManualBackup, {}, &error));
    EXPECT_EQ(GbkToUtf8(error).rfind(GbkToUtf8(d.reason), 0), 0u) << GbkToUtf8(error);
    EXPECT_EQ(Snapshot(t / "prog"), before);
  }
  std::string error;
  EXPECT_FALSE(RestoreArchive(t / "prog", t / "none.kv", ArchiveKind::kManualBackup, {}, &error));
  EXPECT_EQ(error, "备份数据不存在");
}

// An archive that lacks some data folders (an earlier version's, or one changed by hand): those
// folders stay as they are and are named beside the success; an archive this program wrote
// lacks nothing, not even without the settings file.
TEST(Restore, TheFoldersAnArchiveLacksStayAsTheyAreAndAreNamed) {
  TestFolder t("restore-gaps");
  FillProgramFolder(t / "prog", "a-");
  ASSERT_TRUE(DeleteFileAt(t / "prog\\rgk.ini"));
  MemoryIni ini;
  std::string time, error;
  // This archive and the export below are packed while all folders are there and serve as the
  // cases with nothing missing. rgk.ini was deleted first, to show that its absence is not
  // reported as a gap.
  ASSERT_EQ(BackUpData(t / "prog", t / "full", ini, {}, &time, &error), PackResult::kDone) << error;
  ASSERT_EQ(ExportData(t / "prog", t / "exp", {}, &error), PackResult::kDone) << error;
  // The same data packed without some of the folders.
  for (const char* gone : {"khk", "rgk", "spk"})
    ASSERT_TRUE(DeleteFolderTree(t / ("prog\\" + std::string(gone))));
  // PackFolder takes whatever stands in the folder, and an archive with a program file would be
  // refused before any gap is looked at.
  ASSERT_TRUE(DeleteFileAt(t / "prog\\kelvra.exe"));
  ASSERT_TRUE(MakeFolderPath(t / "part"));
  // A backup takes no jgk (transferred only).
  ASSERT_TRUE(RenamePath(t / "prog\\jgk", t / "jgk"));
  ASSERT_TRUE(PackFolder(t / "prog", t / "part\\main.kv", {}, &error)) << error;
  // Put back for the second archive, which is read as a transfer and would otherwise lack jgk too.
  ASSERT_TRUE(RenamePath(t / "jgk", t / "prog\\jgk"));
  // An import takes the transferred folders only.
  for (const auto& f : BackupDataFolders()) {
    const auto& moved = TransferFolders();
    // Folders that a transfer also takes are kept; those found only in a backup are deleted before
    // the second packing.
    if (std::find(moved.begin(), moved.end(), f) != moved.end()) continue;
    ASSERT_TRUE(DeleteFolderTree(t / ("prog\\" + f)));
  }
  ASSERT_TRUE(PackFolder(t / "prog", t / "part\\out.kv", {}, &error)) << error;

  // The missing folders are compared in any order, the told text exactly. The same three gaps are
  // named in a different order for a backup than for an import, so each case carries its own text.
  struct Case {
    const char* archive;
    ArchiveKind kind;
    std::vector<std::string> missing;
    const char* told;
  } cases[] = {
      {"full\\main.kv", ArchiveKind::kManualBackup, {}, "恢复成功"},
      {"exp\\out.kv", ArchiveKind::kTransfer, {}, "导入成功"},
      {"part\\main.kv", ArchiveKind::kManualBackup, {"khk", "spk", "rgk"},
       "恢复成功\n备份中没有 spk、khk、rgk，这些文件夹保持原样，没有恢复。"},
      {"part\\out.kv", ArchiveKind::kTransfer, {"khk", "spk", "rgk"},
       "导入成功\n导入的数据中没有 rgk、spk、khk，这些文件夹保持原样，没有导入。"},
      {"none.kv", ArchiveKind::kManualBackup, {}, "恢复失败\n备份数据不存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    // A new target for each case, filled with the tag "b-": afterwards "a-" marks restored data
    // and "b-" data that was left in place.
    TestFolder target("restore-gaps-target");
    FillProgramFolder(target.path(), "b-");
    const ArchiveRestore r = RestoreArchiveTold(target.path(), t / c.archive, c.kind);
    std::vector<std::string> missing = r.missing, want = c.missing;
    std::sort(missing.begin(), missing.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(missing, want);
    EXPECT_EQ(GbkToUtf8(ArchiveRestoreText(r, c.kind)), GbkToUtf8(c.told));
    // The none.kv case ends here, as nothing was restored that could be read back.
    if (!r.ok) continue;
    // What the archive lacks stays in the program folder as it is; the rest comes back.
    std::string s;
    for (const char* kept : {"khk\\khk.edb", "spk\\spk.edb", "rgk\\rgk.edb"}) {
      ASSERT_TRUE(ReadWholeFile(target / kept, &s, nullptr)) << kept;
      // PathParent of khk\khk.edb is "khk", so the content must be "a-khk" when the archive was
      // complete and "b-khk" when it lacked the folder.
      EXPECT_EQ(s, (c.missing.empty() ? "a-" : "b-") + PathParent(kept)) << kept;
    }
    // rsk is in each archive that gets this far, so here the content must come from the archive
    // even when other folders are missing.
    ASSERT_TRUE(ReadWholeFile(target / "rsk\\rsk.edb", &s, nullptr));
    EXPECT_EQ(s, "a-rsk");
  }
}

TEST(Transfer, ExportThenImportIntoASecondProgramFolder) {
  TestFolder t("transfer");
  FillProgramFolder(t / "prog", "a-");
  // The second tag shows after the import which files came from the export and which were there
  // before.
  FillProgramFolder(t / "other", "b-");
  std::string error;
  ASSERT_EQ(ExportData(t / "prog", t / "exp", {}, &error), PackResult::kDone) << error;
  EXPECT_FALSE(PathExists(t / "exp\\zc"));
  std::vector<std::string> items;
  ASSERT_TRUE(CheckArchiveEntries(t / "exp\\out.kv", ArchiveKind::kTransfer, &items, &error));
  std::vector<std::string> want = TransferFolders();
  // Sorting both lists takes the order of the entries out of the comparison; equality then means
  // that the export holds the transferred folders and nothing else.
  std::sort(items.begin(), items.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(items, want);
  ASSERT_TRUE(RestoreArchive(t / "other", t / "exp\\out.kv", ArchiveKind::kTransfer, {}, &error))
      << error;
  std::string s;
  // Each transferred folder held "b-" content before the import and must now hold that of the
  // first program folder.
  for (const auto& f : TransferFolders()) {
    ASSERT_TRUE(ReadWholeFile(t / ("other\\" + f + "\\" + f + ".edb"), &s, nullptr));
    EXPECT_EQ(s, "a-" + f);
  }
  // dzk and rgk.ini of the target stay as they were.
  ASSERT_TRUE(ReadWholeFile(t / "other\\dzk\\dzk.edb", &s, nullptr));
  EXPECT_EQ(s, "b-dzk");
  ASSERT_TRUE(ReadWholeFile(t / "other\\rgk.ini", &s, nullptr));
  EXPECT_EQ(s, "b-ini");
}

}  // namespace
}  // namespace kelvra
