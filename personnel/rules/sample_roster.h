// A roster of made-up people for tests, benchmarks and screenshots: the default design, with
// names, departments, dates, phone numbers and a CV memo, the same for the same count.
#pragma once
#include <string>

#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

// Writes hmc.edb (replacing it) with `people` persons and rsbm.edb with their departments.
// "" or the reason.
std::string WriteSampleRoster(TableDatabase& db, const RosterFiles& files, int people);

}  // namespace kelvra::personnel
