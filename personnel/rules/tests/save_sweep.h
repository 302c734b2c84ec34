// Kill and full-disk sweeps of a save of the personnel folder through its rules entry point.
//
// A save is run again and again from the same files: killed at the n-th change of the file
// services or at the n-th write of the table store (in a child process), or with the disk
// refusing every change from the n-th one on. After each run the recovery runs as the next start
// runs it (the journal, then the older form's note), and then every file of the program folder
// must be the old one byte for byte or the save's whole new content, with no staged, set-aside
// or temporary file left.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"
#include "personnel/rules/table_swap.h"
#include "personnel/rules/tests/roster_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#include <sys/wait.h>
#endif

namespace kelvra::personnel::testing {

using FolderBytes = std::map<std::string, std::string>;  // relative path -> bytes

class SaveSweep : public RosterFolder {
 protected:
  // The save under test: "" when it succeeded, else the message the user gets.
  using Save = std::function<std::string(TableDatabase& db)>;
  // Checks that the folder holds the save's whole new content (`where` names the run).
  using ExpectNew = std::function<void(const std::string& where)>;

  void TearDown() override {
    SetFileChangeSeam({});
    SetFileFailCountdown(0);
  }

  FolderBytes Snapshot() {
    FolderBytes out;
    Collect(folder.Path(), "", &out);
    return out;
  }

  // Puts the folder back to `bytes` exactly.
  void Restore(const FolderBytes& bytes) {
    db.CloseAll();
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(folder.Path(), &entries));
    for (const FolderEntry& e : entries) {
      const std::string path = JoinPath(folder.Path(), e.name);
      ASSERT_TRUE(e.isFolder ? DeleteFolderTree(path) : DeleteFileAt(path)) << U8(path);
    }
    ASSERT_TRUE(MakeFolderPath(files.hrFolder));
    ASSERT_TRUE(MakeFolderPath(files.HistoryFolder()));
    for (const auto& [relative, content] : bytes) {
      const std::string path = JoinPath(folder.Path(), relative);
      if (content == kFolderMark) {
        ASSERT_TRUE(MakeFolderPath(path));
        continue;
      }
      ASSERT_TRUE(MakeFolderPath(PathParent(path)));
      ASSERT_TRUE(WriteWholeFile(path, content, nullptr)) << U8(path);
    }
  }

  // What the next start does before anything opens the data.
  void RecoverAsAtStart(const std::string& where) {
    JournalRecovery r = RecoverJournal(folder.Path());
    ASSERT_NE(r.outcome, JournalRecovery::Outcome::kFailed) << where << ": " << U8(r.message);
    ASSERT_TRUE(FinishTableSwap(files.hrFolder)) << where;
  }

  // Names in the folder that only an unfinished write leaves.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> out;
    for (const auto& [relative, content] : Snapshot()) {
      const std::string name = PathFileName(relative);
      auto ends = [&](const char* tail) {
        const std::string t = tail;
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
      };
      if (name.rfind("~jn.", 0) == 0 || name.rfind("~jo.", 0) == 0 ||
          name.find(".tmp") != std::string::npos || ends(".next") || ends(".new") || ends(".swp") ||
          ends(".wal") || name == kJournalNoteName || name == "rsk.swap")
        out.push_back(U8(relative));
    }
    return out;
  }

  // After a run: the old files byte for byte, or the whole new content.
  void ExpectOldOrNew(const FolderBytes& old, const ExpectNew& expectNew, const std::string& where,
                      bool* isNew) {
    EXPECT_EQ(Leftovers(), std::vector<std::string>()) << where;
    *isNew = Snapshot() != old;
    if (*isNew) expectNew(where);
  }

  // Kills the save at every change of the file services, then at every write of the table
  // store (for a save that writes tables), until a run completes; each run is followed by the
  // start's recovery.
  void SweepKills(const Save& save, const ExpectNew& expectNew, bool writesTables = true) {
#ifndef _WIN32
    const FolderBytes old = Snapshot();
    for (bool tableStore : {false, true}) {
      if (tableStore && !writesTables) break;
      const char* seam = tableStore ? "table write " : "file change ";
      int completedAt = 0, sawOld = 0, sawNew = 0;
      for (int n = 1; n < 3000 && !completedAt; ++n) {
        Restore(old);
        if (HasFatalFailure()) return;
        const std::string where = std::string("killed at ") + seam + std::to_string(n);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          SetFileFlushesSkippedForTests(true);
          int seen = 0;
          if (tableStore) {
            SetFileKillCountdown(uint64_t(n));
          } else {
            SetFileChangeSeam([&seen, n](FileChange, const std::string&) {
              if (++seen == n) _exit(77);
              return true;
            });
          }
          TableDatabase child;
          _exit(save(child).empty() ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << where;
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == 77) << where << ": the save failed (" << code << ")";
        if (code == 0) completedAt = n;
        RecoverAsAtStart(where);
        bool isNew = false;
        ExpectOldOrNew(old, expectNew, where, &isNew);
        if (code == 0) {
          EXPECT_TRUE(isNew) << where;
        }
        ++(isNew ? sawNew : sawOld);
        if (HasFailure()) return;
      }
      std::printf("killed at every %s: %d old, %d new, completed at %d\n", seam, sawOld, sawNew,
                  completedAt);
      EXPECT_GT(completedAt, 1) << seam;
      EXPECT_GT(sawOld, 0) << seam;
      EXPECT_GT(sawNew, 0) << seam;
    }
    Restore(old);
#else
    (void)save;
    (void)expectNew;
    (void)writesTables;
#endif
  }

  // Lets the disk refuse every change of the file services, then every write of the table
  // store, from the n-th one on. A refused save must say so and leave the old files; a save that
  // says it succeeded must have put the whole new content in place.
  void SweepFullDisk(const Save& save, const ExpectNew& expectNew, bool writesTables = true) {
    const FolderBytes old = Snapshot();
    for (bool tableStore : {false, true}) {
      if (tableStore && !writesTables) break;
      const char* seam = tableStore ? "table write " : "file change ";
      int failed = 0;
      bool done = false;
      for (int n = 1; n < 3000 && !done; ++n) {
        Restore(old);
        if (HasFatalFailure()) return;
        const std::string where = std::string("disk full from ") + seam + std::to_string(n);
        auto seen = std::make_shared<int>(0);
        if (tableStore) {
          SetFileFailCountdown(uint64_t(n));
        } else {
          SetFileChangeSeam([seen, n](FileChange, const std::string&) { return ++*seen < n; });
        }
        std::string message;
        {
          TableDatabase run;
          message = save(run);
        }
        SetFileChangeSeam({});
        SetFileFailCountdown(0);
        // The start's recovery with the disk back: a change whose undo the full disk stopped
        // is put back now.
        RecoverAsAtStart(where);
        bool isNew = false;
        ExpectOldOrNew(old, expectNew, where, &isNew);
        if (message.empty()) {
          EXPECT_TRUE(isNew) << where;
          done = tableStore || *seen < n;
        } else {
          ++failed;
          EXPECT_FALSE(isNew) << where << ": " << U8(message);
        }
        if (HasFailure()) return;
      }
      std::printf("disk full from every %s: %d refused\n", seam, failed);
      EXPECT_TRUE(done) << seam;
      EXPECT_GT(failed, 1) << seam;
    }
    Restore(old);
  }

 private:
  static constexpr char kFolderMark[] = "<folder>";

  void Collect(const std::string& path, const std::string& prefix, FolderBytes* out) {
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(path, &entries));
    for (const FolderEntry& e : entries) {
      const std::string relative = prefix.empty() ? e.name : prefix + "\\" + e.name;
      const std::string full = JoinPath(path, e.name);
      if (e.isFolder) {
        (*out)[relative] = kFolderMark;
        Collect(full, relative, out);
      } else {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(full, &bytes, nullptr)) << U8(full);
        (*out)[relative] = bytes;
      }
    }
  }
};

}  // namespace kelvra::personnel::testing
