#include "core/table/table_open.h"

#include <algorithm>

#include "core/crypto/cipher.h"
#include "core/table/table_crypto.h"

namespace kelvra {

namespace {
void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// The stored password and its key text, each with its length: the name its table keys are
// kept under for the process.
std::string KeyAlias(std::string_view stored, std::string_view keyText) {
  std::string alias = std::to_string(stored.size()) + ":";
  alias.append(stored);
  alias += std::to_string(keyText.size()) + ":";
  alias.append(keyText);
  return alias;
}
}  // namespace

bool OpenDataTable(TableDatabase& db, const std::string& path, std::string_view stored_password,
                   std::string_view key_text) {
  const std::string alias = KeyAlias(stored_password, key_text);
  std::string why;
  bool asked = false, unwrapFailed = false;
  // A table opened before with this stored password takes its key as kept; otherwise the
  // password is deciphered for this once, the key derived and kept.
  auto findKey = [&](const uint8_t* salt, uint32_t iterations, TableKeyMaterial* key) {
    asked = true;
    if (FindTableKeyByAlias(alias, salt, iterations, key)) return true;
    std::string password;
    if (!DecryptBytes(stored_password, key_text, &password, &why)) {
      Wipe(password);
      unwrapFailed = true;
      return false;
    }
    const bool ok = DeriveTableKey(password, salt, iterations, key);
    Wipe(password);
    if (ok) KeepTableKeyByAlias(alias, salt, iterations, *key);
    return ok;
  };
  const bool wasOpen = db.IsOpen(path);
  bool ok = db.OpenWithKey(path, findKey);
  if (ok && !asked) {
    // A table without a password, or one open already: the stored password must still be one
    // that deciphers.
    std::string password;
    unwrapFailed = !DecryptBytes(stored_password, key_text, &password, &why);
    Wipe(password);
    if (unwrapFailed && !wasOpen) db.Close();
  }
  if (unwrapFailed) {
    // Leave no current table, as any failed open does.
    db.ClearCurrent("表密码无法解出，不能打开表：" + path + "（" + why + "）");
    return false;
  }
  return ok;
}

}  // namespace kelvra
