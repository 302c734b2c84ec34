// The program's global objects: every skinned window and control object of the windows built
// here, made once by ConstructGlobals before any window exists and destroyed once by the
// end-of-program routine. Each module's objects belong to that module's toolkit instance and are
// made by the module itself, which ConstructGlobals calls.
#pragma once
#include <memory>

namespace kelvra {

struct MainWindowObjects;

struct ProgramObjects {
  std::unique_ptr<MainWindowObjects> main;  // main window module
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

}  // namespace kelvra
