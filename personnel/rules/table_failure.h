// The message of a failed step on a personnel table: what failed, then the table store's own
// reason when it gave one ("花名册无法打开：…"). The tables are closed with it, so that the step
// that failed leaves none open behind it.
#pragma once
#include <string>

#include "core/table/table_db.h"

namespace kelvra::personnel {

std::string TableFailure(const std::string& what, TableDatabase& db);

}  // namespace kelvra::personnel
