// The program's global objects: every skinned window and control object of the windows built
// here, made once by ConstructGlobals before any window exists and destroyed once by the
// end-of-program routine. Each module's objects belong to that module's toolkit instance.
#pragma once
#include <memory>

#include "core/table/table_db.h"

namespace kelvra {

struct MainWindowObjects;
struct LoginObjects;
struct UsersObjects;

struct ProgramObjects {
  std::unique_ptr<MainWindowObjects> main;  // main window module
  std::unique_ptr<LoginObjects> login;      // system windows module
  std::unique_ptr<UsersObjects> users;      // system windows module
};

// Makes every object (idempotent) and empties the module variables.
void ConstructGlobals();
// Destroys what ConstructGlobals made, in the order it made it.
void DestroyGlobals();
// The objects; ConstructGlobals must have run.
ProgramObjects& Globals();

// Starts the five modules' toolkit instances in order: main window, personnel, system windows,
// travel expenses, payroll (idempotent).
void InitModuleSkinKits();

// The table database of the shell and the system windows (every routine opens, uses and closes
// its tables; a lock closes whatever is still open).
TableDatabase& ShellDatabase();

}  // namespace kelvra
