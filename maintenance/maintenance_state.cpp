/*
 * Directs the maintenance code to the system windows' table database.
 */
#include "maintenance/maintenance_state.h"

#include "shell/module_database.h"

namespace kelvra {

TableDatabase& MaintenanceDatabase() { return ModuleDatabase(SkinModule::SystemWindows); }

}  // namespace kelvra
