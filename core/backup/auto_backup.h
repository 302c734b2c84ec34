// The automatic backup of the data folders at start and at exit.
//
// The data folders are copied into the staging folder zdbf\bf, packed into zdbf\main1.kv (start)
// or zdbf\main2.kv (exit) and the staging folder is removed. The archive is written under a
// temporary name and replaces the last one only when it is complete; the backup time is recorded
// only after that, so a failed backup neither destroys the last good archive nor counts as done.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/text/datetime.h"

namespace kelvra {

// One key of an ini file, as the backup reads and writes rgk.ini (enciphered in the program;
// the caller supplies the file and its password).
class IniAccess {
 public:
  virtual ~IniAccess() = default;
  virtual std::string Read(const std::string& section, const std::string& key,
                           const std::string& defaultValue) = 0;
  virtual bool Write(const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

// IniAccess on an enciphered ini file (ReadSecureIni / WriteSecureIni). The ini password is
// deciphered from its stored byte set with the run-time key text at every call and dropped after.
class SecureIniFile : public IniAccess {
 public:
  SecureIniFile(std::string path, std::string keyText, std::string storedIniPassword)
      : path_(std::move(path)),
        keyText_(std::move(keyText)),
        stored_(std::move(storedIniPassword)) {}
  std::string Read(const std::string& section, const std::string& key,
                   const std::string& defaultValue) override;
  bool Write(const std::string& section, const std::string& key, const std::string& value) override;

 private:
  std::string path_, keyText_, stored_;
};

// <program folder>\<base name>.ini, the file of the backup options and times ("rgk" -> rgk.ini).
std::string BackupIniPath(const std::string& programFolder, const std::string& baseName = "rgk");

// The ini sections and keys of the backup options and times.
inline constexpr char kStartBackupSection[] = "是否开机备份";
inline constexpr char kExitBackupSection[] = "是否关机备份";
inline constexpr char kBackupOptionKey[] = "1";
inline constexpr char kBackupTimeSection[] = "自动备份";
inline constexpr char kStartBackupTimeKey[] = "备份时间1";
inline constexpr char kExitBackupTimeKey[] = "备份时间2";
// The day on which the operator was last told of a failed start / exit backup.
inline constexpr char kStartBackupNoticeKey[] = "失败提示1";
inline constexpr char kExitBackupNoticeKey[] = "失败提示2";

// The backed-up data folders of the program folder, in order.
const std::vector<std::string>& BackupDataFolders();

struct BackupHooks {
  // Called before each archive entry is written; false stops the backup (tests inject failures
  // here, the window layer lets pending messages run).
  std::function<bool(const std::string& entryName)> onEntry;
  // The clock; empty means the computer's clock.
  std::function<DateValue()> now;
};

// Type 1 start backup (main1.kv, 备份时间1), type 2 exit backup (main2.kv, 备份时间2); any other
// type only copies into the staging folder and removes it again. True when the archive was
// written and its time recorded.
bool RunBackup(const std::string& programFolder, int type, IniAccess& ini,
               const BackupHooks& hooks = {});

// The start backup is due when 是否开机备份/1 is exactly "0" and 备份时间1 is no date or a
// calendar day before today.
bool IsStartupBackupDue(IniAccess& ini, DateValue today);
// The exit backup is wanted when 是否关机备份/1 is exactly "0".
bool IsExitBackupWanted(IniAccess& ini);

enum class StartupBackupResult { kNotDue, kDone, kFailed };
// At start: makes the folder bfk when missing, then runs the start backup when it is due.
StartupBackupResult RunStartupBackupIfDue(const std::string& programFolder, IniAccess& ini,
                                          const BackupHooks& hooks = {});

// After a failed start (type 1) or exit (type 2) backup: the text that tells the operator so,
// with the day of the last good automatic backup of either kind. Empty when the operator was
// already told of this kind's failure today (a failing start backup runs again at every start);
// otherwise the day is recorded.
std::string TakeBackupFailureNotice(IniAccess& ini, int type, DateValue now);

}  // namespace kelvra
