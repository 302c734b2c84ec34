/*
 * Keeps one table database per module in a static array, indexed by the SkinModule value, which
 * must be 0 to 4.
 */
#include "shell/module_database.h"

namespace kelvra {

namespace {
constexpr int kModuleCount = 5;
TableDatabase& Database(int module) {
  static TableDatabase databases[kModuleCount];
  return databases[module];
}
}  // namespace

TableDatabase& ModuleDatabase(SkinModule module) { return Database(static_cast<int>(module)); }

void CloseModuleDatabases() {
  for (int m = 0; m < kModuleCount; ++m) Database(m).CloseAll();
}

}  // namespace kelvra
