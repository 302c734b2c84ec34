/*
 * Runs the repair window against tables with a known defect and against a fresh installation. The
 * tests write tables into the fixture's program folder, click the window's button, and then
 * compare the summary box, the log file and the fields read back from disk. Each table is closed
 * before the window works on it and opened anew for reading, so the checks see what was stored.
 */
#include "maintenance/repair_window.h"
#include "core/table/schema_catalogue.h"
#include "maintenance/rules/repair_rules.h"
#include "maintenance/tests/maintenance_fixture.h"

namespace kelvra::mainttest {
namespace {

class RepairWindowTest : public MaintenanceTest {
 protected:
  void MakeTable(const std::string& path, const std::vector<FieldDef>& fields,
                 const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
    TableDatabase db;
    ASSERT_TRUE(MakeFolderPath(PathParent(path)));
    ASSERT_TRUE(db.CreateTable(path, fields));
    ASSERT_TRUE(db.Open(path));
    // The password is set before the first record is added, so the window meets the table
    // protected as the login record expects.
    ASSERT_TRUE(db.SetPassword(tablePassword));
    for (const auto& r : records) {
      ASSERT_TRUE(db.AppendBlank());
      for (const auto& [f, v] : r) ASSERT_TRUE(db.SetValue(f, TableValue(v))) << U(f);
    }
    db.Close();
  }
  std::string ProductField(int record, const std::string& field) {
    TableDatabase db;
    // Assertions that return early need a void function, so this one, which returns a value, uses
    // EXPECT.
    EXPECT_TRUE(db.Open(folder + "\\spk\\spkc.edb", tablePassword));
    EXPECT_TRUE(db.GoTo(record));
    std::string v = db.GetText(field);
    db.Close();
    return v;
  }
};

TEST_F(RepairWindowTest, RepairsWithAClickAndAppendsTheLog) {
  MakeTable(folder + "\\khk\\khsz.edb", FindTableSchema("khsz")->fields,
            {{{"单位编号", "002"}, {"单位名称", "乙"}}, {{"单位编号", "001"}, {"单位名称", "甲"}}});
  MakeTable(folder + "\\spk\\cksz.edb", FindTableSchema("cksz")->fields,
            {{{"编号", "1"}, {"仓库名称", "一号库"}}});
  MakeTable(folder + "\\spk\\spkc.edb", ProductFields({"1"}),
            {{{"商品编号", "S01"},
              {"商品名称", "衬衫"},
              {"扩展方式", "1|0|1"},
              {"表头", "红!蓝&S!M"},
              {"K1数量", "1!2&3!4"}}});
  ShowRepairWindow(nullptr);
  RepairWindow* w = OpenRepairWindowInstance();
  ASSERT_NE(w, nullptr);
  rt::Window& f = w->Form();
  Press(f["按钮2"].Hwnd());
  const std::string summary = f["错误汇总框"].Text();
  EXPECT_NE(U(summary).find(U("扩展方式错误    商品编号：S01    商品名称：衬衫    修复结果：成功")),
            std::string::npos)
      << U(summary);
  // Rows are divided by & and cells by !. The repair adds a sum to each row and a row of column
  // sums: 1+2=3, 3+4=7, then 1+3=4, 2+4=6 and 3+7=10.
  EXPECT_EQ(ProductField(1, "K1数量"), "1!2!3&3!4!7&4!6!10");
  // There is one warehouse, so the total over warehouses equals its own quantities.
  EXPECT_EQ(ProductField(1, "合计数量"), "1!2!3&3!4!7&4!6!10");
  // The three flags given are kept and zeros fill them up to eight.
  EXPECT_EQ(ProductField(1, "扩展方式"), "1|0|1|0|0|0|0|0");
  EXPECT_TRUE(IsRegularFile(folder + "\\khk\\dwbh.enx"));
  EXPECT_TRUE(IsRegularFile(folder + "\\khk\\qy.enx"));
  EXPECT_TRUE(IsRegularFile(folder + "\\khk\\dwmc.enx"));
  const std::string log = Read(folder + "\\数据修复错误记录.txt");
  EXPECT_NE(log.find(summary), std::string::npos);
  EXPECT_EQ(log.substr(0, 2), "\r\n");
  EXPECT_EQ(f["进度条1"].Value(), 100);
  EXPECT_EQ(U(f["标签1"].Text()), U("修复正在运行中"));
  Shot(f.Hwnd(), "maintenance_repair_window.png");

  // A second run finds nothing more and leaves the log as it was.
  Press(f["按钮2"].Hwnd());
  // A repaired table must count as correct, otherwise each run would report it and lengthen the
  // log again.
  EXPECT_EQ(U(f["错误汇总框"].Text()), U("没有错误"));
  EXPECT_EQ(Read(folder + "\\数据修复错误记录.txt"), log);
}

// The data a new installation is delivered with needs no repair.
TEST_F(RepairWindowTest, FreshInstallationHasNothingToRepair) {
  InstallFresh();
  ShowRepairWindow(nullptr);
  RepairWindow* w = OpenRepairWindowInstance();
  ASSERT_NE(w, nullptr);
  rt::Window& f = w->Form();
  // The header is read before the run so that the check below can show the repair left it alone.
  const std::string header = ProductField(2, "表头");
  Press(f["按钮2"].Hwnd());
  EXPECT_EQ(U(f["错误汇总框"].Text()), U("没有错误"));
  Shot(f.Hwnd(), "maintenance_repair_fresh.png");
  // An empty result means that no entry was written, since Read also gives an empty text when
  // there is no log.
  EXPECT_EQ(Read(folder + "\\数据修复错误记录.txt"), "");
  EXPECT_EQ(ProductField(2, "表头"), header);
  EXPECT_EQ(U(header), U("500g!1kg&普通!加酶!浓缩"));
  EXPECT_EQ(ProductField(2, "扩展方式"), "1|1|0|0|0|0|0|0");
}

}  // namespace
}  // namespace kelvra::mainttest
