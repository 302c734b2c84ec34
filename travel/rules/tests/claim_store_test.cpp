/*
 * Exercises the claim table on real files in a temporary folder: creation, replacement, injected
 * write failures and the month's working copy. The fixture makes an empty, password-protected
 * table before each test, and its Save wraps SaveClaim with a fixed answer to the replace
 * question. ReadAllClaims then shows what is really stored, in table order, which is how the tests
 * tell a replaced claim from an added one.
 */
#include "travel/rules/claim_store.h"

#include <gtest/gtest.h>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

ModuleKeys TestKeys() {
  std::vector<std::string> list;
  std::string keyText;
  EXPECT_TRUE(
      BuildKeyTable("2/3/1/2,1/1/9/4>x>x>x>x>x>x>x>x>ABCDEFGHIJ>extra", &list, 1, &keyText));
  // EXPECT_TRUE lets the function go on after a failure, so the size is checked before the second
  // entry is read.
  return {keyText, list.size() > 1 ? list[1] : std::string()};
}

TravelSheetRecord Claim(int32_t number, DateValue date, const std::string& name) {
  TravelSheetRecord r;
  r.number = number;
  r.date = date;
  r.header = "2024,3,15," + name + ",会计";
  r.content = "月!日&3!5";
  return r;
}

class ClaimStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = TestKeys();
    path = dir.File("clbx.edb");
    // Only the path is set here; the working table does not exist until a month search writes it.
    work = dir.File("clcx.edb");
    ASSERT_TRUE(EnsureClaimTable(db, path, keys));
  }
  // `asked` counts how often the replace question was put, so a test can also prove that it was
  // not.
  ClaimSaveResult Save(const TravelSheetRecord& r, bool answer = true, int* asked = nullptr) {
    return SaveClaim(db, path, keys, r, [&] {
      if (asked) ++*asked;
      return answer;
    });
  }
  testing::TempFolder dir;
  TableDatabase db;
  ModuleKeys keys;
  std::string path, work;
};

TEST_F(ClaimStoreTest, NewTableHasTheFourFieldsAndTheTablePassword) {
  EXPECT_TRUE(PathExists(MemoPathOf(path)));
  EXPECT_FALSE(db.Open(path));  // a password is needed
  std::string password;
  ASSERT_TRUE(TablePasswordText(keys, &password));
  ASSERT_TRUE(db.Open(path, password));
  ASSERT_EQ(db.FieldCount(), 4);
  // Field numbers start at 1, so 4 is the last field.
  EXPECT_EQ(GbkToUtf8(db.FieldName(1)), GbkToUtf8("编号"));
  EXPECT_EQ(db.FieldTypeOf(1), FieldType::Integer);
  EXPECT_EQ(db.FieldTypeOf(2), FieldType::DateTime);
  EXPECT_EQ(db.FieldTypeOf(3), FieldType::Memo);
  EXPECT_EQ(GbkToUtf8(db.FieldName(4)), GbkToUtf8("内容"));
  EXPECT_EQ(db.RecordCount(), 0u);
  db.Close();
  // An existing table is left as it is.
  ASSERT_EQ(Save(Claim(1, MakeDate(2024, 3, 15), "王五")), ClaimSaveResult::kSaved);
  ASSERT_TRUE(EnsureClaimTable(db, path, keys));
  EXPECT_EQ(ReadAllClaims(db, path, keys).size(), 1u);
}

TEST_F(ClaimStoreTest, SavingUnderAnExistingNumberAsksAndReplacesIt) {
  ASSERT_EQ(Save(Claim(7, MakeDate(2024, 3, 15, 14, 30), "王五")), ClaimSaveResult::kSaved);
  ASSERT_EQ(Save(Claim(8, MakeDate(2024, 3, 16), "李四")), ClaimSaveResult::kSaved);
  int asked = 0;
  // The answer is no, so the stored claim must keep its name and date although the question was
  // asked.
  EXPECT_EQ(Save(Claim(7, MakeDate(2024, 4, 1), "赵六"), false, &asked),
            ClaimSaveResult::kCancelled);
  EXPECT_EQ(asked, 1);
  auto all = ReadAllClaims(db, path, keys);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].header.find("王五"), std::string::npos);
  // The claim was saved with 14:30, which SaveClaim drops by rounding the date down to the whole
  // day.
  EXPECT_EQ(all[0].date, MakeDate(2024, 3, 15));  // the date part only

  EXPECT_EQ(Save(Claim(7, MakeDate(2024, 4, 1), "赵六"), true, &asked), ClaimSaveResult::kSaved);
  EXPECT_EQ(asked, 2);
  all = ReadAllClaims(db, path, keys);
  ASSERT_EQ(all.size(), 2u);  // one record per number
  // The replacement is appended and the old record purged, so 7 now comes after 8.
  EXPECT_EQ(all[0].number, 8);
  EXPECT_EQ(all[1].number, 7);
  EXPECT_NE(all[1].header.find("赵六"), std::string::npos);
  EXPECT_EQ(all[1].content, "月!日&3!5");
  // A new number asks nothing.
  EXPECT_EQ(Save(Claim(9, MakeDate(2024, 4, 1), "钱七"), true, &asked), ClaimSaveResult::kSaved);
  EXPECT_EQ(asked, 2);
}

TEST_F(ClaimStoreTest, AFailedSaveKeepsTheStoredClaim) {
  ASSERT_EQ(Save(Claim(7, MakeDate(2024, 3, 15), "王五")), ClaimSaveResult::kSaved);
  SetFileFlushesSkippedForTests(true);
  int failures = 0;
  // Tries a failure at one write point after another. The step is 1 up to 20, then 2, then 3 from
  // 40 on, so early points are covered one by one and later ones are sampled.
  for (int n = 1; n < 400; n += 1 + n / 20) {
    SetFileFailCountdown(static_cast<uint64_t>(n));
    std::string error;
    ClaimSaveResult result = SaveClaim(
        db, path, keys, Claim(7, MakeDate(2024, 3, 15), "赵六"), [] { return true; }, &error);
    // Set back to 0 so that the check and the restore below run without an injected failure.
    // CloseAll drops tables that the broken save may have left open.
    SetFileFailCountdown(0);
    db.CloseAll();
    auto all = ReadAllClaims(db, path, keys);
    ASSERT_FALSE(all.empty()) << "the claim was lost at write point " << n;
    if (result == ClaimSaveResult::kSaved) {
      ASSERT_EQ(all.size(), 1u) << n;
      EXPECT_NE(all[0].header.find("赵六"), std::string::npos) << n;
    } else {
      ++failures;
      EXPECT_FALSE(error.empty()) << n;
      bool old = false;
      for (const auto& c : all) old = old || c.header.find("王五") != std::string::npos;
      bool fresh = false;
      for (const auto& c : all) fresh = fresh || c.header.find("赵六") != std::string::npos;
      // A failure before the append leaves only the old claim, while a later one can leave both or
      // only the new one. Either is accepted, as long as a complete claim remains.
      EXPECT_TRUE(old || fresh) << n;
    }
    // Put the old claim back for the next round.
    std::string password;
    ASSERT_TRUE(TablePasswordText(keys, &password));
    ASSERT_TRUE(db.Open(path, password));
    // Emptying the table first removes leftovers of both claims, so each round starts from exactly
    // one record.
    db.Empty();
    db.Close();
    ASSERT_EQ(Save(Claim(7, MakeDate(2024, 3, 15), "王五")), ClaimSaveResult::kSaved);
  }
  SetFileFlushesSkippedForTests(false);
  // Without at least one failed save the loop would have proved nothing about failures.
  EXPECT_GT(failures, 0);
}

TEST_F(ClaimStoreTest, MonthSearchListsEachNumberOfTheMonthOnce) {
  MonthSearch none = FindMonthSheets(db, path, work, keys, 2024, 3);
  EXPECT_FALSE(none.anyStored);
  EXPECT_FALSE(PathExists(work));  // nothing stored: the working table is not touched

  ASSERT_EQ(Save(Claim(7, MakeDate(2024, 3, 15), "王五")), ClaimSaveResult::kSaved);
  ASSERT_EQ(Save(Claim(3, MakeDate(2024, 4, 2), "李四")), ClaimSaveResult::kSaved);
  ASSERT_EQ(Save(Claim(5, MakeDate(2024, 3, 31), "赵六")), ClaimSaveResult::kSaved);
  // Saving 7 again moves it behind 5 in the table, which is why March lists 5 before 7.
  ASSERT_EQ(Save(Claim(7, MakeDate(2024, 3, 20), "王五二")), ClaimSaveResult::kSaved);
  MonthSearch march = FindMonthSheets(db, path, work, keys, 2024, 3);
  EXPECT_TRUE(march.anyStored);
  EXPECT_TRUE(march.anyInMonth);
  EXPECT_EQ(march.numbers, (std::vector<std::string>{"5", "7"}));
  MonthSearch april = FindMonthSheets(db, path, work, keys, 2024, 4);
  EXPECT_EQ(april.numbers, (std::vector<std::string>{"3"}));
  // The same month of another year, so a match on the month alone would wrongly find claims.
  MonthSearch may = FindMonthSheets(db, path, work, keys, 2023, 3);
  EXPECT_TRUE(may.anyStored);
  EXPECT_FALSE(may.anyInMonth);
  EXPECT_TRUE(may.numbers.empty());
  EXPECT_TRUE(ReadAllClaims(db, work, keys).empty());  // the working table now holds none

  // The previous search left the working table empty, so March has to be copied again before a
  // claim can be loaded from it.
  march = FindMonthSheets(db, path, work, keys, 2024, 3);
  TravelSheetRecord r;
  ASSERT_TRUE(LoadWorkingClaim(db, work, keys, "7", &r));
  EXPECT_NE(r.header.find("王五二"), std::string::npos);
  EXPECT_EQ(r.content, "月!日&3!5");
  EXPECT_FALSE(LoadWorkingClaim(db, work, keys, "3", &r));  // April's claim is not in the copy
}

}  // namespace
}  // namespace kelvra
