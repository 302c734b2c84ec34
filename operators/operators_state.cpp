/*
 * Looks up the system windows' table database anew on each call.
 */
#include "operators/operators_state.h"

#include "shell/module_database.h"

namespace kelvra {

TableDatabase& OperatorsDatabase() { return ModuleDatabase(SkinModule::SystemWindows); }

}  // namespace kelvra
