/*
 * Tests the repair of product records and customer indexes, from the text functions up to whole
 * tables on disk. The plain tests pass flags, matrices and headers through as strings.
 * GoodsFixture builds a warehouse table and a product table in a test folder, lets
 * RepairGoodsTable work on them and reads the records back. The repair gets the fixture's own
 * TableDatabase, so the helpers open the table and close it again around their work. The product
 * table needs fields for the warehouses that the warehouse table lists.
 */
#include "maintenance/rules/repair_rules.h"

#include <gtest/gtest.h>

#include <map>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/tests/test_folder.h"
#include "core/text/text.h"
#include "maintenance/rules/product_header.h"

namespace kelvra {
namespace {

using testing::TestFolder;

TEST(RepairFlags, CasesOfTheExtensionText) {
  struct Case {
    const char* text;
    const char* want;
    int invalid;
  };
  // The count covers missing and unreadable parts: "1|0|1" lacks five of eight, while
  // "1|x|0|0|0|0|0|" has the x and an empty last part. Spaces around a digit and parts beyond the
  // eighth cost nothing.
  const Case cases[] = {
      {"1|0|1", "1|0|1|0|0|0|0|0", 5},
      {"0|1|1|1|1|0|0|0", "0|0|0|0|1|0|0|0", 0},  // flag 1 "0" clears 2 to 4 without a line
      {" 1 | 2 |0|0|0|0|0|0|9|9", "1|2|0|0|0|0|0|0", 0},
      {"1|x|0|0|0|0|0|", "1|0|0|0|0|0|0|0", 2},
      {"", "0|0|0|0|0|0|0|0", 5},  // flag 1 is "0" once repaired: 2 to 4 follow it
  };
  for (const auto& c : cases) {
    // No case expects -1, so a call that leaves the count unset fails.
    int invalid = -1;
    auto flags = RepairExtensionFlags(c.text, 8, &invalid);
    EXPECT_EQ(JoinText(flags, "|"), c.want) << c.text;
    EXPECT_EQ(invalid, c.invalid) << c.text;
  }
}

TEST(RepairMatrices, RowAndColumnSumsAndTotals) {
  // The rows 1, 2 and 3, 4 gain the sums 3 and 7; the added last row holds the column sums 4 and 6
  // and the total 10.
  EXPECT_EQ(RebuildStockMatrix("1!2&3!4", 2, 2), "1!2!3&3!4!7&4!6!10");
  EXPECT_EQ(RebuildStockMatrix("", 1, 2), "!!0&0!0!0");  // data cells keep their text
  // Old sums are dropped and computed anew: the 9 becomes 1.5. The x stays as text but adds 0 to
  // its row and column.
  EXPECT_EQ(RebuildStockMatrix("1.5!x!9&7!7!7", 1, 2), "1.5!x!1.5&1.5!0!1.5");
  // Two warehouses with the single data rows (1, 0) and (2, 0).
  std::string a = RebuildStockMatrix("1!0", 1, 2), b = RebuildStockMatrix("2!0", 1, 2);
  // With true the sums are rebuilt from the added data cells: 1 + 2 = 3 and 0 + 0 = 0, giving the
  // row 3!0!3.
  EXPECT_EQ(SumStockMatrices({a, b}, 1, 2, true), "3!0!3&3!0!3");
  // Amounts: the sum as it stands, the last row included.
  EXPECT_EQ(SumStockMatrices({"1!1!0&5!5!5", ""}, 1, 2, false), "1!1!0&5!5!5");
  // J rows of K cells, not J of J.
  EXPECT_EQ(FitTextTable("a!b!c&d", 1, 3), "a!b!c");
  // The short second row is filled to three cells; the very last one comes out as a space, not as
  // empty text.
  EXPECT_EQ(FitTextTable("a!b!c&d", 2, 3), "a!b!c&d!! ");
  EXPECT_EQ(FitTextTable("", 2, 3), " ");
}

// A product table with two warehouses, a warehouse table and a customer table.
class GoodsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = t_.path();
    ASSERT_TRUE(db_.CreateTable(JoinPath(folder_, "cksz.edb"), FindTableSchema("cksz")->fields));
    ASSERT_TRUE(db_.Open(JoinPath(folder_, "cksz.edb"), kPassword) ||
                db_.Open(JoinPath(folder_, "cksz.edb")));
    ASSERT_TRUE(db_.Append({TableValue("1"), TableValue("一号库")}));
    ASSERT_TRUE(db_.Append({TableValue("2"), TableValue("二号库")}));
    db_.Close();
    // The numbers match the two warehouse records above, which gives the K1 and K2 fields that the
    // repair looks for.
    ASSERT_TRUE(db_.CreateTable(JoinPath(folder_, "spkc.edb"), ProductFields({"1", "2"})));
  }
  void AddProduct(const std::map<std::string, std::string>& values) {
    ASSERT_TRUE(db_.Open(JoinPath(folder_, "spkc.edb")));
    ASSERT_TRUE(db_.AppendBlank());
    for (const auto& [f, v] : values) ASSERT_TRUE(db_.SetValue(f, TableValue(v))) << f;
    db_.Close();
  }
  // Uses EXPECT because ASSERT works only in functions returning void. Records and fields both
  // count from 1.
  std::map<std::string, std::string> Product(int n) {
    std::map<std::string, std::string> out;
    EXPECT_TRUE(db_.Open(JoinPath(folder_, "spkc.edb")));
    EXPECT_TRUE(db_.GoTo(n));
    for (int i = 1; i <= db_.FieldCount(); ++i) out[db_.FieldName(i)] = db_.GetText(i);
    db_.Close();
    return out;
  }
  static constexpr const char* kPassword = "";
  TestFolder t_{"repair"};
  std::string folder_;
  // Destroyed before t_, since members go in reverse order of declaration.
  TableDatabase db_;
};

TEST_F(GoodsFixture, RepairsFlagsMatricesAndTotalsWithLogLines) {
  AddProduct({{"商品编号", "S01"},
              {"商品名称", "衬衫"},
              {"扩展方式", "1|0|1"},
              {"表头", "红!蓝&S!M"},
              {"价格", "10!20!30"},
              {"K1数量", "1!2&3!4"},
              {"K2数量", "1!1&1!1"},
              {"K1金额", "9!9&9!9"},
              {"K2金额", ""}});
  AddProduct({{"商品编号", "S02"},
              {"商品名称", "裤子"},
              {"扩展方式", "1|1|0|0|0|0|0|0"},
              {"表头", "红!蓝"},
              {"价格", "5"}});
  std::string error;
  GoodsRepairResult r = RepairGoodsTable(db_, folder_, kPassword, &error);
  ASSERT_TRUE(r.ok) << error;
  EXPECT_EQ(r.products, 2);
  const std::string line1 = "\r\n扩展方式错误    商品编号：S01    商品名称：衬衫    修复结果：成功";
  std::string want;
  // One log line for each of the five flags missing from "1|0|1", all with the same text.
  for (int i = 0; i < 5; ++i) want += line1;
  want += "\r\n表头错误    商品编号：S02    商品名称：裤子    修复结果：成功";
  EXPECT_EQ(r.summary, want);

  auto p = Product(1);
  EXPECT_EQ(p["扩展方式"], "1|0|1|0|0|0|0|0");
  // The third price falls outside the two columns and is dropped; the missing second row is added
  // blank.
  EXPECT_EQ(p["价格"], "10!20&! ");  // J=2 rows of K=2 cells
  EXPECT_EQ(p["K1数量"], "1!2!3&3!4!7&4!6!10");
  EXPECT_EQ(p["K2数量"], "1!1!2&1!1!2&2!2!4");
  EXPECT_EQ(p["K1金额"], "9!9&9!9");  // flag 2 is "0": amounts stay
  // Data cells add up across warehouses first, 1+1, 2+1, 3+1 and 4+1, then the sums 5, 9 and
  // 6!8!14 follow.
  EXPECT_EQ(p["合计数量"], "2!3!5&4!5!9&6!8!14");
  EXPECT_EQ(p["合计金额"], "9!9!0&9!9!0&0!0!0");
  auto q = Product(2);
  // "红!蓝" has no column part, so the header is cleared and the flags fall to zero with it, while
  // the price stays.
  EXPECT_EQ(q["表头"], "");
  EXPECT_EQ(q["扩展方式"], "0|0|0|0|0|0|0|0");
  EXPECT_EQ(q["价格"], "5");
  // No copy of the table is left beside it.
  EXPECT_EQ(FindFiles(JoinPath(folder_, "*.*")).size(), 4u);
}

TEST_F(GoodsFixture, AFailedWritePutsTheTableBack) {
  AddProduct({{"商品编号", "S01"}, {"商品名称", "衬衫"}, {"扩展方式", "1|0"}, {"表头", "红&S"}});
  AddProduct({{"商品编号", "S02"}, {"商品名称", "裤子"}, {"扩展方式", "1|0"}, {"表头", "红&S"}});
  std::string before, beforeMemo;
  ASSERT_TRUE(ReadWholeFile(JoinPath(folder_, "spkc.edb"), &before, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(JoinPath(folder_, "spkc.edb")), &beforeMemo, nullptr));
  int writes = 0;
  std::string error;
  // The callback allows seven writes and refuses from the eighth on, so the repair has to stop
  // partway and undo its work.
  GoodsRepairResult r = RepairGoodsTable(db_, folder_, kPassword, &error,
                                         [&](const std::string&) { return ++writes < 8; });
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.summary.find("修复结果：失败"), std::string::npos);
  // Undone changes must not be logged as successes, not even for a product handled before the
  // failure.
  EXPECT_EQ(r.summary.find("修复结果：成功"), std::string::npos);
  EXPECT_NE(r.summary.find("商品表已恢复原样"), std::string::npos);
  std::string after, afterMemo;
  ASSERT_TRUE(ReadWholeFile(JoinPath(folder_, "spkc.edb"), &after, nullptr));
  ASSERT_TRUE(ReadWholeFile(MemoPathOf(JoinPath(folder_, "spkc.edb")), &afterMemo, nullptr));
  // Compares raw bytes of the table and its memo file, so restoring only one of them would fail.
  EXPECT_EQ(after, before);
  EXPECT_EQ(afterMemo, beforeMemo);
}

TEST_F(GoodsFixture, RefusesATableWithoutTheWarehouseFields) {
  // Replaces the table from SetUp with one for warehouse 1 only, while the warehouse table still
  // lists 2.
  ASSERT_TRUE(db_.CreateTable(JoinPath(folder_, "spkc.edb"), ProductFields({"1"})));
  std::string error;
  GoodsRepairResult r = RepairGoodsTable(db_, folder_, kPassword, &error);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(error, "商品表缺少字段：K2数量");
}

TEST(RepairCustomers, RebuildsTheThreeIndexesAndKeepsTheRecords) {
  TestFolder t("repair-customers");
  TableDatabase db;
  const std::string table = t / "khsz.edb";
  ASSERT_TRUE(db.CreateTable(table, FindTableSchema("khsz")->fields));
  ASSERT_TRUE(db.Open(table));
  // Appended out of order, so record order and number order differ.
  for (const char* n : {"003", "001", "002"}) {
    ASSERT_TRUE(db.AppendBlank());
    ASSERT_TRUE(db.SetValue("单位编号", TableValue(n)));
    ASSERT_TRUE(db.SetValue("单位名称", TableValue(std::string("客户") + n)));
  }
  db.Close();
  std::string tableBefore;
  ASSERT_TRUE(ReadWholeFile(table, &tableBefore, nullptr));
  // Damaged index files.
  for (const char* ix : {"dwbh.enx", "qy.enx", "dwmc.enx"})
    ASSERT_TRUE(WriteWholeFile(t / ix, "garbage", nullptr));
  std::string error;
  ASSERT_TRUE(RepairCustomerIndexes(db, t.path(), "", &error)) << error;
  std::string tableAfter;
  ASSERT_TRUE(ReadWholeFile(table, &tableAfter, nullptr));
  // Only the index files may change; the table must stay the same byte for byte.
  EXPECT_EQ(tableAfter, tableBefore);
  ASSERT_TRUE(db.Open(table, "", {t / "dwbh.enx", t / "qy.enx", t / "dwmc.enx"})) << db.LastError();
  ASSERT_TRUE(db.UseIndex("dwbh"));
  ASSERT_TRUE(db.FindNext(TableCondition::Text("单位编号", "002")));
  EXPECT_EQ(db.GetText("单位名称"), "客户002");
  db.Close();
  // A missing table is reported.
  EXPECT_FALSE(RepairCustomerIndexes(db, t / "none", "", &error));
}

TEST(RepairLog, BlockForm) {
  // The blank line after the time comes from the summary's own leading line break.
  EXPECT_EQ(RepairLogBlock("2026-01-02 03:04:05", "\r\nA\r\nB"),
            "\r\n2026-01-02 03:04:05\r\n\r\nA\r\nB");
  ProductHeader h = ParseProductHeader("红!蓝&S!M!L");
  EXPECT_EQ(h.rows.size(), 2u);
  EXPECT_EQ(h.columns.size(), 3u);
  EXPECT_EQ(ProductHeaderText(h), "红!蓝&S!M!L");
  EXPECT_TRUE(ParseProductHeader("红!蓝").columns.empty());
}

}  // namespace
}  // namespace kelvra
