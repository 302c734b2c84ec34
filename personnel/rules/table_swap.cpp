/*
 * Carries out changes to several personnel files as one step, in two forms. HrFolderChange turns
 * names in the personnel folder into paths relative to the program folder and hands them to a
 * journal: Begin first, then the Stage calls, then Commit. FinishTableSwap instead replays a note
 * found in the personnel folder, renaming staged tables and applying ini keys. It removes the note
 * only after those steps, so a replay cut short can start over.
 */
#include "personnel/rules/table_swap.h"

#include <map>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/table_db.h"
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

// An ini entry is one line, so a line break in a section, key or value would spill into another
// entry; tabs are refused as well.
bool Clean(std::string_view text) {
  for (char c : text)
    if (c == '\t' || c == '\r' || c == '\n') return false;
  return true;
}

// Removes the staged copies and what a copy cut off by a crash left ("hmc.edt.next.tmp32").
void DropStaged(const std::string& hrFolder) {
  const StoreFileChanges storeChanges;
  for (const char* name : kStageable) {
    const std::string staged = In(hrFolder, name) + kStagedSuffix;
    DeleteFileAt(staged);
    for (const std::string& left : FindFiles(staged + ".tmp*")) DeleteFileAt(In(hrFolder, left));
  }
}

// The journal's folder: the program folder, which holds the personnel folder.
std::string JournalFolderOf(const RosterFiles& files) {
  return files.programFolder.empty() ? PathParent(files.hrFolder) : files.programFolder;
}

}  // namespace

HrFolderChange::HrFolderChange(const RosterFiles& files, std::string operation)
    : hrFolder_(files.hrFolder), journal_(JournalFolderOf(files), std::move(operation)) {
  // hrRelative_ stays empty unless the personnel folder is a direct child of the program folder,
  // and Begin refuses on that empty value.
  if (SameTextIgnoreCase(PathParent(hrFolder_), journal_.ProgramFolder()))
    hrRelative_ = PathFileName(hrFolder_);
}

std::string HrFolderChange::Relative(const std::string& name) const {
  return hrRelative_ + "\\" + name;
}

bool HrFolderChange::Begin(std::string* error) {
  if (hrRelative_.empty()) {
    if (error) *error = "人事文件夹不在程序目录之内：" + hrFolder_;
    return false;
  }
  return journal_.Begin(error);
}

bool HrFolderChange::StageTable(const std::string& name, std::string* path, std::string* error) {
  std::string memo;
  // The chain stops at the first refusal, so error keeps that step's reason. The log and marker
  // belong to the old table and must not be left to be taken for the new one's.
  return journal_.Stage(Relative(name), path, error) &&
         journal_.Stage(Relative(PathFileName(MemoPathOf(name))), &memo, error) &&
         journal_.Remove(Relative(name + ".wal"), error) &&
         journal_.Remove(Relative(name + ".swp"), error);
}

bool HrFolderChange::StageFile(const std::string& name, std::string_view bytes,
                               std::string* error) {
  std::string staged, why, back;
  if (!journal_.Stage(Relative(name), &staged, error)) return false;
  if (!WriteWholeFile(staged, bytes, &why)) {
    if (error) *error = "无法写入" + In(hrFolder_, name) + (why.empty() ? "" : "（" + why + "）");
    return false;
  }
  // Compared while the live file is still untouched, so a bad write costs only the staged copy.
  if (!ReadWholeFile(staged, &back, &why) || back != bytes) {
    if (error) *error = "写入的" + In(hrFolder_, name) + "读出时不符";
    return false;
  }
  return true;
}

bool HrFolderChange::StageIni(const std::string& name, const std::vector<IniChange>& changes,
                              std::string* error) {
  const std::string live = In(hrFolder_, name);
  std::string content, why;
  // A file that exists but cannot be read must stop here: going on from empty text would replace
  // all its settings with just the changed keys.
  if (PathExists(live) && !ReadWholeFile(live, &content, &why)) {
    if (error) *error = "无法读取" + live + (why.empty() ? "" : "（" + why + "）");
    return false;
  }
  for (const IniChange& c : changes) {
    if (!Clean(c.section) || !Clean(c.key) || !Clean(c.value) ||
        !IniUpdate(&content, c.section, c.key, c.value)) {
      if (error) *error = "设置项“" + c.key + "”无法写入" + live;
      return false;
    }
  }
  return StageFile(name, content, error);
}

bool HrFolderChange::Commit(std::string* error) { return journal_.Commit(error); }

bool FinishTableSwap(const std::string& hrFolder) {
  const StoreFileChanges storeChanges;
  const std::string notePath = In(hrFolder, kNoteName);
  // Without a note the staged copies were never decided on, so the live tables stand and the
  // copies go.
  if (!IsRegularFile(notePath)) {
    DropStaged(hrFolder);
    return true;
  }
  std::string note;
  if (!ReadWholeFile(notePath, &note, nullptr)) return false;
  std::map<std::string, std::vector<IniChange>> inis;
  std::vector<std::string> moved;
  auto stageable = [](const std::string& name) {
    for (const char* known : kStageable)
      if (name == known) return true;
    return false;
  };
  for (const std::string& line : SplitLines(note)) {
    // A table line has two parts, "T" and the file name. An ini line has "I", the file name,
    // section, key and value; with only four parts the value counts as empty.
    std::vector<std::string> part = SplitText(line, "\t");
    // Only the folder's own tables and its layout ini: a damaged note moves nothing else.
    if (part.size() == 2 && part[0] == "T" && stageable(part[1])) {
      const std::string target = In(hrFolder, part[1]);
      // Nothing has opened the table since the note was written: no log of it can be pending.
      DeleteFileAt(target + ".wal");
      // A missing staged copy is passed over as already moved, which lets a repeated run get past
      // the tables an earlier one replaced.
      if (IsRegularFile(target + kStagedSuffix) &&
          !ReplaceFileWith(target + kStagedSuffix, target))
        return false;
      moved.push_back(target);
    } else if (part.size() >= 4 && part[0] == "I" && part[1] == kIniName) {
      inis[part[1]].push_back({part[2], part[3], part.size() > 4 ? part[4] : std::string()});
    }
  }
  // One sync covers all the renames, since every target lies directly in hrFolder.
  if (!moved.empty()) SyncFolder(PathParent(moved.front()));
  for (const auto& [name, changes] : inis) {
    const std::string path = In(hrFolder, name);
    std::string content;
    if (IsRegularFile(path) && !ReadWholeFile(path, &content, nullptr)) return false;
    for (const IniChange& c : changes)
      if (!IniUpdate(&content, c.section, c.key, c.value)) return false;
    if (!WriteWholeFile(path, content, nullptr)) return false;
  }
  // The note must outlast the renames and ini writes. Were it deleted earlier, a stop in between
  // would send the next run down the branch without a note, which deletes staged tables still
  // waiting to be moved.
  if (!DeleteFileAt(notePath)) return false;
  DropStaged(hrFolder);
  return true;
}

}  // namespace kelvra::personnel
