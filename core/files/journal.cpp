#include "core/files/journal.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/files/crc32.h"
#include "core/files/files.h"
#include "core/files/files_native.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

constexpr char kMagic[] = "KELVRA-JOURNAL 1";
constexpr char kStatePrepare[] = "prepare";
constexpr char kStateSwap[] = "swap";
constexpr char kStateCommit[] = "commit";

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The parts of a relative path; false when it is not a plain path below the program folder (no
// drive, no root, no "." or "..", no ":" and no control character).
bool RelativeParts(const std::string& relative, std::vector<std::string>* parts) {
  parts->clear();
  std::string part;
  auto close = [&]() {
    if (part.empty() || part == "." || part == "..") return false;
    parts->push_back(part);
    part.clear();
    return true;
  };
  for (size_t i = 0; i < relative.size();) {
    const unsigned char c = static_cast<unsigned char>(relative[i]);
    if (IsGbkLeadByte(c) && i + 1 < relative.size()) {
      part.append(relative, i, 2);
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!close()) return false;
    } else if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|') {
      return false;
    } else {
      part.push_back(static_cast<char>(c));
    }
    ++i;
  }
  return close();
}

bool SamePath(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!SameTextIgnoreCase(a[i], b[i])) return false;
  return true;
}

// True when one path is the other or lies inside it.
bool Overlap(const std::string& a, const std::string& b) {
  std::vector<std::string> pa, pb;
  if (!RelativeParts(a, &pa) || !RelativeParts(b, &pb)) return true;
  return SamePath(pa, pb, std::min(pa.size(), pb.size()));
}

std::string WithPrefix(const std::string& target, const char* prefix) {
  const std::string parent = PathParent(target);
  const std::string name = std::string(prefix) + PathFileName(target);
  return parent.empty() ? name : JoinPath(parent, name);
}

bool Exists(const std::string& path) { return native::LinkKind(path) != 0; }

// Removes a file or a folder with all in it; true when nothing is left at the path.
bool RemoveAll(const std::string& path, int threads = 0) {
  if (native::LinkKind(path) == 2) return DeleteFolderTree(path, threads);
  return DeleteFileAt(path) && !Exists(path);
}

void SyncParentOf(const std::string& path) { SyncFolder(PathParent(path)); }

std::string NoteText(const std::string& operation, const char* state,
                     const std::vector<FileJournal::Step>& steps) {
  std::string text = std::string(kMagic) + "\r\n";
  text += "OP\t" + operation + "\r\n";
  text += std::string("STATE\t") + state + "\r\n";
  for (const auto& s : steps) {
    text += "STEP\t";
    text += s.replace ? "R" : "D";
    text += "\t";
    text += s.oldState < 0 ? "-" : (s.oldState ? "1" : "0");
    text += "\t" + s.relative + "\r\n";
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(text.data(), text.size())));
  return text + "END\t" + crc + "\r\n";
}

struct Note {
  std::string operation;
  std::string state;
  std::vector<FileJournal::Step> steps;
};

bool ParseNote(const std::string& text, Note* note) {
  const size_t end = text.rfind("END\t");
  if (end == std::string::npos || (end > 0 && text[end - 1] != '\n')) return false;
  const std::string body = text.substr(0, end);
  std::string crcText = TrimText(text.substr(end + 4));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(body.data(), body.size())));
  if (crcText != crc) return false;
  std::vector<std::string> lines = SplitAtByteCopy(body, '\n');
  if (lines.empty() || TrimText(lines[0]) != kMagic) return false;
  bool haveOp = false, haveState = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f = SplitAtByteCopy(line, '\t');
    if (f[0] == "OP" && f.size() == 2) {
      note->operation = f[1];
      haveOp = true;
    } else if (f[0] == "STATE" && f.size() == 2) {
      note->state = f[1];
      haveState = true;
    } else if (f[0] == "STEP" && f.size() == 4 && (f[1] == "R" || f[1] == "D") &&
               (f[2] == "-" || f[2] == "0" || f[2] == "1")) {
      std::vector<std::string> parts;
      if (!RelativeParts(f[3], &parts)) return false;
      FileJournal::Step s;
      s.replace = f[1] == "R";
      s.oldState = f[2] == "-" ? -1 : (f[2] == "1" ? 1 : 0);
      s.relative = f[3];
      note->steps.push_back(s);
    } else {
      return false;
    }
  }
  if (!haveOp || !haveState) return false;
  if (note->state != kStatePrepare && note->state != kStateSwap && note->state != kStateCommit)
    return false;
  if (note->state != kStatePrepare)
    for (const auto& s : note->steps)
      if (s.oldState < 0) return false;
  return true;
}

// Where a step's data lies, for a message that cannot put it right.
struct Places {
  std::vector<std::string> old, fresh;
};

// Puts one step back as it was before the swap. False when a rename failed; `places` then
// names what lies where.
bool UndoStep(const std::string& root, const FileJournal::Step& s, Places* places) {
  const std::string target = JoinPath(root, s.relative);
  const std::string staged = JournalStagedPath(target);
  const std::string aside = JournalAsidePath(target);
  if (Exists(aside)) {
    // The old content is aside: what stands at the target is the new content.
    if (Exists(target) && (Exists(staged) || !RenamePath(target, staged))) {
      places->old.push_back(aside);
      places->fresh.push_back(target);
      return false;
    }
    if (!RenamePath(aside, target)) {
      places->old.push_back(aside);
      if (Exists(staged)) places->fresh.push_back(staged);
      return false;
    }
    SyncParentOf(target);
    return true;
  }
  // Nothing aside: either the step was not reached (the target is old) or there was no old
  // content and the new one came in.
  if (s.replace && s.oldState == 0 && Exists(target) && !Exists(staged)) {
    if (!RenamePath(target, staged)) {
      places->fresh.push_back(target);
      return false;
    }
    SyncParentOf(target);
  }
  return true;
}

// Removes a staged content and what its writer left beside it: a process cut off while it
// built the content leaves the temporary, log and marker files of its writes next to it
// ("~jn.hmc.edb.tmp12", "~jn.hmc.edb.wal"). The "~jn." names belong to the journal alone.
// What stands at "~jn.rgk.ini" is another step's content, not a leftover of "~jn.rgk": a name
// that is, or begins with, the longer staged path of another step of the change is left to it.
bool BelongsToLongerStep(const std::string& path, const std::string& staged, const std::string& root,
                         const std::vector<FileJournal::Step>& steps) {
  for (const auto& s : steps) {
    const std::string other = JournalStagedPath(JoinPath(root, s.relative));
    if (other.size() <= staged.size() || path.size() < other.size()) continue;
    if (!SameTextIgnoreCase(path.substr(0, other.size()), other)) continue;
    if (path.size() == other.size() || path[other.size()] == '.') return true;
  }
  return false;
}

bool RemoveStaged(const std::string& staged, const std::string& root,
                  const std::vector<FileJournal::Step>& steps) {
  bool ok = RemoveAll(staged);
  const std::string folder = PathParent(staged);
  for (const std::string& name : FindFiles(staged + ".*", FindWhat::kBoth)) {
    const std::string path = JoinPath(folder, name);
    if (BelongsToLongerStep(path, staged, root, steps)) continue;
    ok = RemoveAll(path) && ok;
  }
  return ok;
}

// Removes every staged content of the steps; false when one stays.
bool DropStaged(const std::string& root, const std::vector<FileJournal::Step>& steps,
                Places* places) {
  bool ok = true;
  for (const auto& s : steps) {
    const std::string staged = JournalStagedPath(JoinPath(root, s.relative));
    if (!RemoveStaged(staged, root, steps)) {
      ok = false;
      if (places) places->fresh.push_back(staged);
    }
  }
  return ok;
}

// Undoes a change whose note says it was not committed. False when something could not be put
// back (the note then stays).
bool UndoSteps(const std::string& root, const std::vector<FileJournal::Step>& steps,
               Places* places) {
  bool ok = true;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    ok = UndoStep(root, *it, places) && ok;
  if (!ok) return false;
  return DropStaged(root, steps, places);
}

// Removes what a committed change set aside. False when something stays.
bool FinishSteps(const std::string& root, const std::vector<FileJournal::Step>& steps,
                 Places* places, int threads = 0) {
  bool ok = true;
  for (const auto& s : steps) {
    const std::string aside = JournalAsidePath(JoinPath(root, s.relative));
    if (!RemoveAll(aside, threads)) {
      ok = false;
      places->old.push_back(aside);
    }
  }
  return DropStaged(root, steps, places) && ok;
}

std::string Joined(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) out += "\r\n    " + p;
  return out;
}

std::string PlacesText(const Places& p) {
  std::string text;
  if (!p.old.empty()) text += "\r\n原有数据在：" + Joined(p.old);
  if (!p.fresh.empty()) text += "\r\n新数据在：" + Joined(p.fresh);
  return text;
}

// The leftovers of the note's own atomic writes ("journal.jnl.tmp<n>").
void RemoveNoteTemporaries(const std::string& root) {
  for (const std::string& name : FindFiles(JoinPath(root, std::string(kJournalNoteName) + ".tmp*")))
    DeleteFileAt(JoinPath(root, name));
}

std::string Quoted(const std::string& operation) { return "“" + operation + "”"; }

// The program folders with a change under way in this process: two changes of one folder never
// run side by side, also before the first of them has written its note.
class FolderClaims {
 public:
  bool Claim(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& f : folders_)
      if (SameTextIgnoreCase(f, folder)) return false;
    folders_.push_back(folder);
    return true;
  }
  void Release(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
      if (SameTextIgnoreCase(*it, folder)) {
        folders_.erase(it);
        return;
      }
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> folders_;
};

FolderClaims& ActiveFolders() {
  static FolderClaims claims;
  return claims;
}

}  // namespace

std::string JournalStagedPath(const std::string& target) { return WithPrefix(target, "~jn."); }
std::string JournalAsidePath(const std::string& target) { return WithPrefix(target, "~jo."); }

FileJournal::FileJournal(std::string programFolder, std::string operation)
    : programFolder_(std::move(programFolder)), operation_(std::move(operation)) {
  // The name is one field of a line of the note.
  for (char& c : operation_)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
}

FileJournal::~FileJournal() {
  // An abandon that cannot remove everything leaves the note for the next recovery.
  if (begun_ && !Abandon(nullptr)) End();
}

std::string FileJournal::FullPath(const std::string& relative) const {
  return JoinPath(programFolder_, relative);
}

bool FileJournal::WriteNote(const char* state, std::string* error) {
  const std::string path = FullPath(kJournalNoteName);
  std::string why;
  if (!WriteWholeFile(path, NoteText(operation_, state, steps_), &why)) {
    SetError(error, "无法写入操作记录 " + path + (why.empty() ? "" : "（" + why + "）"));
    return false;
  }
  return true;
}

bool FileJournal::Begin(std::string* error) {
  if (begun_) {
    SetError(error, "操作已经开始");
    return false;
  }
  const std::string note = FullPath(kJournalNoteName);
  if (Exists(note)) {
    SetError(error, "上次中断的操作尚未恢复（" + note + "），为保护数据，本次操作没有进行");
    return false;
  }
  if (!ActiveFolders().Claim(programFolder_)) {
    SetError(error, "另一个操作正在进行，请稍后再试");
    return false;
  }
  // The note is written with the first staged path: until then there is nothing to undo.
  steps_.clear();
  noteWritten_ = false;
  noteDirty_ = false;
  stagedFlushed_ = false;
  begun_ = true;
  return true;
}

void FileJournal::End() {
  begun_ = false;
  steps_.clear();
  noteWritten_ = noteDirty_ = stagedFlushed_ = false;
  ActiveFolders().Release(programFolder_);
}

bool FileJournal::CheckNewStep(const std::string& relative, std::string* error) const {
  std::vector<std::string> parts;
  if (!begun_) {
    SetError(error, "操作尚未开始");
    return false;
  }
  if (!RelativeParts(relative, &parts)) {
    SetError(error, "路径不在程序目录之内：" + relative);
    return false;
  }
  for (const auto& s : steps_)
    if (Overlap(s.relative, relative)) {
      SetError(error, "同一路径出现两次：" + relative);
      return false;
    }
  if (Exists(JournalAsidePath(FullPath(relative)))) {
    SetError(error, "旧数据的暂存位置已被占用：" + JournalAsidePath(FullPath(relative)));
    return false;
  }
  return true;
}

bool FileJournal::Stage(const std::string& relative, std::string* stagedPath,
                        std::string* error) {
  std::vector<std::string> paths;
  if (!Stage(std::vector<std::string>{relative}, &paths, error)) return false;
  if (stagedPath) *stagedPath = paths.front();
  return true;
}

bool FileJournal::Stage(const std::vector<std::string>& relatives,
                        std::vector<std::string>* stagedPaths, std::string* error) {
  const size_t first = steps_.size();
  for (const std::string& relative : relatives) {
    if (!CheckNewStep(relative, error)) {
      steps_.resize(first);
      return false;
    }
    steps_.push_back({true, Exists(FullPath(relative)) ? 1 : 0, relative});
  }
  if (!WriteNote(kStatePrepare, error)) {
    steps_.resize(first);
    return false;
  }
  noteWritten_ = true;
  noteDirty_ = false;
  if (stagedPaths) stagedPaths->clear();
  for (const std::string& relative : relatives) {
    const std::string staged = JournalStagedPath(FullPath(relative));
    // A staged leftover that no note names belongs to nothing.
    if (!RemoveStaged(staged, programFolder_, steps_)) {
      SetError(error, "无法清除旧的暂存内容：" + staged);
      return false;
    }
    if (stagedPaths) stagedPaths->push_back(staged);
  }
  return true;
}

bool FileJournal::Remove(const std::string& relative, std::string* error) {
  if (!CheckNewStep(relative, error)) return false;
  steps_.push_back({false, Exists(FullPath(relative)) ? 1 : 0, relative});
  noteDirty_ = true;
  return true;
}

bool FileJournal::Abandon(std::string* error) {
  if (!begun_) return true;
  Places places;
  if (!DropStaged(programFolder_, steps_, &places)) {
    SetError(error, "无法清除暂存内容：" + Joined(places.fresh));
    return false;
  }
  if (noteWritten_ && !DeleteFileAt(FullPath(kJournalNoteName))) {
    SetError(error, "无法删除操作记录 " + FullPath(kJournalNoteName));
    return false;
  }
  End();
  return true;
}

bool FileJournal::Commit(std::string* error) {
  if (!begun_) {
    SetError(error, "操作尚未开始");
    return false;
  }
  // Every staged content must be there before anything is swapped.
  for (const auto& s : steps_) {
    if (s.replace && !Exists(JournalStagedPath(FullPath(s.relative)))) {
      SetError(error, "新内容不存在：" + s.relative);
      Abandon(nullptr);
      return false;
    }
  }
  // The new content is on the disk before it is renamed in (a flush the builder did itself is
  // not repeated).
  for (const auto& s : steps_) {
    if (!s.replace || stagedFlushed_) continue;
    if (!FlushTreeToDisk(JournalStagedPath(FullPath(s.relative)))) {
      SetError(error, "无法把新的 " + s.relative + " 写到磁盘");
      Abandon(nullptr);
      return false;
    }
  }
  // The note written with the staged paths already lists the swap; it is written again only
  // when a removal was added since or a target came or went meanwhile.
  std::vector<Step> steps;
  for (Step s : steps_) {
    const int now = Exists(FullPath(s.relative)) ? 1 : 0;
    if (now != s.oldState) noteDirty_ = true;
    s.oldState = now;
    if (!s.replace && s.oldState == 0) continue;  // nothing to remove
    steps.push_back(s);
  }
  steps_ = steps;
  if ((noteDirty_ || !noteWritten_) && !WriteNote(kStatePrepare, error)) {
    Abandon(nullptr);
    return false;
  }
  noteWritten_ = true;

  std::string failed;
  for (const auto& s : steps_) {
    const std::string target = FullPath(s.relative);
    if (s.oldState == 1 && !RenamePath(target, JournalAsidePath(target))) {
      failed = "无法把原有的 " + s.relative + " 移到一旁（文件可能正被其他程序使用）";
      break;
    }
    if (s.replace && !RenamePath(JournalStagedPath(target), target)) {
      failed = "无法换入新的 " + s.relative;
      break;
    }
  }
  if (failed.empty()) {
    // Each folder that holds a swapped target once (most targets share the program folder).
    std::vector<std::string> synced;
    for (const auto& s : steps_) {
      const std::string parent = PathParent(FullPath(s.relative));
      if (std::find(synced.begin(), synced.end(), parent) != synced.end()) continue;
      synced.push_back(parent);
      SyncFolder(parent);
    }
    std::string why;
    if (!WriteNote(kStateCommit, &why)) failed = why;
  }
  if (!failed.empty()) {
    Places places;
    if (!UndoSteps(programFolder_, steps_, &places)) {
      // The note stays: the next recovery tries again, and nothing else writes over the data.
      End();
      SetError(error, failed +
                          (places.old.empty() ? "，原有数据保持不变，但暂存的新数据未能清除。"
                                              : "，原有数据也未能全部放回。") +
                          PlacesText(places) + "\r\n请勿删除这些文件夹，并与管理员联系。");
      return false;
    }
    DeleteFileAt(FullPath(kJournalNoteName));
    End();
    SetError(error, failed + "，原有数据保持不变");
    return false;
  }
  // Committed: what is left to do is only removing the old content; a failure there is
  // finished by the next recovery.
  Places places;
  if (FinishSteps(programFolder_, steps_, &places, threads_))
    DeleteFileAt(FullPath(kJournalNoteName));
  End();
  return true;
}

JournalRecovery RecoverJournal(const std::string& programFolder) {
  JournalRecovery r;
  const std::string notePath = JoinPath(programFolder, kJournalNoteName);
  if (!Exists(notePath)) {
    RemoveNoteTemporaries(programFolder);
    return r;
  }
  std::string text, why;
  Note note;
  if (!ReadWholeFile(notePath, &text, &why) || !ParseNote(text, &note)) {
    r.outcome = JournalRecovery::Outcome::kFailed;
    r.message = "操作记录 " + notePath +
                " 已损坏或无法读取，无法判断上次中断的操作。\r\n数据未作任何改动；"
                "请勿删除该文件，并与管理员联系。";
    return r;
  }
  r.operation = note.operation;
  Places places;
  bool ok;
  if (note.state == kStateCommit) {
    ok = FinishSteps(programFolder, note.steps, &places);
    r.outcome = JournalRecovery::Outcome::kFinished;
  } else {
    ok = UndoSteps(programFolder, note.steps, &places);
    r.outcome = JournalRecovery::Outcome::kUndone;
  }
  if (ok && !DeleteFileAt(notePath)) {
    ok = false;
    places.old.push_back(notePath);
  }
  if (!ok) {
    r.outcome = JournalRecovery::Outcome::kFailed;
    r.message = "上次中断的" + Quoted(note.operation) + "无法" +
                (note.state == kStateCommit ? "完成" : "撤销") + "。" + PlacesText(places) +
                "\r\n这些文件和文件夹未作改动，请勿删除，并与管理员联系。";
    return r;
  }
  RemoveNoteTemporaries(programFolder);
  r.message = r.outcome == JournalRecovery::Outcome::kFinished
                  ? "上次中断的" + Quoted(note.operation) + "已经完成。"
                  : "上次中断的" + Quoted(note.operation) + "已经撤销，数据保持该操作之前的样子。";
  return r;
}

}  // namespace kelvra
