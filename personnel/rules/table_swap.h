// Replacing tables of the personnel folder as one step, together with the ini keys that describe
// them.
//
// A save builds each new table elsewhere, checks it, and hands it here. Each table and its memo
// are copied beside their targets ("<name>.next"), then a note "rsk.swap" is written that lists
// the moves and the ini keys; from that moment the save counts as done. Finishing moves every
// staged file over its target, writes the keys and removes the note. It runs again, from the
// note, before any table of the folder is next opened, so a crash at any point leaves either
// all the old files and keys or all the new ones, never a table with the memo of another
// generation.
#pragma once
#include <string>
#include <vector>

namespace kelvra {
class TableDatabase;
}

namespace kelvra::personnel {

struct IniChange {
  std::string section, key, value;
};

struct TableMove {
  std::string built;       // a closed, checked table (its memo beside it)
  std::string targetName;  // file name in the personnel folder: "hmc.edb"
};

// Stages the tables, writes the note and finishes. Targets are hmc, rsbm and rssz (.edb) and
// the ini is the folder's dycc.ini; the note of a finished swap is read back only for those. False
// when nothing was committed (the old files and keys stand; no staged file stays) or when finishing
// failed after the commit (then `committed` is set and the next FinishTableSwap completes it).
bool SwapTables(const std::string& hrFolder, const std::vector<TableMove>& moves,
                const std::string& iniName, const std::vector<IniChange>& changes,
                bool* committed = nullptr);

// Completes a committed swap that was interrupted; drops files staged without a note. False when
// a pending swap could not be completed.
bool FinishTableSwap(const std::string& hrFolder);

}  // namespace kelvra::personnel
