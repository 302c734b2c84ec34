#include "core/setup/first_run.h"

#include <gtest/gtest.h>

#include "core/crypto/password_hash.h"
#include "core/crypto/secure_ini.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/setup/demo_data_set.h"
#include "core/setup/demo_dates.h"
#include "core/setup/subject_levels.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TestFolder;

// The installation's keys as the main window builds them, and the table password in the clear.
struct Keys {
  Keys() {
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    EXPECT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &module.keyText));
    module.storedTablePassword = stored.at(1);
    password = KeyPasswordText(m.source, m.selector, 2);
  }
  ModuleKeys module;
  std::string password;
};

// All records of a table, each as its fields' texts.
std::vector<std::vector<std::string>> Rows(const std::string& path, const std::string& password) {
  std::vector<std::vector<std::string>> rows;
  TableDatabase db;
  EXPECT_TRUE(db.Open(path, password)) << GbkToUtf8(path) << ": " << GbkToUtf8(db.LastError());
  for (db.First(); !db.Eof(); db.Next()) {
    std::vector<std::string> r;
    for (int f = 1; f <= db.FieldCount(); ++f) r.push_back(db.GetText(f));
    rows.push_back(r);
  }
  db.Close();
  return rows;
}

std::vector<std::string> FieldNames(const std::string& path, const std::string& password) {
  TableDatabase db;
  std::vector<std::string> names;
  if (!db.Open(path, password)) return names;
  for (int f = 1; f <= db.FieldCount(); ++f) names.push_back(db.FieldName(f));
  return names;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUpDemoSet() {
    std::string error;
    ASSERT_TRUE(BuildDemoDataSet(prog / "ys", keys.password, MakeDate(2013, 1, 23), &error))
        << error;
  }
  TestFolder prog{"firstrun"};
  Keys keys;
};

TEST_F(FirstRun, SetsUpAnEmptyProgramFolder) {
  SetUpDemoSet();
  ASSERT_TRUE(FirstRunNeeded(prog.path()));
  int opened = 0;
  std::string demoArgs;
  auto window = [&](const std::string& pw, const std::string& gyk, const std::string& hsk,
                    const std::string& khk, const std::string& spk, int scope) {
    ++opened;
    EXPECT_EQ(pw, keys.password);
    demoArgs = gyk + "|" + hsk + "|" + khk + "|" + spk + "|" + std::to_string(scope);
  };
  const DateValue before = Now();
  ASSERT_TRUE(SetUpFirstRun(prog.path(), "rgk", keys.module, window));
  ASSERT_TRUE(WriteFixLevel(prog.path(), "13"));

  for (const char* f : {"lsk", "bfk", "rgk"}) EXPECT_TRUE(IsDirectory(prog / f)) << f;
  EXPECT_TRUE(IsRegularFile(prog / "rgk\\pswd.edt"));
  // The operator table: its seven fields, the table password, one default record.
  const std::string pswd = prog / "rgk\\pswd.edb";
  EXPECT_EQ(FieldNames(pswd, keys.password),
            (std::vector<std::string>{"分组", "姓名", "密码", "名称", "权限", "备用", "单位"}));
  TableDatabase db;
  EXPECT_FALSE(db.Open(pswd, ""));
  EXPECT_FALSE(db.Open(pswd, "wrong"));
  auto ops = Rows(pswd, keys.password);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0][0], "管理员");
  EXPECT_EQ(ops[0][1], "yyy");
  EXPECT_TRUE(IsPasswordHash(ops[0][2]));
  EXPECT_TRUE(VerifyPassword("915", ops[0][2]));
  EXPECT_EQ(
      ops[0][3],
      "数据管理|数据备份|数据清理|数据修复|数据转移|人事工资|人事档案|工资管理|核心权限|管理员权");
  EXPECT_EQ(ops[0][4], "0|1|1|1|1|0|1|1|0|1");
  EXPECT_EQ(ops[0][5], "");
  EXPECT_EQ(ops[0][6], "");
  // The group tree: one node.
  auto tree = Rows(prog / "rgk\\ztfl.edb", keys.password);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0], (std::vector<std::string>{"管理员", "0", "0", "1", "3", "1"}));
  // The marker, the demonstration set copied, the markers in the ini files.
  EXPECT_TRUE(IsRegularFile(prog / "rgk\\rgk.edb"));
  EXPECT_EQ(FileSize(prog / "rgk\\rgk.edb"), 0);
  for (const char* f : {"hsk\\zzkm.edb", "hsk\\slkm.edb", "hsk\\pz.edb", "spk\\flsz.edb",
                        "spk\\spkc.edb", "gzk\\gzjl.edb", "rsk\\hmc.edb", "tck\\fcbl.edb",
                        "khk\\khsz.edb", "gyk\\gysz.edb", "hsk\\管理费用fzpz.edb"})
    EXPECT_TRUE(IsRegularFile(prog / f)) << GbkToUtf8(f);
  EXPECT_TRUE(IsDirectory(prog / "cwk"));
  std::string rgkIni = prog / "rgk\\rgk.ini";
  EXPECT_EQ(ReadSecureIni(&rgkIni, std::string_view(""), "开始", "打开", std::string_view("none")),
            "1");
  EXPECT_EQ(ReadIniText(prog / "bl.ini", "漏洞", "数值", ""), "13");
  // The accounting periods show the current period.
  const CivilDate now = SplitDate(before);
  auto pz = Rows(prog / "hsk\\pz.edb", keys.password);
  ASSERT_FALSE(pz.empty());
  for (const auto& r : pz) {
    EXPECT_EQ(r[0], std::to_string(now.year));
    EXPECT_EQ(r[1], std::to_string(now.month));
  }
  for (const auto& r : Rows(prog / "hsk\\bb.edb", keys.password)) {
    EXPECT_EQ(r[0], std::to_string(now.year - 1));
    EXPECT_EQ(r[1], "12");
  }
  // The personnel demonstration data is asked for once, for the personnel data only.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(demoArgs,
            prog / "gyk" + "|" + prog / "hsk" + "|" + prog / "khk" + "|" + prog / "spk" + "|6");

  // A second start does not run it again; operators added meanwhile stay.
  EXPECT_FALSE(FirstRunNeeded(prog.path()));
  ASSERT_TRUE(db.Open(pswd, keys.password));
  ASSERT_TRUE(db.Append({"营业员", "小王", HashPassword("1", 1000), "", ""}));
  ASSERT_TRUE(db.Close());
  EXPECT_FALSE(FirstRunNeeded(prog.path()));
  // Without the marker but with the voucher table it does not run either.
  ASSERT_TRUE(DeleteFileAt(prog / "rgk\\rgk.edb"));
  EXPECT_FALSE(FirstRunNeeded(prog.path()));
  EXPECT_EQ(Rows(pswd, keys.password).size(), 2u);
  // With all three markers gone it runs again and brings back the default content.
  ASSERT_TRUE(DeleteFileAt(prog / "hsk\\pz.edb"));
  ASSERT_TRUE(DeleteFileAt(prog / "spk\\spkc.edb"));
  ASSERT_TRUE(FirstRunNeeded(prog.path()));
  ASSERT_TRUE(SetUpFirstRun(prog.path(), "rgk", keys.module));
  EXPECT_EQ(Rows(pswd, keys.password).size(), 1u);
  EXPECT_TRUE(IsRegularFile(prog / "hsk\\pz.edb"));
}

TEST_F(FirstRun, AdministratorPasswordIsASettingAndTheTreeIsMadeWithoutTheDemoSet) {
  ASSERT_TRUE(WriteIniText(prog / "setup.ini", "首次运行", "管理员密码", "s3cret"));
  EXPECT_EQ(InitialAdminPassword(prog.path()), "s3cret");
  ASSERT_TRUE(SetUpFirstRun(prog.path(), "rgk", keys.module));
  auto ops = Rows(prog / "rgk\\pswd.edb", keys.password);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_TRUE(VerifyPassword("s3cret", ops[0][2]));
  EXPECT_FALSE(VerifyPassword("915", ops[0][2]));
  // No ys\spk\flsz.edb: the group tree is made with the tree fields.
  EXPECT_EQ(FieldNames(prog / "rgk\\ztfl.edb", keys.password),
            (std::vector<std::string>{"标题", "图片索引", "选中图片", "项目数值", "标志", "层次"}));
  auto tree = Rows(prog / "rgk\\ztfl.edb", keys.password);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0][0], "管理员");
  EXPECT_FALSE(FirstRunNeeded(prog.path()));
  std::string names, flags;
  FullRightLists(&names, &flags);
  EXPECT_EQ(std::count(names.begin(), names.end(), '|'), 9);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), '|'), 9);
}

TEST_F(FirstRun, ADemoSetWithOperatorsReplacesTheDefaultOnes) {
  // The copy of ys comes after the default operator table is written, so a set that brings its
  // own rgk folder wins.
  SetUpDemoSet();
  const TableSchema* pswd = FindTableSchema("pswd");
  ASSERT_NE(pswd, nullptr);
  const std::string demoTable = prog / "ys\\rgk\\pswd.edb";
  ASSERT_TRUE(MakeFolderPath(prog / "ys\\rgk"));
  TableDatabase db;
  ASSERT_TRUE(db.CreateTable(demoTable, pswd->fields));
  ASSERT_TRUE(db.Open(demoTable));
  ASSERT_TRUE(db.Append({"演示组", "演示员", HashPassword("1", 1000), "", ""}));
  ASSERT_TRUE(db.SetPassword(keys.password));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(SetUpFirstRun(prog.path(), "rgk", keys.module));
  auto ops = Rows(prog / "rgk\\pswd.edb", keys.password);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0][0], "演示组");
  EXPECT_EQ(ops[0][1], "演示员");
  EXPECT_TRUE(IsRegularFile(prog / "rgk\\rgk.edb"));
}

TEST_F(FirstRun, ShiftDemoDatesMovesTheSixTables) {
  SetUpDemoSet();
  std::string ys = prog / "ys", target = prog.path();
  ASSERT_TRUE(CopyFolderTree(ys, target));
  // Three month records in gzjl.edb.
  TableDatabase db;
  ASSERT_TRUE(db.Open(prog / "gzk\\gzjl.edb", keys.password));
  for (const char* set : {"A", "B", "C"}) ASSERT_TRUE(db.Append({set, "2013", "1"}));
  ASSERT_TRUE(db.Close());
  EXPECT_EQ(ShiftDemoDates(prog.path(), keys.module, MakeDate(2025, 1, 17, 10, 0, 0)), 6);
  for (const char* t : {"hsk\\bb.edb", "hsk\\mxbb.edb"})
    for (const auto& r : Rows(prog / t, keys.password))
      EXPECT_EQ(r[0] + "/" + r[1] + "/" + r[2], "2024/12/17");
  for (const char* t : {"hsk\\zzk.edb", "hsk\\管理费用fzpz.edb"})
    for (const auto& r : Rows(prog / t, keys.password))
      EXPECT_EQ(r[0] + "/" + r[1] + "/" + r[2], "2025/1/17");
  auto pz = Rows(prog / "hsk\\pz.edb", keys.password);
  ASSERT_EQ(pz.size(), 2u);
  for (const auto& r : pz) EXPECT_EQ(r[0] + "/" + r[1] + "/" + r[2], "2025/1/17");
  auto months = Rows(prog / "gzk\\gzjl.edb", keys.password);
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months[0][1] + "/" + months[0][2], "2025/1");
  EXPECT_EQ(months[1][1] + "/" + months[1][2], "2013/1");
  EXPECT_EQ(months[2][1] + "/" + months[2][2], "2013/1");
  // February is the text 2; a missing table is passed over; an empty gzjl.edb stays empty.
  ASSERT_TRUE(DeleteFileAt(prog / "hsk\\zzk.edb"));
  EXPECT_EQ(ShiftDemoDates(prog.path(), keys.module, MakeDate(2026, 2, 3)), 5);
  EXPECT_EQ(Rows(prog / "gzk\\gzjl.edb", keys.password)[0][2], "2");
  ASSERT_TRUE(db.Open(prog / "gzk\\gzjl.edb", keys.password));
  ASSERT_TRUE(db.Empty());
  ASSERT_TRUE(db.Close());
  EXPECT_EQ(ShiftDemoDates(prog.path(), keys.module, MakeDate(2026, 2, 3)), 4);
  EXPECT_TRUE(Rows(prog / "gzk\\gzjl.edb", keys.password).empty());
}

TEST_F(FirstRun, InitSubjectLevelsRebuildsTheAccountTables) {
  SetUpDemoSet();
  std::string ys = prog / "ys", target = prog.path();
  ASSERT_TRUE(CopyFolderTree(ys, target));
  const std::string zzkm = prog / "hsk\\zzkm.edb", slkm = prog / "hsk\\slkm.edb";
  EXPECT_FALSE(Rows(zzkm, keys.password).empty());
  // No cspz.ini: both tables empty, zzkm with its six fields and the table password.
  EXPECT_TRUE(InitSubjectLevels(prog.path(), keys.module));
  EXPECT_TRUE(Rows(zzkm, keys.password).empty());
  EXPECT_TRUE(Rows(slkm, keys.password).empty());
  EXPECT_EQ(FieldNames(zzkm, keys.password),
            (std::vector<std::string>{"总账科目", "方向", "快捷方式", "备用", "编号", "属性"}));
  TableDatabase db;
  EXPECT_FALSE(db.Open(zzkm, ""));

  ASSERT_TRUE(WriteIniText(prog / "cspz.ini", "配置", "一级",
                           "K1,D1,S1,X,B1,3/K2,D2,S2,,B2,7/现金,借,XJ,,1001,05,seventh/短,借/"));
  ASSERT_TRUE(
      WriteIniText(prog / "cspz.ini", "配置", "明细", "管理费用,工资,真/现金,零用,假,extra/缺"));
  for (int run = 0; run < 2; ++run) {  // twice gives the same tables
    EXPECT_TRUE(InitSubjectLevels(prog.path(), keys.module));
    auto first = Rows(zzkm, keys.password);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], (std::vector<std::string>{"K1", "D1", "S1", "", "B1", "3"}));
    EXPECT_EQ(first[1], (std::vector<std::string>{"K2", "D2", "S2", "", "B2", "7"}));
    EXPECT_EQ(first[2], (std::vector<std::string>{"现金", "借", "XJ", "", "1001", "5"}));
    auto detail = Rows(slkm, keys.password);
    ASSERT_EQ(detail.size(), 2u);
    EXPECT_EQ(detail[0][2] + "," + detail[0][3] + "," + detail[0][5], "管理费用,工资,真");
    EXPECT_EQ(detail[1][2] + "," + detail[1][3] + "," + detail[1][5], "现金,零用,假");
    EXPECT_EQ(detail[1][0] + detail[1][1], "");
  }
  // The generator's configuration matches its chart of accounts.
  std::string error;
  ASSERT_TRUE(WriteAccountConfiguration(prog / "cspz.ini", &error)) << error;
  EXPECT_TRUE(InitSubjectLevels(prog.path(), keys.module));
  auto first = Rows(zzkm, keys.password);
  std::vector<std::string> ledgers;
  for (const auto& r : first) ledgers.push_back(r[0]);
  for (const char* a : {"现金", "管理费用", "应收账款", "应付账款"})
    EXPECT_NE(std::find(ledgers.begin(), ledgers.end(), a), ledgers.end()) << GbkToUtf8(a);
  // A missing slkm.edb leaves the detail accounts unwritten and says so.
  ASSERT_TRUE(DeleteFileAt(slkm));
  EXPECT_FALSE(InitSubjectLevels(prog.path(), keys.module));
  EXPECT_EQ(Rows(zzkm, keys.password).size(), first.size());
}

TEST_F(FirstRun, DemoDataSetHoldsWhatTheProgramReads) {
  SetUpDemoSet();
  const std::string ys = prog / "ys";
  // Every catalogue table outside lsk and rgk is there, with the table password.
  for (const TableSchema& s : AllTableSchemas()) {
    if (s.folder == "lsk" || s.folder == "rgk") continue;
    std::string file =
        s.key == "spltw" ? SalesLineFileName(std::to_string(SplitDate(Now()).year)) : s.file;
    const std::string path = JoinPath(JoinPath(ys, s.folder), file);
    std::vector<std::string> want;
    for (const auto& f : s.fields) want.push_back(f.name);
    EXPECT_EQ(FieldNames(path, keys.password), want) << GbkToUtf8(path);
  }
  // flsz is a tree table, the wage voucher's accounts are in the chart.
  auto tree = Rows(ys + "\\spk\\flsz.edb", keys.password);
  ASSERT_GE(tree.size(), 2u);
  EXPECT_EQ(tree.front()[4], "3");
  EXPECT_EQ(tree.back()[4], "0");
  bool cash = false, wage = false;
  for (const auto& r : Rows(ys + "\\hsk\\zzkm.edb", keys.password)) cash = cash || r[0] == "现金";
  for (const auto& r : Rows(ys + "\\hsk\\slkm.edb", keys.password))
    wage = wage || (r[2] == "管理费用" && r[3] == "工资");
  EXPECT_TRUE(cash);
  EXPECT_TRUE(wage);
  EXPECT_GE(Rows(ys + "\\spk\\spkc.edb", keys.password).size(), 2u);
  // Commission tiers that rise with the sales total.
  auto tiers = Rows(ys + "\\tck\\zetc.edb", keys.password);
  ASSERT_GE(tiers.size(), 2u);
  for (size_t i = 1; i < tiers.size(); ++i) EXPECT_EQ(tiers[i][0], tiers[i - 1][1]);
  // The customer table opens together with its index files, and they follow its records.
  TableDatabase db;
  const std::string khk = ys + "\\khk\\";
  ASSERT_TRUE(db.Open(khk + "khsz.edb", keys.password,
                      {khk + "dwbh.enx", khk + "dwmc.enx", khk + "qy.enx"}))
      << GbkToUtf8(db.LastError());
  ASSERT_TRUE(db.Append({"800000", "测试客户"}));
  ASSERT_TRUE(db.UseIndex("dwmc"));
  ASSERT_TRUE(db.First());
  EXPECT_TRUE(db.FindNext(TableCondition::Text("单位名称", "测试客户")));
  EXPECT_TRUE(db.Empty() && db.RebuildIndexes());
  EXPECT_TRUE(db.Close());
}

}  // namespace
}  // namespace kelvra
