/*
 * Reaches the module's database and login record for the personnel windows and keeps the print
 * options, the hooks and the pointer to the loaded roster in function-local statics.
 */
#include "personnel/personnel_state.h"

#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/shell.h"

namespace kelvra {

namespace {
RosterLink*& OpenRoster() {
  static RosterLink* roster = nullptr;
  return roster;
}
}  // namespace

TableDatabase& PersonnelDatabase() { return ModuleDatabase(SkinModule::Personnel); }

personnel::RosterFiles PersonnelFiles() {
  const LoginState& s = ModuleLoginState(SkinModule::Personnel);
  personnel::RosterFiles files;
  files.programFolder = ProgramFolder();
  // A login record without a folder falls back to rsk under the program folder.
  files.hrFolder = s.HrFolder.empty() ? ProgramPath("rsk") : s.HrFolder;
  files.keys = s.Keys();
  return files;
}

PrintOptions& PersonnelPrintOptions() {
  static PrintOptions options;
  return options;
}

PersonnelHooks& PersonnelWindowHooks() {
  static PersonnelHooks hooks;
  return hooks;
}

RosterLink* OpenRosterLink() { return OpenRoster(); }

void RosterLinkLoaded(RosterLink* roster) { OpenRoster() = roster; }

void RosterLinkEnded(RosterLink* roster) {
  if (OpenRoster() == roster) OpenRoster() = nullptr;
}

}  // namespace kelvra
