// A month's save cut off in the middle of its swap, then the next start and the payroll window,
// with real windows under Wine: the start undoes the save and says so, and the window shows the
// month as it was before that save, its voucher with it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/startup_recovery.h"
#include "core/files/file_seam.h"
#include "core/files/journal.h"
#include "payroll/tests/payroll_window_fixture.h"

namespace kelvra {
namespace {

using namespace rt::test;
using namespace payroll_ui_testing;

// The files of a folder whose names show a change under way ("~jn.", "~jo.", the note).
Texts ChangeLeftovers(const std::string& folder) {
  Texts out;
  for (const char* sub : {"", "gzk", "hsk", "lsk"}) {
    const std::string dir = *sub ? folder + "\\" + sub : folder;
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(ListFolder(dir, &entries)) << dir;
    for (const FolderEntry& e : entries)
      if (e.name.rfind("~j", 0) == 0 || e.name.rfind(kJournalNoteName, 0) == 0 ||
          e.name.find(".tmp") != std::string::npos || e.name.find(".wal") != std::string::npos)
        out.push_back(std::string(sub) + "\\" + e.name);
  }
  return out;
}

TEST_F(PayrollWindowTest, ASaveCutOffAtItsSwapIsUndoneAtTheNextStartAndTheOldMonthShows) {
  {
    PayrollWindow& w = Open();
    Grid& g = w.WageGrid();
    TypeCell(g, 2, 1, L"1000");
    TypeCell(g, 2, 2, L"200");
    TypeCell(g, 3, 1, L"800");
    answers = {kResultOk};
    ClickCommand(w, 5);
    ASSERT_EQ(BoxTexts().back(), U("保持成功"));
    ASSERT_EQ(Stored("行政", today.month)->grossCents, 200000);

    // The next save is cut off where the journal has swapped the new wage records in and is
    // about to swap the voucher table: from there on the disk takes no change, so the files stay
    // exactly as a kill at that point leaves them (the note says the swap is under way).
    TypeCell(g, 2, 1, L"5000");
    auto cut = std::make_shared<bool>(false);
    SetFileChangeSeam([cut](FileChange change, const std::string& path) {
      const std::string voucher = "\\hsk\\pz.edb";
      if (change == FileChange::kRename && path.size() > voucher.size() &&
          path.compare(path.size() - voucher.size(), voucher.size(), voucher) == 0)
        *cut = true;
      return !*cut;
    });
    answers = {kResultOk};
    ClickCommand(w, 5);
    SetFileChangeSeam({});
    ASSERT_TRUE(*cut);
    // The save says it failed and where the data lies; it never says 保持成功.
    const std::string told = BoxTexts().back();
    EXPECT_EQ(told.rfind(U("保存失败"), 0), 0u) << told;
    EXPECT_NE(told.find(U("原有数据在")), std::string::npos) << told;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string("保持成功")), 1);
  }
  // What the program left: the new month record without its new voucher.
  CloseModuleWindows();
  PumpPending();
  CloseModuleDatabases();
  EXPECT_EQ(Stored("行政", today.month)->grossCents, 600000);
  EXPECT_TRUE(IsRegularFile(folder + "\\" + kJournalNoteName));
  EXPECT_FALSE(ChangeLeftovers(folder).empty());

  // The next start: the save is undone before anything reads the data, and the start says so.
  KeepStartupRecovery(RecoverInterruptedChanges(folder));
  StartupRecovery start = TakeStartupRecovery();
  EXPECT_FALSE(start.failed);
  std::vector<std::string> told;
  for (const StartupRecovery::Told& t : start.messages) told.push_back(t.text);
  EXPECT_EQ(Us(told), Us({"上次中断的“保存工资”已经撤销，数据保持该操作之前的样子。"}));
  EXPECT_EQ(ChangeLeftovers(folder), Texts{});

  // 工资管理: the month as saved before, with its voucher.
  boxes.clear();
  PayrollWindow& w = Open();
  ClickListRow(w, *w.Objects().setList, 2);
  ClickListRow(w, *w.Objects().setList, 1);
  ClickListRow(w, *w.Objects().monthList, today.month);
  Grid& g = w.WageGrid();
  EXPECT_EQ(Row(g, 2), Us({"张三", "1000.00", "200.00", "", "1200.00"}));
  EXPECT_EQ(Row(g, 3), Us({"李四", "800.00", "", "", "800.00"}));
  EXPECT_EQ(w.StatusText(10), "2000.00");
  EXPECT_TRUE(boxes.empty()) << U(boxes.front());
  EXPECT_EQ(Stored("行政", today.month)->grossCents, 200000);
  EXPECT_EQ(VoucherCount(), 2u);
  TableDatabase db;
  ASSERT_TRUE(db.Open(folder + "\\hsk\\pz.edb"));
  EXPECT_EQ(db.GetText("借方金额"), "2000");
  db.Close();
  Shot(w.Form().Hwnd(), "payroll_after_start_recovery.png");

  // And the next save goes through as usual.
  TypeCell(g, 3, 1, L"900");
  answers = {kResultOk};
  ClickCommand(w, 5);
  EXPECT_EQ(BoxTexts().back(), U("保持成功"));
  EXPECT_EQ(Stored("行政", today.month)->grossCents, 210000);
  EXPECT_EQ(ChangeLeftovers(folder), Texts{});
}

}  // namespace
}  // namespace kelvra
