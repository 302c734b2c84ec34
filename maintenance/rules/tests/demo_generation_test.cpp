/*
 * Runs the demonstration data generator on a prepared program folder and checks the tables it
 * writes: row counts, value ranges, and the links between departments, staff, customers, accounts
 * and commission rates. The fixture fixes the random seed and the day, so a run can be repeated
 * and its dates are known. Most tests call Generate and then read the tables back from disk.
 * Others first alter a table, remove one or let an append fail, and compare snapshots to see that
 * a stopped run leaves the tables as they were. The delivered products are also put through the
 * repair rules.
 */
#include "maintenance/rules/demo_generation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/text/text.h"
#include "maintenance/rules/demo_commission.h"
#include "maintenance/rules/demo_partners.h"
#include "maintenance/rules/demo_personnel.h"
#include "maintenance/rules/repair_rules.h"
#include "maintenance/rules/tests/demo_fixture.h"

namespace kelvra {
namespace {

using testing::DemoProgramFolder;
using testing::SeededRandom;
using testing::Snapshot;
using testing::TableRows;

class DemoGeneration : public DemoProgramFolder {
 protected:
  // The personnel and commission folders are not set here, yet the tests find those tables in rsk
  // and tck below programFolder.
  DemoDataInputs Inputs(int scope) {
    DemoDataInputs in;
    in.tablePassword = keys.password;
    in.programFolder = prog.path();
    in.supplierFolder = prog / "gyk";
    in.accountingFolder = prog / "hsk";
    in.customerFolder = prog / "khk";
    in.scope = scope;
    return in;
  }
  // A new random source is made from the seed on each call, so equal seeds give equal data
  // whatever ran before. A today of 0 stands for 15 June 2025, which keeps the results independent
  // of the clock, and failAfter is 0 for a run without a forced failure.
  bool Generate(int scope, uint32_t seed = 7, int failAfter = 0, DateValue today = 0) {
    DemoGenerationOptions options;
    options.random = SeededRandom(seed);
    options.today = today != 0 ? today : MakeDate(2025, 6, 15);
    options.failAppendAfter = failAfter;
    // Cleared so that a message found afterwards belongs to this run.
    error.clear();
    return GenerateDemoData(db, Inputs(scope), StandardDemoWords(), options, nullptr, &error);
  }
  std::vector<std::vector<std::string>> Rows(const std::string& rel) {
    return TableRows(prog / rel, keys.password);
  }
  TableDatabase db;
  std::string error;
};

TEST(DemoWords, ListsHaveTheirSizes) {
  const DemoWords w = StandardDemoWords();
  EXPECT_EQ(DemoList(w.provinces).size(), 10u);
  EXPECT_EQ(SplitText(w.cities, "|").size(), 10u);
  // Cities are nested: groups divided by a bar, ten names in each. Ten provinces and 10 x 10
  // cities make the 110 supplier categories checked further down.
  for (const std::string& group : SplitText(w.cities, "|")) EXPECT_EQ(DemoList(group).size(), 10u);
  EXPECT_EQ(w.industries, "服装、糖业、酒业、香烟、蔬菜、水果、建材、粮油、调料、电子");
  EXPECT_EQ(DemoList(w.brands).size(), 19u);
  EXPECT_EQ(DemoList(w.surnames).size(), 20u);
  EXPECT_EQ(DemoList(w.namePool1).size(), 99u);
  EXPECT_EQ(DemoList(w.namePool2).size(), 100u);
  EXPECT_EQ(DemoList(w.namePool3).size(), 113u);
  // The texts are GBK, where a Chinese character takes two bytes. Each entry must be a single
  // character, and the name lengths checked later (6 bytes for three characters) build on that.
  for (const std::string* pool : {&w.namePool1, &w.namePool2, &w.namePool3, &w.surnames})
    for (const std::string& ch : DemoList(*pool)) EXPECT_EQ(ch.size(), 2u) << GbkToUtf8(ch);
}

TEST(DemoDepartments, FormATreeOf175) {
  const std::vector<TreeNodeRecord> r = DemoDepartmentRecords(StandardDemoWords());
  ASSERT_EQ(r.size(), 175u);
  EXPECT_EQ(r[0].caption, "集团总部");
  EXPECT_EQ(r[0].flag, 3);
  EXPECT_EQ(r.back().flag, 0);
  EXPECT_EQ(r[7].caption, "湖南长沙分公司");
  // The headings checked here lie seven records apart (0, 7, 14, 21), which leaves room for six
  // departments below each. Over the whole list that gives 25 headings and 150 others, 175 in all.
  EXPECT_EQ(r[14].caption, "长沙第1制造厂");
  EXPECT_EQ(r[21].caption, "株洲第2制造厂");
  int previous = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    // Values count from 1 in list order. Of the flags, the first record has 3, the last 0 and
    // those between have 2.
    EXPECT_EQ(r[i].value, static_cast<int>(i + 1));
    if (i > 0 && i + 1 < r.size()) EXPECT_EQ(r[i].flag, 2);
    EXPECT_LE(r[i].depth, previous + 1) << i;  // the tree box refuses a jump of two levels
    previous = r[i].depth;
  }
}

TEST_F(DemoGeneration, PersonnelScopeWritesDepartmentsAndRosterOnly) {
  const auto before = Snapshot(prog.path());
  ASSERT_TRUE(Generate(6)) << GbkToUtf8(error);
  const auto after = Snapshot(prog.path());
  // New and altered paths go in under the plain name and lost ones with a mark, so the set below
  // also proves that no file vanished.
  std::set<std::string> changed;
  for (const auto& [path, bytes] : after) {
    auto it = before.find(path);
    if (it == before.end() || it->second != bytes) changed.insert(path);
  }
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) changed.insert(path + " (gone)");
  EXPECT_EQ(changed, std::set<std::string>(
                         {"rsk\\hmc.edb", "rsk\\hmc.edt", "rsk\\rsbm.edb", "spk\\spfl.dat"}));

  EXPECT_EQ(Rows("rsk\\rsbm.edb").size(), 175u);
  const auto roster = Rows("rsk\\hmc.edb");
  ASSERT_EQ(roster.size(), 450u);
  // Every 部门 is the path of a department without sub-departments.
  DemoTreeModel tree;
  // The tree is read back from the written table, so the department paths come from what is on
  // disk and not from the list in memory.
  TableDatabase t;
  ASSERT_TRUE(t.Open(prog / "rsk\\rsbm.edb", keys.password));
  ASSERT_TRUE(FillTreeFromTable(t, tree, prog / "rsk\\rsbm.edb"));
  t.Close();
  std::set<std::string> leaves;
  // Items stand in tree order with the first child directly after its parent. An item is therefore
  // a leaf when the next one has another parent, or when it is the last.
  for (int i = 0; i < tree.ItemCount(); ++i)
    if (!(i + 1 < tree.ItemCount() && tree.ItemParent(i + 1) == i))
      leaves.insert(TreeNodePath(tree, i));
  EXPECT_EQ(leaves.size(), 150u);
  EXPECT_TRUE(leaves.count("湖南长沙分公司\\长沙第1制造厂\\劳资部"));
  EXPECT_TRUE(leaves.count("湖南长沙分公司\\办公室"));

  TableDatabase h;
  ASSERT_TRUE(h.Open(prog / "rsk\\hmc.edb", keys.password));
  std::set<std::string> numbers;
  std::map<std::string, int> perDepartment;
  const DateValue today = MakeDate(2025, 6, 15);
  // Goes up with each record, so the file numbers must run without a gap in table order, from
  // 10000 to 10449.
  int n = 10000;
  for (h.First(); !h.Eof(); h.Next(), ++n) {
    const std::string number = h.GetText("档案编号");
    EXPECT_EQ(number, std::to_string(n));
    numbers.insert(number);
    EXPECT_EQ(h.GetText("姓名").size(), 6u);
    const std::string department = h.GetText("部门");
    EXPECT_TRUE(leaves.count(department)) << GbkToUtf8(department);
    ++perDepartment[department];
    const DateValue born = h.GetDate("出生年月");
    // With today at 15 June 2025 the birth dates must lie between 15 June 1985 and 15 June 2007,
    // both included.
    EXPECT_LE(born, AddYears(today, -18));
    EXPECT_GE(born, AddYears(today, -40));
    for (const char* field : {"入本单位时间", "参加工作时间"}) {
      EXPECT_LE(h.GetDate(field), AddYears(today, -1));
      EXPECT_GE(h.GetDate(field), AddYears(today, -40));
    }
    const std::string bank = h.GetText("银行帐号");
    EXPECT_EQ(bank.substr(0, 4), "6222");
    EXPECT_GE(bank.size(), 15u);
    EXPECT_EQ(h.GetText("身份证号码").size(), 18u);
    EXPECT_EQ(h.GetText("手机号码").size(), 11u);
    EXPECT_NE(h.GetText("电子邮件").find('@'), std::string::npos);
  }
  h.Close();
  EXPECT_EQ(numbers.size(), 450u);
  // 150 leaf departments with three people each give the 450 records of the roster.
  for (const auto& [d, count] : perDepartment) EXPECT_EQ(count, 3) << GbkToUtf8(d);
}

TEST_F(DemoGeneration, RerunReplacesInsteadOfAdding) {
  // The two runs use different seeds, so the second has new data to write. Appending instead of
  // replacing would double the counts below, for example 900 people instead of 450.
  ASSERT_TRUE(Generate(31, 1)) << GbkToUtf8(error);
  ASSERT_TRUE(Generate(31, 2)) << GbkToUtf8(error);
  EXPECT_EQ(Rows("rsk\\rsbm.edb").size(), 175u);
  EXPECT_EQ(Rows("rsk\\hmc.edb").size(), 450u);
  EXPECT_EQ(Rows("rsk\\tcyg.edb").size(), 450u);
  EXPECT_EQ(Rows("gyk\\gysz.edb").size(), 2000u);
  EXPECT_EQ(Rows("khk\\khsz.edb").size(), 1500u);
  EXPECT_EQ(Rows("tck\\fcbl.edb").size(), 5u);
  EXPECT_EQ(Rows("tck\\glyg.edb").size(), 9u);
  // No working copy stays behind.
  for (const auto& [path, bytes] : Snapshot(prog.path()))
    EXPECT_EQ(PathFileName(path).rfind("~", 0), std::string::npos) << path;
}

TEST_F(DemoGeneration, FixedSeedRepeatsTheData) {
  ASSERT_TRUE(Generate(6, 42)) << GbkToUtf8(error);
  const auto first = Rows("rsk\\hmc.edb");
  ASSERT_TRUE(Generate(6, 42)) << GbkToUtf8(error);
  EXPECT_EQ(Rows("rsk\\hmc.edb"), first);
  // Another seed must change the roster. Without this check a generator that ignored the random
  // source would pass as well.
  ASSERT_TRUE(Generate(6, 43)) << GbkToUtf8(error);
  EXPECT_NE(Rows("rsk\\hmc.edb"), first);
}

TEST_F(DemoGeneration, SuppliersCustomersAndTheirAccounts) {
  // A detail account of another ledger account survives; old receivables are replaced.
  {
    TableDatabase s;
    ASSERT_TRUE(s.Open(prog / "hsk\\slkm.edb", keys.password));
    // A leftover from before the run. If it survived, there would be 1501 receivables, and looking
    // up its name among the new customers would throw.
    ASSERT_TRUE(s.Append({"X1", "2", "应收账款", "旧客户", 1.0, "真 "}));
    s.Close();
  }
  ASSERT_TRUE(Generate(31)) << GbkToUtf8(error);
  const DemoWords w = StandardDemoWords();

  const auto categories = Rows("gyk\\gyfl.edb");
  // Ten provinces, each followed by its ten cities, make 110 rows. Rows counts columns from 0, so
  // index 3 is the fourth field, a running number from 1, and index 4 the flag, which is 3 on the
  // first row and 0 on the last.
  ASSERT_EQ(categories.size(), 110u);
  EXPECT_EQ(categories[0][0], "湖南");
  EXPECT_EQ(categories[1][0], "长沙");
  EXPECT_EQ(categories[0][4], "3");
  EXPECT_EQ(categories[109][4], "0");
  EXPECT_EQ(categories[109][3], "110");

  const auto suppliers = Rows("gyk\\gysz.edb");
  ASSERT_EQ(suppliers.size(), 2000u);
  std::map<std::string, std::string> payable;
  for (size_t k = 0; k < suppliers.size(); ++k) {
    const auto& s = suppliers[k];
    // Numbers run from 900000 to 901999 in table order.
    EXPECT_EQ(s[0], std::to_string(900000 + k));
    EXPECT_TRUE(EndsWithText(s[1], "供货公司"));
    EXPECT_EQ(s[2].size(), 4u) << GbkToUtf8(s[2]);
    EXPECT_EQ(s[5].substr(0, 6), "CG2010");
    const int amount = std::stoi(s[6]);
    EXPECT_GE(amount, 900);
    EXPECT_LE(amount, 6880);
    // Keyed by company name, because the account rows below carry the name and not the number. Two
    // suppliers with one name would share an entry, and the amount check would fail unless their
    // amounts were equal.
    payable[s[1]] = s[6];
  }
  EXPECT_EQ(suppliers[0][1], DemoCompanyName(w, 1, 1, 1, 1, "供货公司"));
  EXPECT_EQ(suppliers[0][8], "湖南\\长沙");

  EXPECT_EQ(Rows("khk\\fqsz.edb"), (std::vector<std::vector<std::string>>{{"10001", "东区"},
                                                                          {"10002", "南区"},
                                                                          {"10003", "西区"},
                                                                          {"10004", "北区"},
                                                                          {"10005", "中心区"}}));
  const auto levels = Rows("khk\\khjb.edb");
  ASSERT_EQ(levels.size(), 5u);
  EXPECT_EQ(levels[4][0], "五级会员");
  EXPECT_EQ(levels[0][9], "2025年6月15日");
  // Five months after the run date in the row's other date field.
  EXPECT_EQ(levels[0][10], "2025年11月15日");

  const auto customers = Rows("khk\\khsz.edb");
  ASSERT_EQ(customers.size(), 1500u);
  std::map<std::string, std::string> receivable;
  for (size_t k = 0; k < customers.size(); ++k) {
    const auto& c = customers[k];
    EXPECT_EQ(c[0], std::to_string(800000 + k));
    EXPECT_EQ(c[5], "K" + c[0]);
    // Level, region and discount go round in step, five at a time. Customer 7 has i = 2 and so
    // gets 三级会员, 西区 and 0.85.
    const int i = static_cast<int>(k % 5);
    EXPECT_EQ(c[3], std::vector<std::string>(
                        {"一级会员", "二级会员", "三级会员", "四级会员", "五级会员"})[i]);
    EXPECT_EQ(c[10], std::vector<std::string>({"东区", "南区", "西区", "北区", "中心区"})[i]);
    EXPECT_EQ(c[14], std::vector<std::string>({"0.75", "0.8", "0.85", "0.9", "0.95"})[i]);
    // Two other fields are derived from this amount, a sixth and a half of it, each rounded to two
    // decimals: 1000 gives 166.67 and 500.
    const double amount = TextToNumber(c[11]);
    EXPECT_EQ(c[7], NumberToText(RoundTo(amount / 6, 2)));
    EXPECT_EQ(c[8], NumberToText(RoundTo(amount / 2, 2)));
    receivable[c[1]] = c[11];
  }
  // The customer table's index still finds a customer by number.
  {
    TableDatabase k;
    // Opened together with its index definitions so that dwbh can be selected. Number 800777 is
    // the customer at position 777, whose card number is K followed by that number.
    ASSERT_TRUE(k.Open(prog / "khk\\khsz.edb", keys.password, DemoCustomerIndexes(prog / "khk")));
    ASSERT_TRUE(k.UseIndex("dwbh"));
    ASSERT_TRUE(k.FindNext(TableCondition::Text("单位编号", "800777")));
    EXPECT_EQ(k.GetText("会员卡号"), "K800777");
    k.Close();
  }

  int payables = 0, receivables = 0, others = 0;
  // Each generated account is traced back to its supplier or customer by name. at() throws on a
  // name that is not in the map, so an account without an owner fails the test as well.
  for (const auto& a : Rows("hsk\\slkm.edb")) {
    if (a[2] == "应付账款") {
      ++payables;
      EXPECT_EQ(payable.at(a[3]), a[4]);
      // The trailing blank is part of the stored text, and the comparison is exact.
      EXPECT_EQ(a[5], "假 ");
    } else if (a[2] == "应收账款") {
      ++receivables;
      EXPECT_EQ(receivable.at(a[3]), a[4]) << GbkToUtf8(a[3]);
    } else {
      ++others;
    }
  }
  EXPECT_EQ(payables, 2000);
  EXPECT_EQ(receivables, 1500);
  EXPECT_EQ(others, 5);  // the demonstration set's other detail accounts
}

TEST_F(DemoGeneration, CommissionLinksCustomersAndStaff) {
  // The second product names two row and three column captions.
  {
    TableDatabase g;
    ASSERT_TRUE(g.Open(prog / "spk\\spkc.edb", keys.password));
    ASSERT_TRUE(g.GoTo(2));
    // The ampersand divides row captions from column captions and the exclamation mark divides the
    // captions themselves: two colours by three sizes, so six rates per region.
    ASSERT_TRUE(g.SetValue("表头", "红色!蓝色&大!中!小"));
    g.Close();
  }
  ASSERT_TRUE(Generate(31)) << GbkToUtf8(error);
  EXPECT_EQ(Rows("tck\\fcbl.edb"),
            (std::vector<std::vector<std::string>>{{"固定比例", "", "", "0.8", "0.03"},
                                                   {"分段比例1", "100", "1000", "", "0.02"},
                                                   {"分段比例2", "1000", "3000", "", "0.03"},
                                                   {"分段比例3", "3000", "6000", "", "0.04"},
                                                   {"分段比例4", "6000", "10000000", "", "0.06"}}));
  // Links hold names, not numbers, so the customer names and the staff names are gathered to look
  // them up.
  std::set<std::string> customers, staff;
  for (const auto& c : Rows("khk\\khsz.edb")) customers.insert(c[1]);
  for (const auto& s : Rows("rsk\\tcyg.edb")) staff.insert(s[0]);
  const auto links = Rows("tck\\glyg.edb");
  ASSERT_EQ(links.size(), 9u);
  for (const auto& l : links) {
    EXPECT_TRUE(customers.count(l[0])) << GbkToUtf8(l[0]);
    EXPECT_TRUE(staff.count(l[1])) << GbkToUtf8(l[1]);
    EXPECT_TRUE(l[2] == "固定比例" || l[2] == "分段比例");
  }
  EXPECT_EQ(links[8][0], DemoCompanyName(StandardDemoWords(), 2, 1, 2, 5, "销售公司"));

  const std::set<std::string> rates(std::begin(kDemoCommissionRates),
                                    std::end(kDemoCommissionRates));
  TableDatabase t;
  ASSERT_TRUE(t.Open(prog / "tck\\tcb.edb", keys.password));
  ASSERT_EQ(t.RecordCount(), 3u);
  for (t.First(); !t.Eof(); t.Next()) {
    const std::string text = t.GetText("提成比例");
    const std::vector<std::string> regions = SplitText(text, "/");
    // Only the second product has its 方式 field set, and its text is a table: five regions divided
    // by slashes, each with two rows of three rates, 30 in all. The other products have one rate
    // per region, five in all.
    if (t.RecordNumber() == 2) {
      EXPECT_TRUE(t.GetBool("方式"));
      ASSERT_EQ(regions.size(), 5u);
      for (const std::string& region : regions) {
        const auto groups = SplitText(region, "&");
        ASSERT_EQ(groups.size(), 2u);
        for (const std::string& g : groups) {
          const auto cells = SplitText(g, "!");
          ASSERT_EQ(cells.size(), 3u);
          for (const std::string& r : cells) EXPECT_TRUE(rates.count(r)) << r;
        }
      }
    } else {
      EXPECT_FALSE(t.GetBool("方式"));
      ASSERT_EQ(regions.size(), 5u) << text;
      for (const std::string& r : regions) EXPECT_TRUE(rates.count(r)) << r;
    }
  }
  t.Close();
  EXPECT_EQ(ReadIniText(prog / "tck\\tc.ini", "tcfa", "xzfa", ""), "2");
  // The commission staff are the roster's people.
  std::vector<std::string> names;
  for (const auto& r : Rows("rsk\\hmc.edb")) names.push_back(r[1]);
  std::vector<std::string> listed;
  for (const auto& r : Rows("rsk\\tcyg.edb")) listed.push_back(r[0]);
  // Compared as lists, so the staff table must have the same people in the same order as the
  // roster, repeated names included.
  EXPECT_EQ(listed, names);
}

// The products as delivered pass the repair: no invalid flag, a header with row and column
// captions, and matrices and totals that the repair leaves exactly as they are.
TEST_F(DemoGeneration, DeliveredProductsPassTheRepairUnchanged) {
  const std::vector<std::string> warehouses = {"1", "2", "3"};
  {
    TableDatabase g;
    ASSERT_TRUE(g.Open(prog / "spk\\spkc.edb", keys.password));
    ASSERT_EQ(g.RecordCount(), 3u);
    for (g.First(); !g.Eof(); g.Next()) {
      // The repair gets only this reader and hands back the values it would write. The record
      // stays untouched, so each proposed value can be compared with the stored one.
      auto read = [&](const std::string& f) { return g.GetText(f); };
      const std::string number = g.GetText("商品编号");
      ProductRepair r = RepairGoodsRecord(read, warehouses);
      EXPECT_EQ(r.invalidFlags, 0) << number;
      EXPECT_FALSE(r.headerCleared) << number;
      EXPECT_GT(r.writes.size(), 3u) << number;  // the matrices were rebuilt, not skipped
      for (const auto& [field, value] : r.writes)
        EXPECT_EQ(GbkToUtf8(value), GbkToUtf8(g.GetText(field)))
            << number << " " << GbkToUtf8(field);
    }
    g.Close();
  }
  // The whole run over the program folder: nothing to report, every record as it was (the
  // repair writes its fields in place, so the file's bytes may move).
  const auto before = Rows("spk\\spkc.edb");
  std::string repairError;
  TableDatabase work;
  GoodsRepairResult result = RepairGoodsTable(work, prog / "spk", keys.password, &repairError);
  EXPECT_TRUE(result.ok) << GbkToUtf8(repairError);
  EXPECT_EQ(result.products, 3);
  EXPECT_EQ(GbkToUtf8(result.summary), "");
  EXPECT_EQ(Rows("spk\\spkc.edb"), before);
}

// The full generation over the delivered products (no header written by the test): the second
// product's header gives its rate table.
TEST_F(DemoGeneration, DeliveredSecondProductGetsItsRateTable) {
  // Unlike the commission test above, nothing is written into the product first, so the two rows
  // and three columns found below come from the delivered header.
  ASSERT_TRUE(Generate(31)) << GbkToUtf8(error);
  TableDatabase t;
  ASSERT_TRUE(t.Open(prog / "tck\\tcb.edb", keys.password));
  ASSERT_TRUE(t.GoTo(2));
  EXPECT_TRUE(t.GetBool("方式"));
  const std::vector<std::string> regions = SplitText(t.GetText("提成比例"), "/");
  t.Close();
  ASSERT_EQ(regions.size(), 5u);
  for (const std::string& region : regions) {
    const auto groups = SplitText(region, "&");
    ASSERT_EQ(groups.size(), 2u) << region;  // 500g, 1kg
    for (const std::string& g : groups) EXPECT_EQ(SplitText(g, "!").size(), 3u) << g;
  }
}

TEST_F(DemoGeneration, OneProductOnlyGetsRateListsEverywhere) {
  {
    TableDatabase g;
    ASSERT_TRUE(g.Open(prog / "spk\\spkc.edb", keys.password));
    ASSERT_TRUE(g.GoTo(2));
    ASSERT_TRUE(g.DeleteCurrent());
    // Deleting leaves the record numbers alone until Purge, so the third product is still reached
    // as 3 after the second is deleted.
    ASSERT_TRUE(g.GoTo(3));
    ASSERT_TRUE(g.DeleteCurrent());
    ASSERT_TRUE(g.Purge());
    g.Close();
  }
  ASSERT_TRUE(Generate(31)) << GbkToUtf8(error);
  const auto goods = Rows("tck\\tcb.edb");
  // One product left gives one commission row. The run must succeed although there is no second
  // product to take a rate table.
  ASSERT_EQ(goods.size(), 1u);
}

TEST_F(DemoGeneration, FailedAppendHalfWayLeavesEveryTableAsItWas) {
  // A complete run comes first, so that the tables are full and the scratch tree file exists. The
  // failing runs use another seed, so any generated rows they left behind would show as a
  // difference.
  ASSERT_TRUE(Generate(31, 5)) << GbkToUtf8(error);
  const auto before = Snapshot(prog.path());
  // The first department, a supplier, a payable account, a customer and the last step's staff
  // list (appends counted over departments, categories, suppliers, accounts, regions, levels,
  // customers, accounts, schemes, links and staff).
  for (int failAfter : {1, 700, 2500, 5000, 7700}) {
    // With the row counts from the other tests, the list above reaches 175, 285, 2285, 4285, 4290,
    // 4295, 5795, 7295, 7300, 7309 and 7759. So 700 falls among the suppliers, 2500 among the
    // payables, 5000 among the customers and 7700 in the staff list.
    EXPECT_FALSE(Generate(31, 9, failAfter)) << failAfter;
    EXPECT_NE(error.find("磁盘已满"), std::string::npos) << GbkToUtf8(error);
    EXPECT_EQ(testing::ChangedPaths(Snapshot(prog.path()), before), testing::Paths()) << failAfter;
  }
}

TEST_F(DemoGeneration, AValueTooWideForItsFieldStopsTheGeneration) {
  // A roster design whose 手机号码 holds fewer bytes than a mobile number.
  const TableSchema* hmc = FindTableSchema("hmc");
  ASSERT_NE(hmc, nullptr);
  // The design text is changed before the fields are built from it: the width goes from 15 to 8
  // bytes, while the generated numbers have 11.
  std::vector<FieldDef> fields = RosterFields(
      ReplaceText(kDefaultFieldDesignList, "手机号码!10!15", "手机号码!10!8"), kDefaultClauseList);
  TableDatabase t;
  ASSERT_TRUE(t.CreateTable(prog / "rsk\\hmc.edb", fields));
  ASSERT_TRUE(t.Open(prog / "rsk\\hmc.edb"));
  // The new table is opened without a password and gets one here, since the generator opens the
  // tables with the installation's password.
  ASSERT_TRUE(t.SetPassword(keys.password));
  t.Close();
  const auto before = Snapshot(prog.path());
  EXPECT_FALSE(Generate(6));
  // The message must name the field that was too narrow.
  EXPECT_NE(error.find("手机号码"), std::string::npos) << GbkToUtf8(error);
  // Only the scratch tree file of the department tree is new.
  EXPECT_EQ(testing::ChangedPaths(Snapshot(prog.path()), before),
            testing::Paths({"spk\\spfl.dat (new)"}));
}

TEST_F(DemoGeneration, NumberAndNameAreFoundByName) {
  // A design that put 姓名 after a designed field and 档案编号 further down.
  std::vector<FieldDef> fields = RosterFields(kDefaultFieldDesignList, kDefaultClauseList);
  // Number and name leave the first two places. A generator that wrote by position would now put
  // them into the wrong fields, and the reads by name below would show it.
  std::swap(fields[0], fields[3]);
  std::swap(fields[1], fields[5]);
  TableDatabase t;
  ASSERT_TRUE(t.CreateTable(prog / "rsk\\hmc.edb", fields));
  ASSERT_TRUE(t.Open(prog / "rsk\\hmc.edb"));
  ASSERT_TRUE(t.SetPassword(keys.password));
  t.Close();
  ASSERT_TRUE(Generate(6)) << GbkToUtf8(error);
  ASSERT_TRUE(t.Open(prog / "rsk\\hmc.edb", keys.password));
  ASSERT_TRUE(t.First());
  EXPECT_EQ(t.GetText("档案编号"), "10000");
  EXPECT_EQ(t.GetText("姓名").size(), 6u);
  EXPECT_NE(t.GetText("在职职位"), "");
  t.Close();
}

TEST_F(DemoGeneration, DatesFromLeapDayAreValid) {
  // 29 February exists only in leap years. Going back 18 years leads to 2006, where February has
  // 28 days, so the day has to be adjusted.
  ASSERT_TRUE(Generate(31, 3, 0, MakeDate(2024, 2, 29))) << GbkToUtf8(error);
  TableDatabase t;
  ASSERT_TRUE(t.Open(prog / "rsk\\hmc.edb", keys.password));
  for (t.First(); !t.Eof(); t.Next()) {
    const CivilDate d = SplitDate(t.GetDate("出生年月"));
    EXPECT_LE(d.day, DaysInMonth(d.year, d.month));
    EXPECT_NE(t.GetText("出生年月"), "");
  }
  t.Close();
  ASSERT_TRUE(Generate(31, 3, 0, MakeDate(2025, 1, 31))) << GbkToUtf8(error);
  // Five months after 31 January would be 31 June, so the date falls back to the last day of that
  // month, the 30th.
  EXPECT_EQ(Rows("khk\\khjb.edb")[0][10], "2025年6月30日");
}

TEST_F(DemoGeneration, MissingTableChangesNothing) {
  // Removed before the snapshot, so its absence does not count as a change.
  ASSERT_TRUE(DeleteFileAt(prog / "khk\\khjb.edb"));
  const auto before = Snapshot(prog.path());
  EXPECT_FALSE(Generate(31));
  EXPECT_NE(error.find("khjb.edb"), std::string::npos) << GbkToUtf8(error);
  // Not even the scratch tree file may appear, so the missing table has to stop the run before the
  // departments are worked on.
  EXPECT_EQ(testing::ChangedPaths(Snapshot(prog.path()), before), testing::Paths());
}

}  // namespace
}  // namespace kelvra
