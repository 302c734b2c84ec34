// A program folder with rsk and lsk, the installation's keys and a small roster.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/cipher.h"
#include "core/crypto/keys.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"
#include "personnel/rules/field_design.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel::testing {

inline std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

class RosterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    ASSERT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &files.keys.keyText));
    // at() throws if the key table has fewer than two entries, so the test fails instead of
    // reading past the end.
    files.keys.storedTablePassword = stored.at(1);
    files.programFolder = folder.Path();
    files.hrFolder = folder.Path() + "\\rsk";
    ASSERT_TRUE(MakeFolderPath(files.hrFolder));
    ASSERT_TRUE(MakeFolderPath(files.HistoryFolder()));
  }

  // A roster of the default design holding `people` persons with memos and dates.
  void MakeRoster(int people) {
    std::vector<FieldDef> fields = RosterFieldsOf(ParseFieldDesignList(kDefaultFieldDesignList),
                                                  ParseClauseList(kDefaultClauseList));
    ASSERT_TRUE(db.CreateTable(files.RosterPath(), fields));
    std::string password;
    ASSERT_TRUE(files.Password(&password));
    // The new table is opened directly and given its password before any record is added; Records
    // later opens it through files.Open.
    ASSERT_TRUE(db.Open(files.RosterPath()));
    ASSERT_TRUE(db.SetPassword(password));
    // Values follow from k, so tests can work them out: k = 3 gives A1003, 男, 4 April 1983 and
    // 4.5. Months stay within 1 to 12 and days within 1 to 28, so each date exists.
    for (int k = 1; k <= people; ++k) {
      ASSERT_TRUE(db.AppendBlank());
      ASSERT_TRUE(db.SetFields(
          {{"档案编号", Number(k)},
           {"姓名", "职工" + std::to_string(k)},
           {"性别", k % 2 ? "男" : "女"},
           {"出生年月", TableValue::Date(MakeDate(1980 + k % 20, 1 + k % 12, 1 + k % 28))},
           {"部门", "总部\\财务部"},
           {"个人简历", Resume(k)},
           {"应收款", k * 1.5}}));
    }
    ASSERT_TRUE(db.Close());
  }
  static std::string Number(int k) { return "A" + std::to_string(1000 + k); }
  // The length grows by 13 with each record (226 letters for k = 2), so a memo that was cut or
  // given to another record shows up.
  static std::string Resume(int k) {
    return "简历" + std::to_string(k) + std::string(size_t(200 + k * 13), 'r');
  }

  // Every record's texts by field name.
  std::vector<std::vector<std::pair<std::string, std::string>>> Records(const std::string& path) {
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    if (!files.Open(db, path)) {
      // ASSERT macros need a void function, so the failure is added by hand and an empty list
      // returned; callers should check the size before indexing.
      ADD_FAILURE() << "cannot open " << U8(path) << ": " << U8(db.LastError());
      return out;
    }
    for (db.First(); !db.Eof(); db.Next()) {
      out.emplace_back();
      // Fields count from 1 in the table but from 0 in the returned record.
      for (int f = 1; f <= db.FieldCount(); ++f)
        out.back().push_back({db.FieldName(f), RosterFieldText(db, f)});
    }
    // Leaves no table open, so the tests can go on to change or replace the files.
    db.CloseAll();
    return out;
  }

  // Members are destroyed in reverse order, so db goes before the folder that holds its tables.
  kelvra::testing::TempFolder folder;
  RosterFiles files;
  TableDatabase db;
};

}  // namespace kelvra::personnel::testing
