// Opening a table with the table password of a module, deciphered at the moment of use from the
// module's stored byte set with its key text.
#pragma once
#include <string>
#include <string_view>

#include "core/table/table_db.h"

namespace kelvra {

// Deciphers the stored table password with the key text, opens the table at `path` with it
// (no index files; the table is known by `path`) and makes it current; the plain password is
// wiped before returning. A failed open leaves no current table and says why in db.LastError().
bool OpenDataTable(TableDatabase& db, const std::string& path, std::string_view stored_password,
                   std::string_view key_text);

}  // namespace kelvra
