// A program folder with the payroll's tables (gzk\gzzt.edb, gzk\gzjl.edb, hsk\pz.edb), made from
// the schema catalogue, and small readers for the checks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/text_convert.h"
#include "payroll/rules/wage_account_set.h"

namespace kelvra::payroll_testing {

// Expected and actual text both pass through this before a comparison, so a failed check prints
// UTF-8.
inline std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }
// Takes the vector by value and converts that copy in place; the caller's list keeps its GBK text.
inline std::vector<std::string> U8s(std::vector<std::string> gbk) {
  for (std::string& s : gbk) s = GbkToUtf8(s);
  return gbk;
}

// Owns a temporary folder for the length of a test: the constructor makes the folder and its
// tables, the destructor deletes everything below it. Databases on these tables should be closed
// before it goes out of scope.
class PayrollFolder {
 public:
  explicit PayrollFolder(std::string password = "") : password_(std::move(password)) {
    std::random_device rd;
    // Two random numbers in the name keep test runs at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvra_payroll_" + std::to_string(rd()) + std::to_string(rd()));
    for (const char* sub : {"gzk", "hsk", "lsk"}) std::filesystem::create_directories(dir_ / sub);
    root_ = dir_.string();
    for (const char* key : {"gzzt", "gzjl", "pz"}) {
      const TableSchema* schema = FindTableSchema(key);
      std::string path = SchemaPath(*schema, root_);
      TableDatabase db;
      // EXPECT is used because the ASSERT macros return from the function, which a constructor
      // does not allow.
      EXPECT_TRUE(db.CreateTable(path, schema->fields)) << db.LastError();
      // A table is created without a password, so setting one needs it opened first. An empty
      // password leaves the tables as created.
      if (!password_.empty()) {
        EXPECT_TRUE(db.Open(path));
        EXPECT_TRUE(db.SetPassword(password_));
        EXPECT_TRUE(db.Close());
      }
    }
  }
  ~PayrollFolder() {
    std::error_code ec;
    // The error_code overload does not throw, so a file that cannot be deleted does not end the
    // run from a destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Root() const { return root_; }
  const std::string& Password() const { return password_; }
  std::string Payroll() const { return JoinPath(root_, "gzk"); }
  std::string Accounting() const { return JoinPath(root_, "hsk"); }
  std::string Sets() const { return JoinPath(Payroll(), "gzzt.edb"); }
  std::string Months() const { return JoinPath(Payroll(), "gzjl.edb"); }
  std::string Vouchers() const { return JoinPath(Accounting(), "pz.edb"); }

  // Returns void because ASSERT_TRUE needs it. A failure ends this helper but not the calling
  // test.
  void AddSet(const WageAccountSet& set) {
    TableDatabase db;
    ASSERT_TRUE(StoreWageAccountSet(db, Sets(), password_, set)) << db.LastError();
  }

  // The voucher lines as "年/月/日 号 行号 科目 明细 借 贷 工资结构".
  std::vector<std::string> VoucherLines() const {
    TableDatabase db;
    std::vector<std::string> out;
    // An unreadable table gives a marker line, so it cannot pass for a table without vouchers.
    if (!db.Open(Vouchers(), password_)) return {"(cannot open)"};
    for (db.First(); !db.Eof(); db.Next()) {
      if (db.IsDeleted()) continue;
      auto n = [&](const char* f) {
        // The cast drops the decimals that to_string would print for a double: 3.0 becomes "3",
        // not "3.000000".
        return std::to_string(static_cast<long long>(db.GetNumber(f)));
      };
      // A line starts like "2024/3/31 5 1", without zero padding. The amounts are the table's own
      // text, so their decimals count in a comparison.
      out.push_back(n("年") + "/" + n("月") + "/" + n("日") + " " + n("号") + " " + n("行号") +
                    " " + U8(db.GetText("科目")) + " " + U8(db.GetText("明细科目")) + " " +
                    db.GetText("借方金额") + " " + db.GetText("贷方金额") + " " +
                    U8(db.GetText("工资结构")));
    }
    return out;
  }
  uint32_t MonthRecordCount() const {
    TableDatabase db;
    // A count no small test expects, so a failed open does not look like an empty table.
    if (!db.Open(Months(), password_)) return 9999;
    uint32_t n = db.RecordCount();
    db.Close();
    return n;
  }

 private:
  std::filesystem::path dir_;
  std::string root_;
  std::string password_;
};

// The worked example: two earnings and one deduction, members A and B.
inline WageAccountSet ExampleSet(const std::string& name = "行政") {
  WageAccountSet s;
  s.name = name;
  // Names and numbers are listed in the same order: A goes with 001, B with 002.
  s.memberNames = {"A", "B"};
  s.memberNumbers = {"001", "002"};
  s.earnings = {"基本工资", "奖金"};
  s.deductions = {"社保"};
  return s;
}

}  // namespace kelvra::payroll_testing
