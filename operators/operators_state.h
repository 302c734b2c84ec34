// What the operators windows share: the module's table database (the system windows').
#pragma once
#include "core/table/table_db.h"

namespace kelvra {

TableDatabase& OperatorsDatabase();

}  // namespace kelvra
