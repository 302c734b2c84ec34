#include "core/table/table_open.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/table_crypto.h"
#include "core/table/table_format.h"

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

// Deciphers the stored password for this once, derives the table key from it and keeps it
// under the alias.
bool DeriveAndKeep(const std::string& alias, std::string_view stored, std::string_view keyText,
                   const uint8_t* salt, uint32_t iterations, TableKeyMaterial* key,
                   std::string* why, bool* unwrapFailed) {
  std::string password;
  if (!DecryptBytes(stored, keyText, &password, why)) {
    Wipe(password);
    *unwrapFailed = true;
    return false;
  }
  const bool ok = DeriveTableKey(password, salt, iterations, key);
  Wipe(password);
  if (ok) KeepTableKeyByAlias(alias, salt, iterations, *key);
  return ok;
}

// The aliases whose keys a worker is deriving; a key is kept whole or not at all, so an open
// that finds its alias here waits until the worker is done and then finds the key kept.
std::mutex preparingLock;
std::condition_variable preparingDone;
std::vector<std::string>* preparing = new std::vector<std::string>();  // never freed

void WaitForPreparedKey(const std::string& alias) {
  std::unique_lock<std::mutex> hold(preparingLock);
  preparingDone.wait(hold, [&] {
    return std::find(preparing->begin(), preparing->end(), alias) == preparing->end();
  });
}
}  // namespace

bool ReadTableKeySalt(const std::string& path, uint8_t salt[kTableSaltSize], uint32_t* iterations) {
  FileHandle file;
  if (!file.Open(path, FileHandle::Mode::kReadOnly)) return false;
  const int64_t size = file.Size();
  std::string fixed(kTableFixedHeader, '\0');
  uint32_t headerSize = 0;
  std::string why;
  if (size < static_cast<int64_t>(fixed.size()) || !file.ReadAt(0, fixed.data(), fixed.size()) ||
      !PeekTableHeaderSize(fixed, &headerSize, &why) || size < headerSize)
    return false;
  std::string whole(headerSize, '\0');
  TableHeader header;
  if (!file.ReadAt(0, whole.data(), whole.size()) || !ParseTableHeader(whole, &header, &why) ||
      !header.Enciphered() || header.kdfIterations == 0)
    return false;
  std::memcpy(salt, header.salt, kTableSaltSize);
  *iterations = header.kdfIterations;
  return true;
}

bool PrepareDataTableKey(const std::string& path, std::string_view stored_password,
                         std::string_view key_text) {
  uint8_t salt[kTableSaltSize];
  uint32_t iterations = 0;
  if (stored_password.empty() || !ReadTableKeySalt(path, salt, &iterations)) return false;
  std::string alias = KeyAlias(stored_password, key_text);
  TableKeyMaterial kept{};
  if (FindTableKeyByAlias(alias, salt, iterations, &kept)) {
    std::memset(&kept, 0, sizeof kept);
    return true;
  }
  {
    std::lock_guard<std::mutex> hold(preparingLock);
    // Being derived already: once is enough.
    if (std::find(preparing->begin(), preparing->end(), alias) != preparing->end()) {
      Wipe(alias);
      return true;
    }
    preparing->push_back(alias);
  }
  std::vector<uint8_t> saltCopy(salt, salt + kTableSaltSize);
  std::thread([alias, stored = std::string(stored_password), keyText = std::string(key_text),
               saltCopy, iterations]() mutable {
    TableKeyMaterial key{};
    std::string why;
    bool unwrapFailed = false;
    DeriveAndKeep(alias, stored, keyText, saltCopy.data(), iterations, &key, &why, &unwrapFailed);
    std::memset(&key, 0, sizeof key);
    Wipe(stored);
    Wipe(keyText);
    {
      std::lock_guard<std::mutex> hold(preparingLock);
      auto it = std::find(preparing->begin(), preparing->end(), alias);
      if (it != preparing->end()) preparing->erase(it);
    }
    Wipe(alias);
    preparingDone.notify_all();
  }).detach();
  return true;
}

void WaitForPreparedTableKeys() {
  std::unique_lock<std::mutex> hold(preparingLock);
  preparingDone.wait(hold, [] { return preparing->empty(); });
}

bool OpenDataTable(TableDatabase& db, const std::string& path, std::string_view stored_password,
                   std::string_view key_text) {
  const std::string alias = KeyAlias(stored_password, key_text);
  std::string why;
  bool asked = false, unwrapFailed = false;
  // A table opened before with this stored password takes its key as kept; otherwise the
  // password is deciphered for this once, the key derived and kept.
  auto findKey = [&](const uint8_t* salt, uint32_t iterations, TableKeyMaterial* key) {
    asked = true;
    // A key being derived ahead for this table is waited for, not derived a second time.
    WaitForPreparedKey(alias);
    if (FindTableKeyByAlias(alias, salt, iterations, key)) return true;
    return DeriveAndKeep(alias, stored_password, key_text, salt, iterations, key, &why,
                         &unwrapFailed);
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
