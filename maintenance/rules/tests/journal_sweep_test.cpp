// The cleanup operations, restore and import and the demonstration data generation, each killed
// at every write point and then started again (the journal's recovery and the older-form
// recovery, as the next start runs them): the program folder is afterwards wholly as it was
// before or wholly as the operation leaves it, with no staged, set-aside or temporary file or
// folder left. Each write that fails (a locked file, a full disk) leaves the old data and says
// what failed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"
#include "core/files/zip.h"
#include "core/text/text_convert.h"
#include "maintenance/rules/archive_restore.h"
#include "maintenance/rules/backup_rules.h"
#include "maintenance/rules/cleanup_rules.h"
#include "maintenance/rules/demo_generation.h"
#include "maintenance/rules/leftover_rules.h"
#include "maintenance/rules/tests/demo_fixture.h"

// A process killed at a write point loses nothing the system has already been handed, so these
// tests need no real flush to disk: this binary's flushes return at once (they still count as
// write points where the file services ask the seam).
#ifndef _WIN32
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
#endif

namespace kelvra {
namespace {

using testing::ChangedPaths;
using testing::DemoProgramFolder;
using testing::Paths;
using testing::Snapshot;
using State = std::map<std::string, std::string>;

// The files whose bytes differ from one run of an operation to the next (a table's password is
// set with a fresh salt): the state compares only that they are there.
std::set<std::string>& Volatile() {
  static std::set<std::string> paths;
  return paths;
}

// Everything in the program folder but the demonstration set, which no operation writes. The
// tree box's scratch file spk\spfl.dat, which every tree fill rewrites, is not data either.
State StateOf(const std::string& prog) {
  State out;
  for (auto& [path, bytes] : Snapshot(prog))
    if (path.rfind("ys\\", 0) != 0 && path != "spk\\spfl.dat")
      out[path] = Volatile().count(path) ? std::string("<varies>") : bytes;
  return out;
}

// The next start: the journal's recovery, then the older forms.
[[maybe_unused]] void NextStart(const std::string& prog) {
  RecoverJournal(prog);
  RecoverOlderCleanupAndRestore(prog);
}

struct SeamGuard {
  // No sweep needs a real flush: what the process handed the system outlives its kill.
  SeamGuard() {
    SetFileFlushesSkippedForTests(true);
    SetFileFlushesSkippedForTests(true);
  }
  ~SeamGuard() {
    Volatile().clear();
    SetFileChangeSeam({});
    SetFileKillCountdown(0);
    SetFileFlushesSkippedForTests(false);
    SetFileFlushesSkippedForTests(false);
  }
};

enum class KillAt { kFileChange, kTableWrite };

// A program folder put back to a kept state before every try (copied without the program's
// flushes, which only make the sweep slow).
struct Reset {
  std::string prog, kept;
  static void Copy(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    const fs::path a = fs::u8path(GbkToUtf8(from)), b = fs::u8path(GbkToUtf8(to));
    std::error_code ec;
    fs::remove_all(b, ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy(a, b, fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  void Keep() { Copy(prog, kept); }
  void Restore() { Copy(kept, prog); }
};

// Learns which files vary between two runs of `op` from `reset`'s kept state.
[[maybe_unused]] void LearnVolatile(Reset& reset, const std::function<bool()>& op) {
  Volatile().clear();
  State runs[2];
  for (State& run : runs) {
    reset.Restore();
    EXPECT_TRUE(op());
    run = StateOf(reset.prog);
  }
  for (const auto& [path, bytes] : runs[0]) {
    auto it = runs[1].find(path);
    if (it != runs[1].end() && it->second != bytes) Volatile().insert(path);
  }
  reset.Restore();
}

#ifndef _WIN32
// Runs `op` in a child process that ends at its n-th write point; true when the child ran to
// its end without reaching that point.
bool RanThrough(KillAt where, int n, const std::function<bool()>& op, std::string* why) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (where == KillAt::kTableWrite) {
      SetFileFlushesSkippedForTests(true);
      SetFileKillCountdown(uint64_t(n));
    } else {
      auto seen = std::make_shared<std::atomic<int>>(0);
      SetFileChangeSeam([seen, n](FileChange, const std::string&) {
        if (++*seen == n) _exit(77);
        return true;
      });
    }
    _exit(op() ? 0 : 5);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0 && code != 77) *why = "the operation failed with " + std::to_string(code);
  return code == 0;
}

// The write points of `op` to kill it at: for the file changes every rename, staged folder made
// and write of the journal's note, and every `stride`-th other change (the copies and removals
// of single files and the folders inside a copied tree, which all look alike); for the table
// writes see below.
std::vector<int> KillPoints(Reset& reset, KillAt where, const std::function<bool()>& op,
                            int stride) {
  std::vector<int> points;
  reset.Restore();
  if (where == KillAt::kTableWrite) {
    // The store's countdown only counts down, so the points are taken up to a bound and the
    // sweep stops once the operation runs through: every point at first, then ever sparser
    // (the table writes of one emptying or generation look alike).
    for (int n = 1; n < 1000000; n += stride + n / 16) points.push_back(n);
    return points;
  }
  int seen = 0, other = 0;
  std::mutex mutex;  // the unpack writes from several threads
  SetFileChangeSeam([&](FileChange change, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    ++seen;
    // The copies and removals of single files (the old content of a committed change, file by
    // file) and the folders of a copied tree all look alike: every `stride`-th of them is enough.
    const bool alike = (change == FileChange::kWrite &&
                        PathFileName(path).find(kJournalNoteName) == std::string::npos) ||
                       change == FileChange::kDelete || change == FileChange::kRemoveFolder ||
                       (change == FileChange::kMakeFolder &&
                        PathFileName(path).rfind("~jn.", 0) != 0) ||
                       // a copied file's temporary renamed over its name ("<name>.~<hex>")
                       (change == FileChange::kRename &&
                        PathFileName(path).find(".~") != std::string::npos);
    if (!alike || other++ % stride == 0) points.push_back(seen);
    return true;
  });
  EXPECT_TRUE(op());
  SetFileChangeSeam({});
  points.push_back(seen + 1);  // runs through
  return points;
}

// Kills `op` at its write points (above); after each kill and the next start the state is
// `before` or `after`. Returns the number of points tried.
int KillSweep(Reset& reset, KillAt where, const State& before, const State& after,
              const std::function<bool()>& op, int stride = 1) {
  int tried = 0;
  bool through = false;
  for (const int n : KillPoints(reset, where, op, stride)) {
    reset.Restore();
    std::string why;
    through = RanThrough(where, n, op, &why);
    ++tried;
    EXPECT_EQ(why, "") << "write point " << n;
    NextStart(reset.prog);
    const State now = StateOf(reset.prog);
    if (now != before && now != after) {
      ADD_FAILURE() << "killed at write point " << n << ": neither old nor new; against the old:\n"
                    << ::testing::PrintToString(ChangedPaths(now, before))
                    << "\nagainst the new:\n"
                    << ::testing::PrintToString(ChangedPaths(now, after));
      return tried;
    }
    if (through) break;
  }
  EXPECT_TRUE(through) << "the operation never ran through";
  std::printf("%d write points tried\n", tried);
  return tried;
}

// Makes the n-th rename (or delete) fail; returns whether the operation reported success.
// Afterwards (and after the next start) the data are old with a reason given, or new with the
// success reported.
int FailSweep(Reset& reset, bool renames, const State& before, const State& after,
              const std::function<bool(std::string* message)>& op) {
  int n = 1;
  // Every step at first, then ever sparser (the deletes of one folder's files look alike).
  for (;; n += 1 + n / 16) {
    reset.Restore();
    int seen = 0;
    bool hit = false;
    std::mutex mutex;
    SetFileChangeSeam([&](FileChange change, const std::string&) {
      std::lock_guard<std::mutex> lock(mutex);
      const bool counted = renames ? change == FileChange::kRename
                                   : change == FileChange::kDelete ||
                                         change == FileChange::kRemoveFolder;
      if (counted && ++seen == n) {
        hit = true;
        return false;
      }
      return true;
    });
    std::string message;
    const bool done = op(&message);
    SetFileChangeSeam({});
    NextStart(reset.prog);
    const State now = StateOf(reset.prog);
    const char* what = renames ? "rename " : "delete ";
    if (done) {
      EXPECT_EQ(ChangedPaths(now, after), Paths()) << "failing " << what << n << " said done";
    } else {
      EXPECT_EQ(ChangedPaths(now, before), Paths()) << "failing " << what << n;
      EXPECT_FALSE(message.empty()) << "failing " << what << n;
    }
    if (::testing::Test::HasFailure() || !hit) break;
  }
  return n;
}

#endif  // _WIN32

class CleanupSweep : public DemoProgramFolder {
 protected:
  void SetUp() override {
    DemoProgramFolder::SetUp();
    ASSERT_TRUE(MakeFolderPath(prog / "rgk"));
    ASSERT_TRUE(WriteWholeFile(prog / "rgk\\pswd.edb", "operators", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "dzk\\live.txt", "live dzk", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "gzk\\2024.3", "month wages", nullptr));
    context.programFolder = prog.path();
    context.keys = keys.module;
    context.generateDemoData = [this](const DemoDataInputs& in) {
      TableDatabase db;
      return db.Open(JoinPath(in.personnelFolder, "hmc.edb"), keys.password) &&
             db.Append({"1", "演示"}) && db.Close();
    };
    reset.prog = prog.path();
    reset.kept = kept.path() + "\\prog";
  }
#ifndef _WIN32
  // Runs the operation once from the kept state to learn what it leaves.
  State After(const std::function<CleanupOutcome()>& op) {
    reset.Restore();
    const CleanupOutcome out = op();
    EXPECT_TRUE(out.done) << GbkToUtf8(out.message);
    const State after = StateOf(prog.path());
    reset.Restore();
    return after;
  }
  void Sweep(const std::function<CleanupOutcome()>& op) {
    SeamGuard guard;
    reset.Keep();
    LearnVolatile(reset, [&] { return op().done; });
    const State before = StateOf(prog.path());
    const State after = After(op);
    ASSERT_NE(before, after);
    auto run = [&] { return op().done; };
    KillSweep(reset, KillAt::kFileChange, before, after, run, 6);
    if (HasFailure()) return;
    KillSweep(reset, KillAt::kTableWrite, before, after, run, 3);
    if (HasFailure()) return;
    for (bool renames : {true, false}) {
      FailSweep(reset, renames, before, after, [&](std::string* message) {
        const CleanupOutcome out = op();
        *message = out.message;
        return out.done;
      });
      if (HasFailure()) return;
    }
  }
#endif
  CleanupContext context;
  testing::TestFolder kept{"kept"};
  Reset reset;
};

// The sweeps fork: they run in the native build only.
#ifndef _WIN32
TEST_F(CleanupSweep, DemoData) {
  Sweep([this] { return LoadDemoData(context); });
}

TEST_F(CleanupSweep, BlankData) {
  Sweep([this] { return InitialiseBlankData(context); });
}

TEST_F(CleanupSweep, RestoreAfterACleanup) {
  ASSERT_TRUE(InitialiseBlankData(context).done);
  Sweep([this] { return RestorePreCleanupState(context); });
}

class RestoreSweep : public CleanupSweep {
 protected:
  void SweepArchive(ArchiveKind kind) {
    SeamGuard guard;
    // An archive of the data as they are, then a changed data set that the archive replaces.
    std::string error;
    if (kind == ArchiveKind::kTransfer) {
      ASSERT_EQ(ExportData(prog.path(), prog / "out", {}, &error), PackResult::kDone) << error;
    } else {
      ASSERT_TRUE(WriteWholeFile(prog / "rgk.ini", "settings", nullptr));
      PackResult result = PackResult::kDone;
      ASSERT_TRUE(
          PackVerifiedArchive(prog.path(), prog / "out", kind, "main.kv", {}, &result, &error))
          << error;
    }
    const std::string archive =
        prog / (kind == ArchiveKind::kTransfer ? "out\\out.kv" : "out\\main.kv");
    ASSERT_TRUE(InitialiseBlankData(context).done);
    ASSERT_TRUE(WriteWholeFile(prog / "rgk.ini", "changed settings", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "rsk\\made_later.txt", "later", nullptr));
    auto op = [&](std::string* message) {
      std::string why;
      const bool ok = RestoreArchive(prog.path(), archive, kind, {}, &why);
      if (message) *message = why;
      return ok;
    };
    reset.Keep();
    LearnVolatile(reset, [&] { return op(nullptr); });
    const State before = StateOf(prog.path());
    reset.Restore();
    ASSERT_TRUE(op(nullptr));
    const State after = StateOf(prog.path());
    ASSERT_FALSE(after.count("rsk\\made_later.txt"));
    KillSweep(reset, KillAt::kFileChange, before, after, [&] { return op(nullptr); }, 4);
    if (HasFailure()) return;
    for (bool renames : {true, false}) {
      FailSweep(reset, renames, before, after, op);
      if (HasFailure()) return;
    }
  }
};

TEST_F(RestoreSweep, Restore) { SweepArchive(ArchiveKind::kManualBackup); }

TEST_F(RestoreSweep, Import) { SweepArchive(ArchiveKind::kTransfer); }

TEST_F(CleanupSweep, DemoGeneration) {
  SeamGuard guard;
  TableDatabase db;
  DemoDataInputs in;
  in.tablePassword = keys.password;
  in.programFolder = prog.path();
  in.supplierFolder = prog / "gyk";
  in.accountingFolder = prog / "hsk";
  in.customerFolder = prog / "khk";
  in.scope = 6;  // the personnel data, as the first run generates them
  auto op = [&](std::string* message) {
    DemoGenerationOptions options;
    options.random = testing::SeededRandom(3);
    options.today = MakeDate(2026, 1, 5);
    std::string why;
    const bool ok = GenerateDemoData(db, in, StandardDemoWords(), options, nullptr, &why);
    if (message) *message = why;
    return ok;
  };
  reset.Keep();
  LearnVolatile(reset, [&] { return op(nullptr); });
  const State before = StateOf(prog.path());
  ASSERT_TRUE(op(nullptr));
  const State after = StateOf(prog.path());
  KillSweep(reset, KillAt::kFileChange, before, after, [&] { return op(nullptr); });
  if (HasFailure()) return;
  KillSweep(reset, KillAt::kTableWrite, before, after, [&] { return op(nullptr); }, 25);
  if (HasFailure()) return;
  FailSweep(reset, true, before, after, op);
}

// A change an earlier process left cut off (a month's save killed while it built its copy) is
// undone before each cleanup operation, restore and import begins, and the operation's message
// says so first.
TEST_F(CleanupSweep, AChangeLeftCutOffIsUndoneBeforeEachOperationAndTold) {
  std::string error;
  ASSERT_EQ(ExportData(prog.path(), prog / "out", {}, &error), PackResult::kDone) << error;
  PackResult packed = PackResult::kDone;
  ASSERT_TRUE(PackVerifiedArchive(prog.path(), prog / "out", ArchiveKind::kManualBackup, "main.kv",
                                  {}, &packed, &error))
      << error;
  ASSERT_TRUE(InitialiseBlankData(context).done);
  auto cleanup = [](const CleanupOutcome& out) { return std::make_pair(out.done, out.message); };
  auto restore = [](const ArchiveRestore& r, ArchiveKind kind) {
    return std::make_pair(r.ok, ArchiveRestoreText(r, kind));
  };
  struct Case {
    const char* name;
    std::function<std::pair<bool, std::string>()> run;
  } cases[] = {
      {"演示数据库", [&] { return cleanup(LoadDemoData(context)); }},
      {"空白数据库", [&] { return cleanup(InitialiseBlankData(context)); }},
      {"清理库恢复", [&] { return cleanup(RestorePreCleanupState(context)); }},
      {"恢复",
       [&] {
         return restore(RestoreArchiveTold(prog.path(), prog / "out\\main.kv",
                                           ArchiveKind::kManualBackup),
                        ArchiveKind::kManualBackup);
       }},
      {"导入",
       [&] {
         return restore(
             RestoreArchiveTold(prog.path(), prog / "out\\out.kv", ArchiveKind::kTransfer),
             ArchiveKind::kTransfer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();
    if (pid == 0) {
      FileJournal journal(prog.path(), "保存工资");
      std::string staged, why;
      if (!journal.Begin(&why) || !journal.Stage("gzk\\2024.3", &staged, &why) ||
          !WriteWholeFile(staged, "half a save", nullptr))
        _exit(5);
      _exit(0);  // killed: the note stays
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(IsRegularFile(prog / kJournalNoteName));
    const auto [done, message] = c.run();
    EXPECT_TRUE(done) << GbkToUtf8(message);
    const std::string told = GbkToUtf8("上次中断的“保存工资”已经撤销，数据保持该操作之前的样子。");
    EXPECT_EQ(GbkToUtf8(message).rfind(told, 0), 0u) << GbkToUtf8(message);
    EXPECT_FALSE(IsRegularFile(prog / kJournalNoteName));
    EXPECT_FALSE(PathExists(prog / "gzk\\~jn.2024.3"));
    // Nothing is told a second time.
    const std::string again = GbkToUtf8(c.run().second);
    EXPECT_EQ(again.find(GbkToUtf8("上次中断")), std::string::npos) << again;
  }
}

#endif  // _WIN32

// The missing sources: a folder qlk lacks, a folder the demonstration set lacks, an archive
// without one of the data folders: the live folder stays as it is, and the message says so.
TEST_F(CleanupSweep, MissingSourcesLeaveTheLiveFolder) {
  ASSERT_TRUE(LoadDemoData(context).done);
  const State khk = Snapshot(prog / "khk");
  ASSERT_FALSE(khk.empty());
  ASSERT_TRUE(DeleteFolderTree(prog / "qlk\\khk"));
  CleanupOutcome out = RestorePreCleanupState(context);
  EXPECT_TRUE(out.done);
  EXPECT_NE(out.message.find("qlk"), std::string::npos) << GbkToUtf8(out.message);
  EXPECT_NE(out.message.find("khk"), std::string::npos) << GbkToUtf8(out.message);
  EXPECT_EQ(Snapshot(prog / "khk"), khk);
  EXPECT_FALSE(PathExists(prog / "qlk\\khk"));

  ASSERT_TRUE(DeleteFolderTree(prog / "ys\\spk"));
  ASSERT_TRUE(WriteWholeFile(prog / "spk\\mine.txt", "mine", nullptr));
  const State spk = Snapshot(prog / "spk");
  out = LoadDemoData(context);
  EXPECT_TRUE(out.done);
  EXPECT_NE(out.message.find("spk"), std::string::npos) << GbkToUtf8(out.message);
  EXPECT_EQ(Snapshot(prog / "spk"), spk);

  // An archive that holds rsk only.
  testing::TestFolder src("src");
  ASSERT_TRUE(MakeFolderPath(src / "rsk"));
  ASSERT_TRUE(WriteWholeFile(src / "rsk\\hmc.edb", "from the archive", nullptr));
  ASSERT_TRUE(PackFolder(src.path(), src / "a.kv", {}, nullptr));
  const State rest = StateOf(prog.path());
  std::string error;
  ASSERT_TRUE(RestoreArchive(prog.path(), src / "a.kv", ArchiveKind::kManualBackup, {}, &error))
      << error;
  State now = StateOf(prog.path()), want = rest;
  for (auto it = want.begin(); it != want.end();)
    it = it->first.rfind("rsk\\", 0) == 0 ? want.erase(it) : std::next(it);
  want["rsk\\"] = "";
  want["rsk\\hmc.edb"] = "from the archive";
  EXPECT_EQ(ChangedPaths(now, want), Paths());
}

// The leftovers of the older cleanup and restore.
TEST(OlderLeftovers, FinishedWhereTheyAreClearAndToldWhereNot) {
  testing::TestFolder t("older");
  auto put = [&](const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(MakeFolderPath(PathParent(t / rel)));
    ASSERT_TRUE(WriteWholeFile(t / rel, bytes, nullptr));
  };
  // The live rsk deleted, its new content complete in ~rsk: finished.
  put("~rsk\\hmc.edb", "new roster");
  // Both khk and ~khk: left, and told.
  put("khk\\khsz.edb", "old customers");
  put("~khk\\khsz.edb", "new customers");
  // The old restore: a keep folder holding the only copy of a missing cgk, and an unpack cut off
  // before it moved anything in.
  put("lsbf.~0000000000a1\\cgk\\cg.edb", "old cg");
  put("lsbf.~0000000000a1\\cwk\\cw.edb", "old cw");
  put("cwk\\cw.edb", "new cw");
  ASSERT_TRUE(MakeFolderPath(t / "lsbf.~0000000000b2\\lsbf.unpack"));

  bool failed = false;
  const std::vector<std::string> messages = RecoverOlderCleanupAndRestore(t.path(), &failed);
  EXPECT_TRUE(failed);
  std::string all;
  for (const auto& m : messages) all += GbkToUtf8(m) + "\n";
  EXPECT_EQ(FileBytesOrEmpty(t / "rsk\\hmc.edb"), "new roster");
  EXPECT_FALSE(PathExists(t / "~rsk"));
  EXPECT_EQ(FileBytesOrEmpty(t / "khk\\khsz.edb"), "old customers");
  EXPECT_EQ(FileBytesOrEmpty(t / "~khk\\khsz.edb"), "new customers");
  EXPECT_NE(all.find("~khk"), std::string::npos) << all;
  EXPECT_EQ(FileBytesOrEmpty(t / "cgk\\cg.edb"), "old cg");
  EXPECT_EQ(FileBytesOrEmpty(t / "cwk\\cw.edb"), "new cw");
  EXPECT_EQ(FileBytesOrEmpty(t / "lsbf.~0000000000a1\\cwk\\cw.edb"), "old cw");
  EXPECT_NE(all.find("lsbf.~0000000000a1"), std::string::npos) << all;
  EXPECT_FALSE(PathExists(t / "lsbf.~0000000000b2"));
  EXPECT_FALSE(PathExists(t / "journal.jnl"));

  // ~qlk complete against the live folders and qlk half deleted: ~qlk becomes qlk.
  testing::TestFolder v("older1");
  for (const char* rel : {"gyk\\gysz.edb", "~qlk\\gyk\\gysz.edb"}) {
    ASSERT_TRUE(MakeFolderPath(PathParent(v / rel)));
    ASSERT_TRUE(WriteWholeFile(v / rel, "suppliers", nullptr));
  }
  ASSERT_TRUE(MakeFolderPath(v / "qlk\\gyk"));
  ASSERT_TRUE(WriteWholeFile(v / "qlk\\gyk\\half.edb", "half", nullptr));
  EXPECT_EQ(RecoverOlderCleanupAndRestore(v.path(), &failed).size(), 1u);
  EXPECT_FALSE(failed);
  EXPECT_EQ(FileBytesOrEmpty(v / "qlk\\gyk\\gysz.edb"), "suppliers");
  EXPECT_FALSE(PathExists(v / "qlk\\gyk\\half.edb"));
  EXPECT_FALSE(PathExists(v / "~qlk"));
  EXPECT_EQ(Snapshot(v.path()).size(), 5u);  // gyk, qlk, qlk\\gyk and the two files

  // An incomplete ~qlk (the copy was cut off): qlk was not touched yet, ~qlk goes.
  testing::TestFolder u("older2");
  ASSERT_TRUE(MakeFolderPath(u / "gyk") && MakeFolderPath(u / "~qlk\\gyk") &&
              MakeFolderPath(u / "qlk\\gyk"));
  ASSERT_TRUE(WriteWholeFile(u / "gyk\\gysz.edb", "suppliers", nullptr));
  ASSERT_TRUE(WriteWholeFile(u / "qlk\\gyk\\gysz.edb", "saved", nullptr));
  EXPECT_TRUE(RecoverOlderCleanupAndRestore(u.path(), &failed).empty());
  EXPECT_FALSE(failed);
  EXPECT_EQ(FileBytesOrEmpty(u / "qlk\\gyk\\gysz.edb"), "saved");
  EXPECT_FALSE(PathExists(u / "~qlk"));
}

}  // namespace
}  // namespace kelvra
