#include "personnel/rules/table_swap.h"

#include <map>

#include "core/files/files.h"
#include "core/table/table_db.h"
#include "core/table/table_io.h"
#include "core/text/ini.h"
#include "core/text/text.h"

namespace kelvra::personnel {

namespace {

constexpr char kNoteName[] = "rsk.swap";
constexpr char kStagedSuffix[] = ".next";
constexpr char kIniName[] = "dycc.ini";

std::string In(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// The files a swap may stage: the personnel tables and their memos.
const char* const kStageable[] = {"hmc.edb",  "hmc.edt",  "rsbm.edb",
                                  "rsbm.edt", "rssz.edb", "rssz.edt"};

bool CopyTableFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (!TableReadWholeFile(from, &bytes)) return false;
  return TableWriteFileAtomic(to, bytes);
}

bool Clean(std::string_view text) {
  for (char c : text)
    if (c == '\t' || c == '\r' || c == '\n') return false;
  return true;
}

void DropStaged(const std::string& hrFolder) {
  for (const char* name : kStageable) TableRemoveFile(In(hrFolder, name) + kStagedSuffix);
}

}  // namespace

bool FinishTableSwap(const std::string& hrFolder) {
  const std::string notePath = In(hrFolder, kNoteName);
  if (!TableFileExists(notePath)) {
    DropStaged(hrFolder);
    return true;
  }
  std::string note;
  if (!TableReadWholeFile(notePath, &note)) return false;
  std::map<std::string, std::vector<IniChange>> inis;
  std::vector<std::string> moved;
  auto stageable = [](const std::string& name) {
    for (const char* known : kStageable)
      if (name == known) return true;
    return false;
  };
  for (const std::string& line : SplitLines(note)) {
    std::vector<std::string> part = SplitText(line, "\t");
    // Only the folder's own tables and its layout ini: a damaged note moves nothing else.
    if (part.size() == 2 && part[0] == "T" && stageable(part[1])) {
      const std::string target = In(hrFolder, part[1]);
      // Nothing has opened the table since the note was written: no log of it can be pending.
      TableRemoveFile(target + ".wal");
      if (TableFileExists(target + kStagedSuffix) &&
          !TableRenameReplace(target + kStagedSuffix, target))
        return false;
      moved.push_back(target);
    } else if (part.size() >= 4 && part[0] == "I" && part[1] == kIniName) {
      inis[part[1]].push_back({part[2], part[3], part.size() > 4 ? part[4] : std::string()});
    }
  }
  if (!moved.empty()) TableSyncFolderOf(moved.front());
  for (const auto& [name, changes] : inis) {
    const std::string path = In(hrFolder, name);
    std::string content;
    if (TableFileExists(path) && !TableReadWholeFile(path, &content)) return false;
    for (const IniChange& c : changes)
      if (!IniUpdate(&content, c.section, c.key, c.value)) return false;
    if (!TableWriteFileAtomic(path, content)) return false;
  }
  return TableRemoveFile(notePath);
}

bool SwapTables(const std::string& hrFolder, const std::vector<TableMove>& moves,
                const std::string& iniName, const std::vector<IniChange>& changes,
                bool* committed) {
  if (committed) *committed = false;
  if (!FinishTableSwap(hrFolder)) return false;
  std::string note;
  for (const TableMove& m : moves) {
    const std::string target = In(hrFolder, m.targetName);
    const std::string targetMemo = MemoPathOf(target);
    if (!CopyTableFile(m.built, target + kStagedSuffix) ||
        !CopyTableFile(MemoPathOf(m.built), targetMemo + kStagedSuffix)) {
      DropStaged(hrFolder);
      return false;
    }
    note += "T\t" + PathFileName(targetMemo) + "\r\n";
    note += "T\t" + m.targetName + "\r\n";
  }
  for (const IniChange& c : changes) {
    std::string scratch;
    if (!Clean(c.section) || !Clean(c.key) || !Clean(c.value) ||
        !IniUpdate(&scratch, c.section, c.key, c.value)) {
      DropStaged(hrFolder);
      return false;
    }
    note += "I\t" + iniName + "\t" + c.section + "\t" + c.key + "\t" + c.value + "\r\n";
  }
  if (!TableWriteFileAtomic(In(hrFolder, kNoteName), note)) {
    DropStaged(hrFolder);
    return false;
  }
  if (committed) *committed = true;
  return FinishTableSwap(hrFolder);
}

}  // namespace kelvra::personnel
