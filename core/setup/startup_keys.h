// The key work of the program's start that needs no window: the installation's key setting,
// the run-time key table, and the keys that the first reads derive (the operator table's and
// the backup options file's). The program starts it on a thread of its own while its first
// windows are made and takes the result when its main window needs it.
#pragma once
#include <string>
#include <vector>

namespace kelvra {

struct StartupKeys {
  bool settingRead = false;            // the key setting is usable
  std::string settingError;            // why not
  bool tableBuilt = false;             // passwords and runTimeKey hold the key table
  std::vector<std::string> passwords;  // enciphered: [0] the ini password, [1] the table password
  std::string runTimeKey;
};

// Starts the work for the program folder and base name ("rgk"): the key table, then, when it
// is built, the operator table's key (<base name>\pswd.edb, derived ahead and kept) and the
// backup options file's key (<base name>.ini, read once so that its key is kept). Does nothing
// when work was started before and not yet taken.
void StartStartupKeys(const std::string& programFolder, const std::string& baseName);

// The key setting and key table of the program folder: the result of the work started above,
// waited for; worked out here and now when none was started or it was started for another
// folder (the operator table's key is then derived ahead from here). The result is handed over
// once; a later call works it out again.
StartupKeys TakeStartupKeys(const std::string& programFolder, const std::string& baseName);

// Waits for work started above and drops its result (at the program's end).
void EndStartupKeys();

}  // namespace kelvra
