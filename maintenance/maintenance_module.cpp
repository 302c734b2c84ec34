#include "maintenance/maintenance_module.h"

#include <memory>

#include "maintenance/cleanup_window.h"
#include "shell/module_database.h"

namespace kelvra {
namespace {
struct Objects {
  std::unique_ptr<CleanupObjects> cleanup;
};
Objects& Storage() {
  static Objects objects;
  return objects;
}
}  // namespace

void ConstructMaintenanceObjects() {
  Objects& o = Storage();
  if (o.cleanup) return;
  o.cleanup = std::make_unique<CleanupObjects>(ModuleSkinKit(SkinModule::SystemWindows));
}

void DestroyMaintenanceObjects() {
  CloseCleanupWindow();
  Storage().cleanup.reset();
}

CleanupObjects& MaintenanceCleanupObjects() {
  ConstructMaintenanceObjects();
  return *Storage().cleanup;
}

TableDatabase& MaintenanceDatabase() { return ModuleDatabase(SkinModule::SystemWindows); }

}  // namespace kelvra
