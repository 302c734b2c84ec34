// The parts of the table store's file access that need no platform: built on TableFileHandle.
#include "core/table/table_io.h"

namespace kelvra {

bool TableReadWholeFile(const std::string& path, std::string* bytes, uint64_t limit) {
  TableFileHandle f;
  if (!f.Open(path, TableFileHandle::Mode::ReadOnly)) return false;
  int64_t size = f.Size();
  if (size < 0 || static_cast<uint64_t>(size) > limit) return false;
  bytes->assign(static_cast<size_t>(size), '\0');
  return size == 0 || f.ReadAt(0, bytes->data(), bytes->size());
}

}  // namespace kelvra
