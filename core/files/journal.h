// One crash-safe change over several files and folders of the program folder.
//
// An operation that replaces more than one file or folder (the roster rebuild, the month's save,
// a cleanup, a restore ...) builds every new file or folder beside the old one under a staged
// name, checks it, and then commits: the note "journal.jnl" in the program folder lists the
// steps with paths relative to the program folder; the old content of each target is renamed
// aside, the new content renamed in, the note marked committed, and only then is the old
// content removed and the note deleted. Nothing is deleted before its replacement is in place.
//
//   FileJournal journal(programFolder, "清理库恢复");
//   if (!journal.Begin(&error)) ...
//   std::string staged;
//   if (!journal.Stage("rsk", &staged, &error)) ...   // build the new rsk at `staged`
//   if (!journal.Remove("gzk\\old.dat", &error)) ...  // goes with the commit
//   if (!journal.Commit(&error)) ...                   // false: everything is as it was
//
// A process that ends before the commit point leaves a note that RecoverJournal undoes (the old
// content put back, the staged content removed); one that ends after it leaves a note that
// RecoverJournal finishes (the old content removed). The program runs RecoverJournal once at
// start, before anything opens the data, and every operation that replaces data folders runs it
// again before it begins.
//
// Staged and set-aside names sit beside their targets: "rsk\~jn.hmc.edb" for the new content of
// "rsk\hmc.edb" (the extension stays, so a table's memo keeps its own name beside it) and
// "rsk\~jo.hmc.edb" for the old content while the change is under way.
#pragma once
#include <string>
#include <vector>

namespace kelvra {

// The note's file name in the program folder.
inline constexpr char kJournalNoteName[] = "journal.jnl";

class FileJournal {
 public:
  // `operation` is the name the user is told after a recovery ("演示数据库").
  FileJournal(std::string programFolder, std::string operation);
  // A change begun and neither committed nor abandoned is abandoned.
  ~FileJournal();
  FileJournal(const FileJournal&) = delete;
  FileJournal& operator=(const FileJournal&) = delete;

  // Starts a new change (its note is written with the first staged path). False when another
  // change's note stands (a recovery that could not finish) or another change of the same
  // program folder is under way in this process.
  bool Begin(std::string* error);

  // Declares that the file or folder `relative` ("rsk\hmc.edb", "rsk") gets new content and
  // gives the full path where that content is to be built; nothing is at that path yet. The note
  // names the step before the path is handed out, so a crash while the content is built leaves
  // nothing behind after the recovery. False for a path outside the program folder, a target
  // named twice or one inside another, or when the note cannot be written.
  bool Stage(const std::string& relative, std::string* stagedPath, std::string* error);
  // The same for several paths with one write of the note.
  bool Stage(const std::vector<std::string>& relatives, std::vector<std::string>* stagedPaths,
             std::string* error);

  // Declares that the file or folder `relative` goes away with the commit (a missing one is
  // left as it is).
  bool Remove(const std::string& relative, std::string* error);

  // Says that the builder of the staged content has pushed all of it to the disk already, so
  // the commit does not flush it again (an unpack that flushed its whole tree).
  void StagedContentFlushed() { stagedFlushed_ = true; }

  // The most threads that remove the old content after the commit (0: as many as help).
  void SetThreads(int threads) { threads_ = threads; }

  // Swaps every staged content in and every removed target out, marks the note committed,
  // removes the old content and the note. True only when every step and the commit succeeded.
  // On a failed step everything is put back as it was and the staged content removed; the error
  // says what failed, and if putting back failed too, where the old and the new data lie (the
  // note then stays, so the next recovery tries again and nothing else writes over them).
  bool Commit(std::string* error);

  // Drops the change: the staged content and the note are removed. False with a reason when
  // that fails (the note then stays for the next recovery).
  bool Abandon(std::string* error = nullptr);

  const std::string& ProgramFolder() const { return programFolder_; }
  // The full path of a path relative to the program folder.
  std::string FullPath(const std::string& relative) const;

  // One step of the change (public for the recovery, which reads them from the note).
  struct Step {
    bool replace = true;  // new content comes in; false: the target goes away
    int oldState = -1;    // 0 no old content, 1 old content (-1 in notes that did not know it)
    std::string relative;
  };

 private:
  bool WriteNote(const char* state, std::string* error);
  bool CheckNewStep(const std::string& relative, std::string* error) const;
  void End();

  std::string programFolder_;
  std::string operation_;
  std::vector<Step> steps_;
  bool begun_ = false;
  bool noteWritten_ = false;
  bool noteDirty_ = false;  // steps added since the note was written
  bool stagedFlushed_ = false;
  int threads_ = 0;
};

struct JournalRecovery {
  enum class Outcome {
    kNothing,   // no note stood
    kUndone,    // a change cut off before its commit was put back as it was
    kFinished,  // a committed change was finished
    kFailed,    // the note is damaged, or putting back or finishing failed: the note stays
  };
  Outcome outcome = Outcome::kNothing;
  std::string operation;  // from the note ("" when it could not be read)
  std::string message;    // what the user is told; empty with kNothing
};

// Finishes or undoes the change a note in the program folder describes, and removes what the
// note's own writing left behind. Runs before anything opens the data.
JournalRecovery RecoverJournal(const std::string& programFolder);

// The staged and set-aside paths of a target path (full or relative).
std::string JournalStagedPath(const std::string& target);
std::string JournalAsidePath(const std::string& target);

}  // namespace kelvra
