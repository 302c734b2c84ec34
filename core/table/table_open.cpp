#include "core/table/table_open.h"

#include <algorithm>

#include "core/crypto/cipher.h"

namespace kelvra {

namespace {
void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}
}  // namespace

bool OpenDataTable(TableDatabase& db, const std::string& path, std::string_view stored_password,
                   std::string_view key_text) {
  std::string password, why;
  if (!DecryptBytes(stored_password, key_text, &password, &why)) {
    Wipe(password);
    // Leave no current table, as any failed open does.
    db.ClearCurrent("表密码无法解出，不能打开表：" + path + "（" + why + "）");
    return false;
  }
  bool ok = db.Open(path, password);
  Wipe(password);
  return ok;
}

}  // namespace kelvra
