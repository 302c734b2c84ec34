/*
 * Checks the rules behind four kinds of personnel settings: optional field values, designed fields
 * missing from a tree, card window sizes and roster columns. Fixture tests save or load through
 * the rules functions and then read the layout ini or the table back, so both the returned message
 * and the stored result count. An empty string from a save or a check means success. The sweep
 * fixture reuses the value save, repeating it from one snapshot under kills and full disks, so its
 * starting tree must be stored before a sweep begins.
 */
#include <gtest/gtest.h>

#include "core/files/ini.h"
#include "personnel/rules/card_window_size.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/optional_values.h"
#include "personnel/rules/roster_view.h"
#include "personnel/rules/tests/save_sweep.h"

namespace kelvra::personnel {
namespace {

using testing::RosterFolder;
using testing::SaveSweep;
using testing::U8;

// A tree is a flat list in display order: depth 1 is a field, and the depth 2 items after it are
// its values.
TreeNodeRecord Item(const char* caption, int depth) {
  TreeNodeRecord t;
  t.caption = caption;
  t.depth = depth;
  return t;
}

using OptionalValues = RosterFolder;

TEST_F(OptionalValues, PublishesEveryFieldIncludingTheLastAndRefusesAmpersands) {
  std::vector<TreeNodeRecord> tree = {Item("性别", 1), Item("男", 2),   Item("女", 2),
                                      Item("民族", 1), Item("婚况", 1), Item("已婚", 2)};
  ASSERT_EQ(SaveOptionalTree(db, files, tree), "");
  EXPECT_EQ(OptionalValuesOf(files, "性别"), (std::vector<std::string>{"男", "女"}));
  // A field without values still gets a key. The default "?" tells an empty key from a missing
  // one.
  EXPECT_EQ(ReadIniText(files.LayoutIniPath(), kOptionalSection, "民族", "?"), "");
  EXPECT_EQ(OptionalValuesOf(files, "婚况"), (std::vector<std::string>{"已婚"}));
  std::vector<TreeNodeRecord> back;
  ASSERT_EQ(LoadTreeTable(db, files, files.OptionalValuesPath(), &back), "");
  EXPECT_EQ(back.size(), tree.size());

  // Refused: nothing changes.
  tree[1].caption = "男&女";
  EXPECT_NE(SaveOptionalTree(db, files, tree), "");
  // The good caption is put back first, so the next refusal can come only from the "=" in the
  // field name.
  tree[1].caption = "男";
  tree.push_back(Item("a=b", 1));
  EXPECT_NE(SaveOptionalTree(db, files, tree), "");
  EXPECT_EQ(OptionalValuesOf(files, "性别"), (std::vector<std::string>{"男", "女"}));
  // A field dropped from the tree keeps its key.
  ASSERT_EQ(SaveOptionalTree(db, files, {Item("民族", 1)}), "");
  // 性别 is no longer in the saved tree, yet its two values still read back: a save writes the keys
  // of the fields it is given and leaves others alone.
  EXPECT_EQ(OptionalValuesOf(files, "性别").size(), 2u);
}

// The optional-value save rewrites rssz.edb and the layout ini: after a kill at any write and the
// next start, or with the disk refusing any write, both are old or both are new.
class OptionalValuesSweep : public SaveSweep {
 protected:
  // This stored tree is the old state. It must differ from `next`, because the sweeps recognise a
  // completed save by the folder's bytes having changed.
  void SetUp() override {
    SaveSweep::SetUp();
    ASSERT_EQ(SaveOptionalTree(db, files, {Item("性别", 1), Item("男", 2), Item("民族", 1)}), "");
  }
  const std::vector<TreeNodeRecord> next = {Item("性别", 1), Item("男", 2),   Item("女", 2),
                                            Item("婚况", 1), Item("已婚", 2), Item("未婚", 2)};
  void ExpectNewData(const std::string& where) {
    std::vector<TreeNodeRecord> back;
    ASSERT_EQ(LoadTreeTable(db, files, files.OptionalValuesPath(), &back), "") << where;
    // A fatal check, because the loop below indexes `back` by the size of `next`.
    ASSERT_EQ(back.size(), next.size()) << where;
    for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(back[i].caption, next[i].caption) << where;
    EXPECT_EQ(OptionalValuesOf(files, "性别"), (std::vector<std::string>{"男", "女"})) << where;
    EXPECT_EQ(OptionalValuesOf(files, "婚况"), (std::vector<std::string>{"已婚", "未婚"})) << where;
    // `next` drops 民族, so the empty key written in SetUp must survive; "?" would mean it was
    // removed.
    EXPECT_EQ(ReadIniText(files.LayoutIniPath(), kOptionalSection, "民族", "?"), "") << where;
  }
};

TEST_F(OptionalValuesSweep, AKillAtAnyWriteLeavesTheTableAndTheIniBothOldOrBothNew) {
  // The save uses the sweep's own database `d`, while the check reads through the fixture's `db`,
  // which Restore closes before it replaces the files.
  SweepKills([&](TableDatabase& d) { return SaveOptionalTree(d, files, next); },
             [&](const std::string& where) { ExpectNewData(where); });
}

TEST_F(OptionalValuesSweep, AFullDiskAtAnyWriteLeavesBothOldAndSaysSo) {
  SweepFullDisk([&](TableDatabase& d) { return SaveOptionalTree(d, files, next); },
                [&](const std::string& where) { ExpectNewData(where); });
}

TEST(OptionalFields, MissingDesignedFieldsAreAppendedInDesignOrder) {
  std::vector<std::string> names = DesignedFieldNames(kDefaultFieldDesignList);
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(AddMissingFieldItems({}, names).size(), 25u);
  std::vector<TreeNodeRecord> tree = {Item("性别", 1), Item("男", 2), Item("新项目", 1)};
  std::vector<TreeNodeRecord> out = AddMissingFieldItems(tree, names);
  // Three items stay and 24 are added: of the 25 designed fields only 性别 is present, since 男 is a
  // value and 新项目 is not in the design.
  ASSERT_EQ(out.size(), 27u);
  EXPECT_EQ(out[1].caption, "男");
  EXPECT_EQ(out[3].caption, "在职职位");
  EXPECT_EQ(out[3].value, 1);
}

TEST(CardWindowSizes, OutOfRangeValuesAreRefusedAndNeverComeBack) {
  kelvra::testing::TempFolder dir;
  std::string ini = dir.File("dycc.ini");
  // No ini exists yet, so these are the defaults.
  CardWindowSize s = LoadCardWindowSize(ini, "人事登记卡设计");
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_EQ(s.scale, 136);
  EXPECT_EQ(CheckCardWindowSize("900", "700", "120"), "");
  EXPECT_NE(CheckCardWindowSize("9", "700", "120"), "");
  EXPECT_NE(CheckCardWindowSize("900", "abc", "120"), "");
  EXPECT_NE(CheckCardWindowSize("900", "700", "0"), "");
  EXPECT_NE(CheckCardWindowSize("900", "700", ""), "");
  ASSERT_TRUE(SaveCardWindowSize(ini, "人事登记卡设计", {900, 700, 120}));
  s = LoadCardWindowSize(ini, "人事登记卡设计");
  EXPECT_EQ(s.width, 900);
  EXPECT_EQ(s.scale, 120);
  // Values written by hand outside the ranges give the defaults.
  WriteIniText(ini, "人事登记卡设计", "宽度", "5");
  WriteIniText(ini, "人事登记卡设计", "比例", "0");
  s = LoadCardWindowSize(ini, "人事登记卡设计");
  EXPECT_EQ(s.width, 800);
  // Each value falls back on its own: width 5 and scale 0 give defaults, while the saved height of
  // 700 is kept.
  EXPECT_EQ(s.height, 700);
  EXPECT_EQ(s.scale, 136);
}

using RosterColumns = RosterFolder;

TEST_F(RosterColumns, AMissingOrStaleColumnListIsDerivedFromTheTable) {
  MakeRoster(1);
  FieldTable t = LoadFieldTable(db, files);
  ASSERT_EQ(t.size(), 34u);
  EXPECT_TRUE(t[13].Shown());
  EXPECT_FALSE(t[14].Shown());
  // The derived list is also written back to the ini.
  EXPECT_EQ(ReadIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey, ""),
            FieldTableToText(t));
  // A list of another structure is replaced; a matching one with choices is kept.
  WriteIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey, "档案编号!10!1&姓名!20!1");
  // Two entries cannot match a table of 34 columns, so the list is derived again.
  EXPECT_EQ(LoadFieldTable(db, files).size(), 34u);
  // Only the shown flag changes here, so the list still matches the table and the user's choice
  // must survive loading.
  t[0].shown = "0";
  WriteIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey, FieldTableToText(t));
  EXPECT_FALSE(LoadFieldTable(db, files)[0].Shown());
  EXPECT_EQ(LoadRosterPageSettings(files).size(), 10u);
  WriteIniText(files.LayoutIniPath(), kRosterCaption, kMarginKey, "1,2,3,4,5,6,7,8,9,10,11,12");
  // Twelve numbers are stored but the last one returned is the tenth; the extra ones are ignored.
  EXPECT_EQ(LoadRosterPageSettings(files).back(), "10");
}

}  // namespace
}  // namespace kelvra::personnel
