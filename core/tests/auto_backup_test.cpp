#include "core/backup/auto_backup.h"

#include <gtest/gtest.h>

#include <map>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/files/zip.h"
#include "core/setup/demo_data_set.h"
#include "core/setup/first_run.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::Snapshot;
using testing::TestFolder;

class MapIni : public IniAccess {
 public:
  std::string Read(const std::string& s, const std::string& k, const std::string& d) override {
    auto it = values.find(s + "/" + k);
    return it == values.end() ? d : it->second;
  }
  bool Write(const std::string& s, const std::string& k, const std::string& v) override {
    ++writes;
    if (failWrites) return false;
    values[s + "/" + k] = v;
    return true;
  }
  std::map<std::string, std::string> values;
  int writes = 0;
  bool failWrites = false;
};

std::string Read(const std::string& path) {
  std::string s;
  ReadWholeFile(path, &s, nullptr);
  return s;
}

class AutoBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeFolderPath(t / "rsk\\照片"));
    ASSERT_TRUE(WriteWholeFile(t / "rsk\\hmc.edb", "花名册", nullptr));
    ASSERT_TRUE(WriteWholeFile(t / "rsk\\照片\\1.jpg", std::string(3000, '\x7F'), nullptr));
    ASSERT_TRUE(MakeFolderPath(t / "gzk"));
    ASSERT_TRUE(WriteWholeFile(t / "gzk\\gzjl.edb", "wages", nullptr));
    ASSERT_TRUE(MakeFolderPath(t / "hsk"));  // empty
    ASSERT_TRUE(MakeFolderPath(t / "rgk"));  // not backed up
    ASSERT_TRUE(WriteWholeFile(t / "rgk\\pswd.edb", "operators", nullptr));
    ASSERT_TRUE(MakeFolderPath(t / "lsk"));
    ASSERT_TRUE(WriteWholeFile(t / "lsk\\tmp.edb", "scratch", nullptr));
    hooks.now = [this] { return clock; };
  }
  TestFolder t{"backup"};
  MapIni ini;
  DateValue clock = MakeDate(2024, 12, 31, 9, 30, 0);
  BackupHooks hooks;
};

TEST_F(AutoBackup, ArchivesTheElevenFoldersAndRecordsTheTime) {
  ASSERT_TRUE(RunBackup(t.path(), 1, ini, hooks));
  EXPECT_FALSE(PathExists(t / "zdbf\\bf"));
  EXPECT_EQ(ini.values["自动备份/备份时间1"], DateToText(clock, true));
  EXPECT_EQ(ini.values.count("自动备份/备份时间2"), 0u);
  // The archive unpacks over an empty folder to the same bytes as the data folders, every missing
  // data folder as an empty folder, and nothing of rgk or lsk.
  std::string error;
  ASSERT_TRUE(UnpackArchive(t / "zdbf\\main1.kv", t / "restored", {}, &error)) << error;
  auto got = Snapshot(t / "restored");
  std::map<std::string, std::string> want;
  for (const auto& f : BackupDataFolders()) want[f + "\\"] = "";
  for (const auto& [k, v] : Snapshot(t / "rsk")) want["rsk\\" + k] = v;
  for (const auto& [k, v] : Snapshot(t / "gzk")) want["gzk\\" + k] = v;
  EXPECT_EQ(got, want);

  ASSERT_TRUE(RunBackup(t.path(), 2, ini, hooks));
  EXPECT_TRUE(IsRegularFile(t / "zdbf\\main2.kv"));
  EXPECT_EQ(ini.values["自动备份/备份时间2"], DateToText(clock, true));
  // Another type copies and cleans up only.
  std::string before = Read(t / "zdbf\\main1.kv");
  int writes = ini.writes;
  EXPECT_FALSE(RunBackup(t.path(), 3, ini, hooks));
  EXPECT_EQ(ini.writes, writes);
  EXPECT_EQ(Read(t / "zdbf\\main1.kv"), before);
  EXPECT_FALSE(PathExists(t / "zdbf\\bf"));
}

TEST_F(AutoBackup, AFailureDuringZippingKeepsTheLastGoodArchiveAndRecordsNothing) {
  ASSERT_TRUE(RunBackup(t.path(), 1, ini, hooks));
  const std::string good = Read(t / "zdbf\\main1.kv");
  const std::string goodTime = ini.values["自动备份/备份时间1"];
  ASSERT_TRUE(WriteWholeFile(t / "rsk\\hmc.edb", "changed", nullptr));
  clock = MakeDate(2025, 1, 1, 8, 0, 0);
  for (int failAt : {1, 5, 12}) {
    int n = 0;
    BackupHooks failing = hooks;
    failing.onEntry = [&](const std::string&) { return ++n < failAt; };
    EXPECT_FALSE(RunBackup(t.path(), 1, ini, failing)) << failAt;
    EXPECT_EQ(Read(t / "zdbf\\main1.kv"), good) << failAt;
    EXPECT_EQ(ini.values["自动备份/备份时间1"], goodTime) << failAt;
    EXPECT_FALSE(PathExists(t / "zdbf\\bf")) << failAt;
    EXPECT_EQ(FindFiles(t / "zdbf\\*.*").size(), 1u) << failAt;  // no temporary archive left
  }
  // Still due, and the next backup goes through.
  ini.values["是否开机备份/1"] = "0";
  EXPECT_TRUE(IsStartupBackupDue(ini, clock));
  // A time that cannot be recorded is a failed backup too (it will run again).
  ini.failWrites = true;
  EXPECT_FALSE(RunBackup(t.path(), 1, ini, hooks));
  ini.failWrites = false;
  EXPECT_TRUE(RunBackup(t.path(), 1, ini, hooks));
  EXPECT_NE(Read(t / "zdbf\\main1.kv"), good);
}

TEST_F(AutoBackup, StartBackupRunsAtMostOncePerCalendarDay) {
  // Option absent (a new installation): default "1" is off.
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, hooks), StartupBackupResult::kNotDue);
  EXPECT_TRUE(IsDirectory(t / "bfk"));
  EXPECT_FALSE(PathExists(t / "zdbf\\main1.kv"));
  for (const char* off : {"1", "00", " 0", "0 ", ""}) {
    ini.values["是否开机备份/1"] = off;
    EXPECT_FALSE(IsStartupBackupDue(ini, clock)) << off;
  }
  ini.values["是否开机备份/1"] = "0";
  // No time yet, then an unreadable time: due.
  EXPECT_TRUE(IsStartupBackupDue(ini, clock));
  ini.values["自动备份/备份时间1"] = "garbage";
  EXPECT_TRUE(IsStartupBackupDue(ini, clock));
  ini.values.erase("自动备份/备份时间1");

  clock = MakeDate(2024, 12, 31, 23, 59, 0);
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, hooks), StartupBackupResult::kDone);
  EXPECT_TRUE(IsRegularFile(t / "zdbf\\main1.kv"));
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, hooks), StartupBackupResult::kNotDue);  // same day
  clock = MakeDate(2025, 1, 1, 0, 1, 0);  // across the year boundary
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, hooks), StartupBackupResult::kDone);
  clock = MakeDate(2025, 1, 31, 10, 0, 0);
  EXPECT_TRUE(RunBackup(t.path(), 1, ini, hooks));
  EXPECT_TRUE(IsStartupBackupDue(ini, MakeDate(2025, 2, 1)));  // across a month boundary
  // A recorded time after today (clock set back): not until that day has passed.
  EXPECT_FALSE(IsStartupBackupDue(ini, MakeDate(2025, 1, 20)));
  EXPECT_FALSE(IsStartupBackupDue(ini, MakeDate(2025, 1, 31)));
  // A failed start backup reports it.
  BackupHooks failing = hooks;
  failing.onEntry = [](const std::string&) { return false; };
  clock = MakeDate(2025, 2, 2);
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, failing), StartupBackupResult::kFailed);
}

TEST_F(AutoBackup, AFailedBackupIsToldOnceADayWithTheLastGoodDay) {
  auto U = [](const std::string& gbk) { return GbkToUtf8(gbk); };
  // No good backup yet.
  std::string first = TakeBackupFailureNotice(ini, 1, clock);
  EXPECT_NE(U(first).find(U("开机自动备份失败")), std::string::npos) << U(first);
  EXPECT_NE(U(first).find(U("还没有成功的自动备份")), std::string::npos) << U(first);
  // A later start on the same day that fails again says nothing more.
  EXPECT_EQ(TakeBackupFailureNotice(ini, 1, clock + 0.1), "");
  // The exit backup's failure is its own; the later of the good backups is named.
  ini.values["自动备份/备份时间1"] = DateToText(MakeDate(2024, 12, 20, 8, 0, 0), true);
  ini.values["自动备份/备份时间2"] = DateToText(MakeDate(2024, 12, 27, 18, 0, 0), true);
  std::string exitNotice = TakeBackupFailureNotice(ini, 2, clock);
  EXPECT_NE(U(exitNotice).find(U("关机自动备份失败")), std::string::npos);
  EXPECT_NE(U(exitNotice).find(U(DateToText(MakeDate(2024, 12, 27), false))), std::string::npos)
      << U(exitNotice);
  EXPECT_NE(exitNotice.find("main2.kv"), std::string::npos);
  // The next day's failure is told again.
  EXPECT_NE(TakeBackupFailureNotice(ini, 1, clock + 1), "");
  // A backup that fails at a file it cannot copy is a failure to tell.
  ASSERT_TRUE(WriteWholeFile(t / "zdbf", "a file where the folder belongs", nullptr));
  ini.values["是否开机备份/1"] = "0";
  EXPECT_EQ(RunStartupBackupIfDue(t.path(), ini, hooks), StartupBackupResult::kFailed);
}

TEST_F(AutoBackup, ExitOptionAndALeftoverStagingFolder) {
  EXPECT_FALSE(IsExitBackupWanted(ini));
  ini.values["是否关机备份/1"] = "0";
  EXPECT_TRUE(IsExitBackupWanted(ini));
  ini.values["是否关机备份/1"] = "00";
  EXPECT_FALSE(IsExitBackupWanted(ini));
  // A staging folder left by an interrupted backup does not leak into the next archive.
  ASSERT_TRUE(MakeFolderPath(t / "zdbf\\bf\\rsk"));
  ASSERT_TRUE(WriteWholeFile(t / "zdbf\\bf\\rsk\\deleted.edb", "old", nullptr));
  ASSERT_TRUE(RunBackup(t.path(), 2, ini, hooks));
  std::string error;
  ASSERT_TRUE(UnpackArchive(t / "zdbf\\main2.kv", t / "restored", {}, &error)) << error;
  EXPECT_FALSE(PathExists(t / "restored\\rsk\\deleted.edb"));
  EXPECT_TRUE(IsRegularFile(t / "restored\\rsk\\hmc.edb"));
}

TEST(SecureIniFile, KeepsTheBackupTimesEnciphered) {
  TestFolder t("backup-ini");
  KeyMaterial m = DefaultKeyMaterial();
  std::vector<std::string> stored;
  std::string keyText;
  ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &keyText));
  SecureIniFile ini(BackupIniPath(t.path()), keyText, stored.at(0));
  EXPECT_EQ(BackupIniPath(t.path()), t / "rgk.ini");
  EXPECT_EQ(ini.Read("自动备份", "备份时间1", "none"), "none");
  ASSERT_TRUE(ini.Write("是否开机备份", "1", "0"));
  ASSERT_TRUE(RunBackup(t.path(), 1, ini));
  EXPECT_TRUE(IsStartupBackupDue(ini, AddDays(Now(), 1)));
  EXPECT_FALSE(IsStartupBackupDue(ini, Now()));
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(t / "rgk.ini", &raw, nullptr));
  EXPECT_EQ(raw.find("自动备份"), std::string::npos);  // enciphered on disk
  // The wrong key reads nothing.
  SecureIniFile other(t / "rgk.ini", keyText, stored.at(1));
  EXPECT_EQ(other.Read("是否开机备份", "1", "1"), "1");
}

// A new installation, as its first start leaves it, has no rgk.ini: both automatic backups still
// pack every data folder, and the first recorded time makes the file.
TEST(AutoBackupFresh, BothBackupsRunBeforeAnyIniExists) {
  TestFolder t("backup-fresh");
  KeyMaterial m = DefaultKeyMaterial();
  std::vector<std::string> stored;
  ModuleKeys keys;
  ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &keys.keyText));
  keys.storedTablePassword = stored.at(1);
  std::string error;
  ASSERT_TRUE(BuildDemoDataSet(t / "ys", KeyPasswordText(m.source, m.selector, 2),
                               MakeDate(2024, 3, 1), &error))
      << error;
  ASSERT_TRUE(SetUpFirstRun(t.path(), "rgk", keys));
  ASSERT_FALSE(PathExists(t / "rgk.ini"));
  SecureIniFile ini(BackupIniPath(t.path()), keys.keyText, stored.at(0));
  // Off until switched on: a fresh installation backs up only on demand.
  EXPECT_FALSE(IsStartupBackupDue(ini, Now()));
  EXPECT_FALSE(IsExitBackupWanted(ini));
  for (int type : {1, 2}) {
    ASSERT_TRUE(RunBackup(t.path(), type, ini)) << type;
    const std::string archive = t / (type == 1 ? "zdbf\\main1.kv" : "zdbf\\main2.kv");
    std::unique_ptr<ZipSource> source = OpenZipFile(archive, &error);
    ASSERT_TRUE(source) << error;
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ReadZipDirectory(*source, ZipLimits{}, &entries, &error)) << error;
    std::map<std::string, int> top;
    for (const ZipEntry& e : entries) ++top[e.name.substr(0, e.name.find('/'))];
    EXPECT_EQ(top.size(), BackupDataFolders().size()) << type;
    EXPECT_GT(top["rsk"], 1) << type;
  }
  EXPECT_TRUE(IsRegularFile(t / "rgk.ini"));
  EXPECT_NE(ini.Read("自动备份", "备份时间2", ""), "");
}

}  // namespace
}  // namespace kelvra
