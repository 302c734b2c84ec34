// Each module's own table database. Every routine opens, uses and closes its tables; a lock or
// a log-out closes whatever is still open in any module.
#pragma once
#include "core/table/table_db.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

TableDatabase& ModuleDatabase(SkinModule module);
// Closes every open table of every module.
void CloseModuleDatabases();

}  // namespace kelvra
