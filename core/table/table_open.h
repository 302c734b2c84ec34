// Opening a table with the table password of a module, deciphered at the moment of use from the
// module's stored byte set with its key text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table/table_crypto.h"
#include "core/table/table_db.h"

namespace kelvra {

// Deciphers the stored table password with the key text, opens the table at `path` with it
// (no index files; the table is known by `path`) and makes it current; the plain password is
// wiped before returning. A failed open leaves no current table and says why in db.LastError().
bool OpenDataTable(TableDatabase& db, const std::string& path, std::string_view stored_password,
                   std::string_view key_text);

// The salt and rounds in the header of an enciphered table; false when the file cannot be read,
// is not a table or has no password.
bool ReadTableKeySalt(const std::string& path, uint8_t salt[kTableSaltSize], uint32_t* iterations);
// Starts deriving, on a thread of its own, the key OpenDataTable will want for the table at
// `path` with this stored password, and keeps it for the process; an OpenDataTable of the same
// table meanwhile waits for it instead of deriving it again, and so does a second call for the
// same key. False when there is nothing to derive (no such enciphered table); the table's open
// then works as ever.
bool PrepareDataTableKey(const std::string& path, std::string_view stored_password,
                         std::string_view key_text);
// Waits until every key started by PrepareDataTableKey is kept (or has failed).
void WaitForPreparedTableKeys();

}  // namespace kelvra
