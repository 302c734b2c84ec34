// The personnel module: the roster window "花名册" and the windows it opens (field design,
// departments, optional values, query and query print, birthday reminder, column visibility,
// window scaling). Its skinned objects belong to the personnel toolkit and are made once before
// any window exists; its state (personnel_state.h, personnel/rules/roster_view.h) lives for the
// rest of the program. This file is what the program calls; windows include personnel_state.h.
#pragma once

// Until every window includes personnel_state.h itself.
#include "personnel/personnel_state.h"

namespace kelvra {

// Makes the module's objects (idempotent) and destroys them again.
void ConstructPersonnelObjects();
void DestroyPersonnelObjects();

// The module's entry: loads the roster window non-modally without a parent (or brings the open
// one to the front).
void OpenRosterWindow();

}  // namespace kelvra
