// What the cleanup and the restore of earlier versions left behind when they were cut off, put
// right once at program start (after the journal's own recovery).
//
// The earlier cleanup built each new data folder as "~<name>" beside it, deleted the live folder
// and renamed the new one in; the copy for qlk went through "~qlk". The earlier restore unpacked
// into a folder "lsbf.~<hex>" and moved each live folder it replaced into a second one. Where the
// leftovers say what happened (the new folder complete and the live one gone), the change is
// finished; where they do not, nothing is touched and the user is told which folders hold what.
#pragma once
#include <string>
#include <vector>

namespace kelvra {

// The messages for the user (none when nothing was left behind); `failed` is set when data
// may be incomplete and the user has to act.
std::vector<std::string> RecoverOlderCleanupAndRestore(const std::string& programFolder,
                                                       bool* failed = nullptr);

}  // namespace kelvra
