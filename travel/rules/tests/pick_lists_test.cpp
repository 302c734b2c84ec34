/*
 * Checks that a pick list loaded from one ini key takes a new value once, puts it after the
 * existing ones and writes the key back during the call. The steps share one temporary ini file,
 * so later expectations build on what earlier calls stored.
 */
#include "travel/rules/pick_lists.h"

#include <gtest/gtest.h>

#include "core/files/ini.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

TEST(TravelPickLists, ValuesAreAddedOnceAndNeverReordered) {
  testing::TempFolder dir;
  std::string ini = dir.File("dycc.ini");
  ASSERT_TRUE(WriteIniText(ini, "差旅费", "姓名", "王五|李四"));
  TravelPickList names(ini, TravelPick::kName), ends(ini, TravelPick::kTo);
  names.Load();
  ends.Load();
  EXPECT_EQ(names.Values().size(), 2u);
  EXPECT_TRUE(ends.Values().empty());

  bool written = false;
  EXPECT_FALSE(names.Add("李四", &written));
  EXPECT_FALSE(written);
  EXPECT_TRUE(names.Add("赵六", &written));
  EXPECT_TRUE(written);
  EXPECT_FALSE(names.Add("赵六"));  // however often the claim is saved
  EXPECT_FALSE(names.Add(""));
  // The bar separates the stored values, so this text would read back as two.
  EXPECT_FALSE(names.Add("a|b"));
  EXPECT_EQ(GbkToUtf8(ReadIniText(ini, "差旅费", "姓名")), GbkToUtf8("王五|李四|赵六"));

  EXPECT_TRUE(ends.Add("上海"));
  EXPECT_TRUE(ends.Add("广州"));
  EXPECT_EQ(GbkToUtf8(ReadIniText(ini, "差旅费", "终点")), GbkToUtf8("上海|广州"));
  // A second object on the same key shows that the values come from the file.
  TravelPickList again(ini, TravelPick::kTo);
  again.Load();
  EXPECT_EQ(again.Values(), ends.Values());
  EXPECT_STREQ(TravelPickKey(TravelPick::kFrom), "起点");
}

}  // namespace
}  // namespace kelvra
