#include "core/setup/startup_keys.h"

#include <mutex>
#include <thread>
#include <utility>

#include "core/backup/auto_backup.h"
#include "core/crypto/cipher.h"
#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/table/table_open.h"

namespace kelvra {
namespace {

// The key table, then, when it is built, the operator table's key derived ahead (the login
// reads that table first).
StartupKeys WorkOut(const std::string& programFolder, const std::string& baseName) {
  StartupKeys r;
  KeyMaterial material;
  r.settingRead = LoadKeyMaterial(programFolder, &material, &r.settingError);
  if (!r.settingRead) return r;
  r.tableBuilt = BuildKeyTable(material.source, &r.passwords, material.selector, &r.runTimeKey) &&
                 r.passwords.size() >= 2;
  WipeText(&material.source);
  if (r.tableBuilt)
    PrepareDataTableKey(JoinPath(programFolder, baseName + "\\pswd.edb"), r.passwords[1],
                        r.runTimeKey);
  return r;
}

struct Work {
  // Work never taken or ended (a process that returns early) is still waited for.
  ~Work() {
    if (thread.joinable()) thread.join();
  }
  std::mutex lock;  // guards the fields below
  std::thread thread;
  std::string folder;
  StartupKeys result;
};

Work& TheWork() {
  static Work work;
  return work;
}

// Joins the running work, if any, and hands its folder and result over.
bool JoinWork(std::string* folder, StartupKeys* result) {
  Work& w = TheWork();
  std::lock_guard<std::mutex> hold(w.lock);
  if (!w.thread.joinable()) return false;
  w.thread.join();
  *folder = std::move(w.folder);
  *result = std::move(w.result);
  w.folder.clear();
  w.result = StartupKeys{};
  return true;
}

void Wipe(StartupKeys* keys) {
  for (std::string& p : keys->passwords) WipeText(&p);
  WipeText(&keys->runTimeKey);
}

}  // namespace

void StartStartupKeys(const std::string& programFolder, const std::string& baseName) {
  Work& w = TheWork();
  std::lock_guard<std::mutex> hold(w.lock);
  if (w.thread.joinable()) return;
  w.folder = programFolder;
  w.thread = std::thread([&w, programFolder, baseName] {
    StartupKeys r = WorkOut(programFolder, baseName);
    if (r.tableBuilt) {
      // The start-up backup check reads the options file next: its key is then kept.
      const std::string ini = BackupIniPath(programFolder, baseName);
      if (IsRegularFile(ini)) SecureIniFile(ini, r.runTimeKey, r.passwords[0]).Read("", "", "");
    }
    // Only this thread writes the result until it is joined.
    w.result = std::move(r);
  });
}

StartupKeys TakeStartupKeys(const std::string& programFolder, const std::string& baseName) {
  std::string folder;
  StartupKeys result;
  if (JoinWork(&folder, &result)) {
    if (folder == programFolder) return result;
    Wipe(&result);
  }
  return WorkOut(programFolder, baseName);
}

void EndStartupKeys() {
  std::string folder;
  StartupKeys result;
  if (JoinWork(&folder, &result)) Wipe(&result);
}

}  // namespace kelvra
