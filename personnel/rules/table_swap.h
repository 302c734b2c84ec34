// Changes of the personnel folder that span several files, made as one step.
//
// A save that replaces tables, their memos, the layout ini or the card files builds every new
// file beside its target under the journal's staged name (core/files/journal.h), checks it, and
// then commits: all targets change together, and a process cut off on the way leaves a note that
// the start-up recovery undoes (before the commit point) or finishes (after it).
//
//   HrFolderChange change(files, "人事栏目设计");
//   change.Begin(&error);
//   change.StageTable("hmc.edb", &path, &error);      // build the new roster at `path`
//   change.StageIni("dycc.ini", {{...}}, &error);     // the ini with its keys changed
//   change.Commit(&error);                            // false: everything is as it was
//
// The older form of such a change (the note "rsk.swap" with "<name>.next" files beside the
// targets) is only finished once at program start (FinishTableSwap).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/files/journal.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

struct IniChange {
  std::string section, key, value;
};

class HrFolderChange {
 public:
  // `operation` is the name the user is told after a recovery (the window's caption).
  HrFolderChange(const RosterFiles& files, std::string operation);

  // Writes the journal's note. False when the personnel folder does not lie in the program
  // folder, when an earlier change's note still stands, or when the note cannot be written.
  bool Begin(std::string* error);

  // Declares the table `name` ("hmc.edb") of the personnel folder and its memo as replaced and
  // gives the path where the new table is to be built: nothing is there, not even what an
  // earlier run left, so the table is always started afresh. The live table's pending log and
  // rewrite marker (".wal", ".swp") go with the commit.
  bool StageTable(const std::string& name, std::string* path, std::string* error);

  // Writes `bytes` as the new content of the file `name` of the personnel folder and checks it
  // by reading it back.
  bool StageFile(const std::string& name, std::string_view bytes, std::string* error);

  // The ini `name` of the personnel folder with the keys changed: the live file is read whole
  // (a missing one counts as empty), changed and staged whole.
  bool StageIni(const std::string& name, const std::vector<IniChange>& changes, std::string* error);

  // Replaces every target at once. True only when every step and the commit succeeded; false
  // with the reason, everything as it was (or, when even that failed, where the data lie).
  bool Commit(std::string* error);

 private:
  std::string Relative(const std::string& name) const;

  std::string hrFolder_;
  std::string hrRelative_;  // the personnel folder's name in the program folder: "rsk"
  FileJournal journal_;
};

// Finishes a change of the older form (the note "rsk.swap" that earlier versions wrote) and
// drops files it staged without a note. Runs once at program start, after the journal's
// recovery and before anything opens the tables. False when a pending change could not be
// finished.
bool FinishTableSwap(const std::string& hrFolder);

}  // namespace kelvra::personnel
