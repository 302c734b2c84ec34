/*
 * Runs the cleanup operations (loading demonstration data, blanking the database, restoring the
 * earlier state) on a folder tree on disk and compares file contents before and after. The fixture
 * fills a CleanupContext whose hooks count calls, and tests set failStep to make one named step
 * fail, which reaches the paths where half-done work has to be undone. The state under test is the
 * tree itself: the live data folders, the saved set in qlk and the demonstration set in ys. A
 * restore needs a qlk, so the restore tests run a cleanup first, except the one that checks the
 * refusal.
 */
#include "maintenance/rules/cleanup_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "core/files/files.h"
#include "core/text/text.h"
#include "maintenance/rules/tests/demo_fixture.h"

namespace kelvra {
namespace {

using testing::DemoProgramFolder;
using testing::Snapshot;
using testing::TableRows;

// Every file of the folders the cleanup works on, the operator folder and the top level.
std::map<std::string, std::string> DataOf(const std::string& prog) {
  std::map<std::string, std::string> out;
  for (auto& [path, bytes] : Snapshot(prog)) {
    // For a file at the top find gives npos, so top is the whole name and rgk.ini is kept. With
    // qlk, lsbf and ys left out, a comparison speaks of the live data alone.
    const std::string top = path.substr(0, path.find('\\'));
    if (top == "qlk" || top == "lsbf" || top == "ys") continue;
    out[path] = bytes;
  }
  return out;
}

// The message's first line (a failure adds the reason below it).
std::string FirstLine(const std::string& message) {
  // Without a line break find returns npos and the whole message comes back.
  return message.substr(0, message.find("\r\n"));
}

class Cleanup : public DemoProgramFolder {
 protected:
  void SetUp() override {
    // The base has to run first: it builds ys and copies it over the program folder. What is
    // written after it is in the live data but not in ys.
    DemoProgramFolder::SetUp();
    // The operator folder and a file at the top, which no cleanup may touch; a live dzk file.
    ASSERT_TRUE(MakeFolderPath(prog / "rgk"));
    ASSERT_TRUE(WriteWholeFile(prog / "rgk\\pswd.edb", "operators", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "rgk.ini", "settings", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "dzk\\live.txt", "live dzk", nullptr));
    ASSERT_TRUE(WriteWholeFile(prog / "gzk\\2024.3", "month wages", nullptr));
    // The roster table has no records until now, so a count of 1 in the tests below means this
    // person, the data from before a cleanup.
    AddPerson("本人");
    context.programFolder = prog.path();
    context.keys = keys.module;
    context.closeOpenTables = [this] { ++closed; };
    // Stands in for the real generation. It writes its record before it returns generateResult, so
    // even a run reported as failed leaves a change that the operation must undo.
    context.generateDemoData = [this](const DemoDataInputs& in) {
      ++generated;
      EXPECT_TRUE(in.insideChange);
      AddPerson("演示", in.personnelFolder);
      return generateResult;
    };
  }
  // Returns void because the ASSERT macros need it. A failed ASSERT ends only this helper, and the
  // calling test goes on.
  void AddPerson(const char* name, std::string folder = {}) {
    if (folder.empty()) folder = prog / "rsk";
    TableDatabase db;
    ASSERT_TRUE(db.Open(JoinPath(folder, "hmc.edb"), keys.password));
    ASSERT_TRUE(db.Append({"1", name}));
    db.Close();
  }
  size_t Records(const std::string& rel) { return TableRows(prog / rel, keys.password).size(); }

  CleanupContext context;
  int closed = 0, generated = 0;
  bool generateResult = true;
};

TEST_F(Cleanup, DemoDataKeepsQlkAndRestoreSwapsBothWays) {
  const auto original = DataOf(prog.path());
  // These two are added after the base has copied ys, so they could reach the live folders only
  // through LoadDemoData.
  ASSERT_TRUE(WriteWholeFile(prog / "ys\\toplevel.txt", "demo only", nullptr));
  ASSERT_TRUE(MakeFolderPath(prog / "ys\\rgk"));
  ASSERT_TRUE(WriteWholeFile(prog / "ys\\rgk\\pswd.edb", "demo operators", nullptr));

  CleanupOutcome out = LoadDemoData(context);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "加载完成");
  EXPECT_EQ(generated, 1);
  EXPECT_GE(closed, 1);
  // Only the folders qlk keeps came from ys.
  EXPECT_FALSE(PathExists(prog / "toplevel.txt"));
  EXPECT_EQ(FileBytesOrEmpty(prog / "rgk\\pswd.edb"), "operators");
  // What qlk should hold: the earlier files that lie in subfolders, without the operator folder
  // and without the files at the top.
  std::map<std::string, std::string> kept;
  for (auto& [p, b] : original)
    if (p.rfind("rgk", 0) != 0 && p.find('\\') != std::string::npos) kept[p] = b;
  EXPECT_EQ(testing::ChangedPaths(Snapshot(prog / "qlk"), kept), testing::Paths());
  const auto demo = DataOf(prog.path());
  EXPECT_NE(demo, original);

  // The first restore brings the earlier data back and puts the demonstration data into qlk. That
  // is why the second restore below ends with the demonstration data again.
  out = RestorePreCleanupState(context);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "恢复成功！");
  EXPECT_EQ(out.notice, CleanupNotice::kInformation);
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), original), testing::Paths());
  EXPECT_FALSE(PathExists(prog / "lsbf"));

  out = RestorePreCleanupState(context);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), demo), testing::Paths());
  EXPECT_EQ(FileBytesOrEmpty(prog / "dzk\\live.txt"), "live dzk");
}

// qlk and the data may be made of the same files while a change is under way (nothing is
// copied), never afterwards: a table written in place in the data after each operation leaves
// qlk as it was, and one written in qlk leaves the data.
TEST_F(Cleanup, TheDataAndQlkShareNoFileAfterAnOperation) {
  // The order matters: each restore relies on the qlk that the operation before it left.
  const std::vector<std::pair<const char*, CleanupOutcome (*)(const CleanupContext&)>> steps = {
      {"演示数据库", LoadDemoData},
      {"清理库恢复", RestorePreCleanupState},
      {"空白数据库", InitialiseBlankData},
      {"清理库恢复 again", RestorePreCleanupState},
  };
  for (const auto& [name, operation] : steps) {
    ASSERT_TRUE(operation(context).done) << name;
    const auto qlk = Snapshot(prog / "qlk");
    // The added people pile up from step to step, so the count is compared with the one just
    // before, not with a fixed number.
    const size_t before = Records("rsk\\hmc.edb");
    AddPerson("后来的人");
    EXPECT_EQ(Records("rsk\\hmc.edb"), before + 1) << name;
    EXPECT_EQ(testing::ChangedPaths(Snapshot(prog / "qlk"), qlk), testing::Paths()) << name;
    // Taken again after the append above, so that only the write into qlk can make a difference.
    const auto data = DataOf(prog.path());
    AddPerson("qlk 里的人", prog / "qlk\\rsk");
    EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), data), testing::Paths()) << name;
  }
}

TEST_F(Cleanup, RestoreWithoutQlkSaysSoAndWritesNothing) {
  const auto before = Snapshot(prog.path());
  const CleanupOutcome out = RestorePreCleanupState(context);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(out.message, "没有清理时的备份，无需恢复");
  EXPECT_EQ(testing::ChangedPaths(Snapshot(prog.path()), before), testing::Paths());
}

TEST_F(Cleanup, RestoreReplacesFoldersWhole) {
  ASSERT_TRUE(InitialiseBlankData(context).done);
  // qlk has no such file. Restoring file by file over the folder would leave it there, while
  // replacing the folder removes it.
  ASSERT_TRUE(WriteWholeFile(prog / "rsk\\made_later.txt", "x", nullptr));
  ASSERT_TRUE(RestorePreCleanupState(context).done);
  EXPECT_FALSE(PathExists(prog / "rsk\\made_later.txt"));
  EXPECT_EQ(Records("rsk\\hmc.edb"), 1u);
}

TEST_F(Cleanup, RestoreFailingHalfWayPutsTheDataBack) {
  ASSERT_TRUE(InitialiseBlankData(context).done);
  const auto blank = DataOf(prog.path());
  const auto saved = Snapshot(prog / "qlk");
  // The hook gets the name of each step, and true makes that step fail. Here the restore stops at
  // khk and must leave both the data and qlk as they were.
  context.failStep = [](const std::string& step) { return step == "restore:khk"; };
  const CleanupOutcome out = RestorePreCleanupState(context);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(FirstLine(out.message), "恢复失败！");
  EXPECT_EQ(out.notice, CleanupNotice::kError);
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), blank), testing::Paths());
  EXPECT_EQ(testing::ChangedPaths(Snapshot(prog / "qlk"), saved), testing::Paths());
  EXPECT_FALSE(PathExists(prog / "lsbf"));
}

TEST_F(Cleanup, BlankDatabaseEmptiesTablesAndKeepsOperators) {
  const CleanupOutcome out = InitialiseBlankData(context);
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.message, "清理完成");
  EXPECT_EQ(Records("rsk\\hmc.edb"), 0u);
  EXPECT_EQ(Records("gzk\\gzzt.edb"), 0u);
  EXPECT_EQ(Records("gzk\\gzjl.edb"), 0u);
  EXPECT_EQ(Records("khk\\khsz.edb"), 0u);
  EXPECT_EQ(Records("spk\\spkc.edb"), 0u);
  EXPECT_FALSE(PathExists(prog / "gzk\\2024.3"));
  EXPECT_EQ(FileBytesOrEmpty(prog / "rgk\\pswd.edb"), "operators");
  EXPECT_EQ(FileBytesOrEmpty(prog / "rgk.ini"), "settings");
  // The account table of the demonstration set with its memo file, rebuilt from cspz.ini.
  EXPECT_TRUE(IsRegularFile(prog / "hsk\\zzkm.edt"));
  EXPECT_GT(Records("hsk\\zzkm.edb"), 0u);
  // The person added in SetUp is gone from the live table but still in the saved one, so the copy
  // was made before the tables were emptied.
  EXPECT_EQ(Records("qlk\\rsk\\hmc.edb"), 1u);
}

TEST_F(Cleanup, BlankDatabaseFailingHalfWayPutsQlkBack) {
  const auto before = DataOf(prog.path());
  context.failStep = [](const std::string& step) { return step == "empty:khk"; };
  const CleanupOutcome out = InitialiseBlankData(context);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(FirstLine(out.message), "清理失败，数据已恢复到清理前的状态");
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), before), testing::Paths());
}

TEST_F(Cleanup, FailedCopyIntoQlkChangesNothing) {
  ASSERT_TRUE(InitialiseBlankData(context).done);  // a qlk of an earlier cleanup
  // The whole tree is compared here, qlk included, so a failed new copy must also leave the
  // earlier saved set intact.
  const auto before = Snapshot(prog.path());
  context.failStep = [](const std::string& step) { return step == "qlk"; };
  for (auto op : {&LoadDemoData, &InitialiseBlankData}) {
    const CleanupOutcome out = op(context);
    EXPECT_FALSE(out.done);
    EXPECT_EQ(FirstLine(out.message), "备份失败，请重新操作");
    EXPECT_EQ(out.notice, CleanupNotice::kWarning);
    EXPECT_EQ(testing::ChangedPaths(Snapshot(prog.path()), before), testing::Paths());
  }
  EXPECT_EQ(generated, 0);
}

TEST_F(Cleanup, DemoDataFailingHalfWayPutsQlkBack) {
  const auto before = DataOf(prog.path());
  context.failStep = [](const std::string& step) { return step == "ys:khk"; };
  CleanupOutcome out = LoadDemoData(context);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(FirstLine(out.message), "加载演示数据失败，数据已恢复到加载前的状态");
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), before), testing::Paths());
  EXPECT_EQ(generated, 0);

  // The second run gets past the file steps and fails in the generator. By then the stub has added
  // its record, and the comparison with before shows that this is undone too.
  context.failStep = {};
  generateResult = false;  // the generation stopped
  out = LoadDemoData(context);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(generated, 1);
  EXPECT_EQ(testing::ChangedPaths(DataOf(prog.path()), before), testing::Paths());
}

TEST(CleanupFiles, CollectFilesMatchesMonthFiles) {
  testing::TestFolder f{"collect"};
  for (const char* name : {"2024.3", "abc", "gzzt.edb", "gzjl.edt", "x.12"})
    ASSERT_TRUE(WriteWholeFile(f / name, "x", nullptr));
  ASSERT_TRUE(MakeFolderPath(f / "sub"));
  ASSERT_TRUE(WriteWholeFile(f / "sub\\deep.1", "x", nullptr));
  std::vector<std::string> paths;
  // The pattern takes an extension of one character or none: 2024.3 and abc match, x.12 and
  // gzzt.edb do not. Without recursion sub\deep.1 is not found, which leaves 2.
  EXPECT_EQ(CollectFiles(f.path(), "*.?", false, &paths), 2);
  std::set<std::string> names;
  for (const std::string& p : paths) names.insert(PathFileName(p));
  EXPECT_EQ(names, std::set<std::string>({"2024.3", "abc"}));
  paths.clear();
  // Two patterns joined by a bar, now with subfolders: gzzt.edb and sub\deep.1 make 2, and x.12
  // does not match *.1.
  EXPECT_EQ(CollectFiles(f.path(), "*.edb|*.1", true, &paths), 2);
  EXPECT_FALSE(CopySubdirList("", f.path(), f / "t"));
}

}  // namespace
}  // namespace kelvra
