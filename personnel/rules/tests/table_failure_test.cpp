/*
 * Checks that TableFailure joins the given text to the database's last error, closes the open
 * roster, and returns the text alone when there is no error.
 */
#include "personnel/rules/table_failure.h"

#include <gtest/gtest.h>

#include "personnel/rules/tests/roster_fixture.h"

namespace kelvra::personnel {
namespace {

using testing::RosterFolder;

TEST_F(RosterFolder, ATableFailureNamesTheStoresReasonAndLeavesNoTableOpen) {
  MakeRoster(2);
  std::string password;
  ASSERT_TRUE(files.Password(&password));
  ASSERT_TRUE(db.Open(files.RosterPath(), password));
  // A second table that is not there: the store says why, the roster stays open.
  ASSERT_FALSE(db.Open(files.QueryResultPath(), password));
  // Copied first, so the expected text does not depend on LastError after TableFailure has closed
  // the roster.
  const std::string reason = db.LastError();
  ASSERT_FALSE(reason.empty());
  ASSERT_TRUE(db.IsOpen(files.RosterPath()));

  EXPECT_EQ(TableFailure("查询结果无法打开", db), "查询结果无法打开：" + reason);
  EXPECT_FALSE(db.IsOpen(files.RosterPath()));
  EXPECT_FALSE(db.HasCurrent());
}

TEST(TableFailure, WithoutAReasonFromTheStoreTheTextIsWhatFailed) {
  TableDatabase fresh;
  // With no error to add, the text must not end in a colon.
  ASSERT_TRUE(fresh.LastError().empty());
  EXPECT_EQ(TableFailure("保存失败", fresh), "保存失败");
}

}  // namespace
}  // namespace kelvra::personnel
