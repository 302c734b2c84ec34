/*
 * Runs the start and exit backups and decides when they are needed. RunStartupBackupIfDue asks
 * IsStartupBackupDue and then calls RunBackup, which stamps the finishing time in the ini; the
 * next due check reads that stamp, so a failed run stays due. State between runs lives in the ini
 * behind IniAccess, with SecureIniFile as its enciphered form. TakeBackupFailureNotice belongs
 * after a failed run and keeps a separate day stamp for each kind of backup.
 */
#include "core/backup/auto_backup.h"

#include "core/crypto/cipher.h"
#include "core/crypto/keys.h"
#include "core/crypto/secure_ini.h"
#include "core/files/files.h"
#include "core/files/zip.h"

namespace kelvra {

std::string SecureIniFile::Read(const std::string& section, const std::string& key,
                                const std::string& defaultValue) {
  std::string password;
  // A password that cannot be deciphered looks to the caller like a missing key. The option reads
  // below pass "1" as default, so in that case no backup is started.
  if (!DecipherPassword(stored_, keyText_, &password)) return defaultValue;
  std::string path = path_;
  std::string value = ReadSecureIni(&path, std::string_view(password), section, key,
                                    std::string_view(defaultValue));
  WipeText(&password);
  return value;
}

bool SecureIniFile::Write(const std::string& section, const std::string& key,
                          const std::string& value) {
  std::string password;
  if (!DecipherPassword(stored_, keyText_, &password)) return false;
  std::string path = path_;
  // The result is held in a local so that the plain password can be wiped before returning.
  bool ok = WriteSecureIni(&path, std::string_view(password), section, key, value);
  WipeText(&password);
  return ok;
}

std::string BackupIniPath(const std::string& programFolder, const std::string& baseName) {
  return JoinPath(programFolder, baseName + ".ini");
}

const std::vector<std::string>& BackupDataFolders() {
  static const std::vector<std::string> folders = {"dzk", "gzk", "rsk", "hsk", "tck", "spk",
                                                   "khk", "gyk", "xsk", "cgk", "cwk"};
  return folders;
}

bool RunBackup(const std::string& programFolder, int type, IniAccess& ini,
               const BackupHooks& hooks) {
  const std::string zdbf = JoinPath(programFolder, "zdbf");
  if (!IsDirectory(zdbf) && !MakeFolder(zdbf)) return false;
  const std::string bf = JoinPath(zdbf, "bf");
  // A staging folder left by an interrupted backup may hold files deleted since: start afresh.
  if (!DeleteFolderTree(bf) || !MakeFolder(bf)) return false;

  bool ok = true;
  for (const auto& folder : BackupDataFolders()) {
    std::string source = JoinPath(programFolder, folder);
    std::string target = JoinPath(bf, folder);
    if (!CopyFolderTree(source, target)) {
      ok = false;
      break;
    }
  }
  // Any failed copy skips this block, so an incomplete staging folder is never packed and the
  // recorded time keeps its old value.
  if (ok && (type == 1 || type == 2)) {
    PackOptions options;
    options.onEntry = hooks.onEntry;
    const std::string archive = JoinPath(zdbf, type == 1 ? "main1.kv" : "main2.kv");
    ok = PackFolder(bf, archive, options);
    if (ok) {
      // The clock is read after packing: a backup begun at 23:58 and packed at 00:03 counts for
      // the new day.
      DateValue now = hooks.now ? hooks.now() : Now();
      ok = ini.Write(kBackupTimeSection, type == 1 ? kStartBackupTimeKey : kExitBackupTimeKey,
                     DateToText(now, true));
    }
  }
  // The deletion stands first so that it also runs after a failure; with the operands swapped, &&
  // would skip it. A failed deletion makes the result false even when the archive and its time are
  // already written.
  ok = DeleteFolderTree(bf) && ok;
  return ok && (type == 1 || type == 2);
}

bool IsStartupBackupDue(IniAccess& ini, DateValue today) {
  if (ini.Read(kStartBackupSection, kBackupOptionKey, "1") != "0") return false;
  DateValue last = kEmptyDate;
  if (!TextToDate(ini.Read(kBackupTimeSection, kStartBackupTimeKey, ""), &last)) return true;
  // Days are compared, not hours: a backup at 23:50 is due again at 00:10, one at 08:00 is not due
  // at 17:00. A recorded day in the future also means not due.
  return CompareDay(last, today) < 0;
}

bool IsExitBackupWanted(IniAccess& ini) {
  return ini.Read(kExitBackupSection, kBackupOptionKey, "1") == "0";
}

StartupBackupResult RunStartupBackupIfDue(const std::string& programFolder, IniAccess& ini,
                                          const BackupHooks& hooks) {
  const std::string bfk = JoinPath(programFolder, "bfk");
  if (!IsDirectory(bfk)) MakeFolder(bfk);
  DateValue now = hooks.now ? hooks.now() : Now();
  if (!IsStartupBackupDue(ini, now)) return StartupBackupResult::kNotDue;
  return RunBackup(programFolder, 1, ini, hooks) ? StartupBackupResult::kDone
                                                 : StartupBackupResult::kFailed;
}

std::string TakeBackupFailureNotice(IniAccess& ini, int type, DateValue now) {
  const char* noticeKey = type == 1 ? kStartBackupNoticeKey : kExitBackupNoticeKey;
  DateValue told = kEmptyDate;
  if (TextToDate(ini.Read(kBackupTimeSection, noticeKey, ""), &told) && CompareDay(told, now) == 0)
    return "";
  // The day is recorded before the text is returned, so the caller must show it: a second call for
  // this type on the same day gives an empty text.
  ini.Write(kBackupTimeSection, noticeKey, DateToText(now, true));

  // The later of the two last good backups.
  std::string lastGood;
  DateValue best = kEmptyDate;
  bool any = false;
  for (const char* key : {kStartBackupTimeKey, kExitBackupTimeKey}) {
    DateValue d = kEmptyDate;
    if (!TextToDate(ini.Read(kBackupTimeSection, key, ""), &d)) continue;
    // Whole values are compared here, not days, so of two backups on one day the later one is
    // named. On a tie the start backup stays, being first in the list.
    if (!any || d > best) {
      best = d;
      any = true;
      // Comparing addresses is enough, since the loop runs over these same two arrays.
      lastGood = std::string(key == kStartBackupTimeKey ? "zdbf\\main1.kv" : "zdbf\\main2.kv");
    }
  }
  std::string text = type == 1 ? "开机自动备份失败，这次的数据没有备份。\n"
                               : "关机自动备份失败，这次的数据没有备份。\n";
  if (any)
    text += "最近一次成功的自动备份：" + DateToText(best, false) + "（" + lastGood + "）";
  else
    text += "还没有成功的自动备份。";
  text += "\n请检查数据文件夹是否可读、磁盘空间是否足够，并及时手工备份数据。";
  return text;
}

}  // namespace kelvra
