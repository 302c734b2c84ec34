/*
 * Builds suppliers, customers and their supporting tables by looping over the word lists, so the
 * names are combinations of province, city, brand and industry while contacts, telephones and
 * amounts are drawn at random. The supplier and customer writers collect name and amount pairs in
 * memory as they append. Once the partner table is closed, those pairs replace the matching detail
 * accounts in slkm.edb, which keeps the ledger equal to the partner records. The order matters
 * because one shared handle serves the tables in turn.
 */
#include "maintenance/rules/demo_partners.h"

#include <utility>
#include <vector>

#include "core/files/files.h"
#include "core/table/tree_stream.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// Contact puts one of these after a surname to form a person's name.
const char* const kCapitalDigits[] = {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const kRegions[] = {"东区", "南区", "西区", "北区", "中心区"};
const char* const kLevels[] = {"一级会员", "二级会员", "三级会员", "四级会员", "五级会员"};
// The same figures in the same order as the discount column of the levels in WriteDemoCustomers; a
// customer's discount matches its level only while both lists agree.
const char* const kDiscounts[] = {"0.75", "0.8", "0.85", "0.9", "0.95"};

// Takes the words in the order DemoCompanyName joins them, without the suffix, so the code follows
// the company name.
std::string Mnemonic(const DemoWords& w, int p, int c, int b, int i) {
  return PinyinInitial(DemoEntry(w.provinces, p)) + PinyinInitial(DemoCity(w, p, c)) +
         PinyinInitial(DemoEntry(w.brands, b)) + PinyinInitial(DemoEntry(w.industries, i));
}

std::string Contact(const DemoRun& run) {
  return DemoEntry(run.words.surnames, run.Random(1, 20)) + kCapitalDigits[run.Random(1, 9) - 1];
}

// Three digits and eight digits make eleven: 135 and 45678901 give 13545678901.
std::string Telephone(const DemoRun& run) {
  return run.RandomText(130, 139) + run.RandomText(22222222, 88888888);
}

// The industry is not part of the street name, so companies differing only in industry share it
// and vary by the drawn house number.
std::string Address(const DemoRun& run, int p, int c, int b) {
  const DemoWords& w = run.words;
  return RemoveBlanks(DemoEntry(w.provinces, p) + DemoCity(w, p, c) + DemoEntry(w.brands, b)) +
         "大道" + run.RandomText(1, 200) + "号";
}

// Replaces the detail accounts of one ledger account in slkm.edb with the given ones.
bool ReplaceDetailAccounts(DemoRun& run, const char* ledger, const char* flag,
                           const std::vector<std::pair<std::string, int>>& accounts) {
  DemoTables& t = run.tables;
  const std::string table = JoinPath(run.in.accountingFolder, "slkm.edb");
  if (!t.Open(table)) return false;
  // Rows of other ledger accounts stay, so the supplier and customer runs can both write to
  // slkm.edb without erasing each other's accounts.
  t.Db().DeleteMatching(TableCondition::Text("总账科目", ledger));
  if (!t.Db().Purge()) return t.Fail("slkm.edb: " + t.Db().LastError());
  for (const auto& [name, amount] : accounts)
    if (!t.Append({"", "", ledger, name, static_cast<double>(amount), flag})) return false;
  return t.Db().Close() || t.Fail("slkm.edb: " + t.Db().LastError());
}

bool OpenEmpty(DemoRun& run, const std::string& table) {
  DemoTables& t = run.tables;
  if (!t.Open(table)) return false;
  return t.Db().Empty() || t.Fail(table + ": " + t.Db().LastError());
}

bool CloseTable(DemoRun& run) {
  DemoTables& t = run.tables;
  const std::string path = t.Db().CurrentPath();
  return t.Db().Close() || t.Fail(path + ": " + t.Db().LastError());
}

}  // namespace

// The commission links rebuild customer names with this function, so the same indexes and suffix
// must keep giving the same text. Blanks are removed from the words but not from the suffix.
std::string DemoCompanyName(const DemoWords& w, int p, int c, int b, int i, const char* suffix) {
  return RemoveBlanks(DemoEntry(w.provinces, p) + DemoCity(w, p, c) + DemoEntry(w.brands, b) +
                      DemoEntry(w.industries, i)) +
         suffix;
}

// StageAll passes these on so that the index files are staged along with khsz.edb.
std::vector<std::string> DemoCustomerIndexes(const std::string& customerFolder) {
  return {JoinPath(customerFolder, "dwbh.enx"), JoinPath(customerFolder, "dwmc.enx"),
          JoinPath(customerFolder, "qy.enx")};
}

// The tree is stored flat, each province followed by its ten cities, which makes 110 records.
// Depth 1 or 2 tells the two apart.
bool WriteDemoSupplierCategories(DemoRun& run) {
  if (!OpenEmpty(run, JoinPath(run.in.supplierFolder, "gyfl.edb"))) return false;
  std::vector<TreeNodeRecord> records;
  for (int p = 1; p <= 10; ++p) {
    TreeNodeRecord province;
    province.caption = DemoEntry(run.words.provinces, p);
    province.depth = 1;
    records.push_back(province);
    for (int c = 1; c <= 10; ++c) {
      TreeNodeRecord city;
      city.caption = DemoCity(run.words, p, c);
      city.depth = 2;
      records.push_back(city);
    }
  }
  // Writing waits until the list is complete because the position flag needs the total as well as
  // the position. Positions count from 1: the first province is 1, its cities 2 to 11, the second
  // province 12.
  for (size_t k = 0; k < records.size(); ++k) {
    const TreeNodeRecord& r = records[k];
    if (!run.tables.Append({r.caption, 0, 0, static_cast<int>(k + 1),
                            TreePositionFlag(k + 1, records.size()), r.depth}))
      return false;
  }
  return CloseTable(run);
}

// The loops give 10 x 10 x 4 x 5 = 2000 suppliers.
bool WriteDemoSuppliers(DemoRun& run) {
  DemoTables& t = run.tables;
  if (!OpenEmpty(run, JoinPath(run.in.supplierFolder, "gysz.edb"))) return false;
  const DemoWords& w = run.words;
  std::vector<std::pair<std::string, int>> payables;
  for (int p = 1; p <= 10; ++p)
    for (int c = 1; c <= 10; ++c)
      for (int b = 1; b <= 4; ++b)
        for (int i = 1; i <= 5; ++i) {
          const int amount = run.Random(900, 6880);
          const std::string name = DemoCompanyName(w, p, c, b, i, "供货公司");
          // The two draws are not padded, so 1 and 11 give the same text as 11 and 1. Contract
          // numbers can repeat and must not serve as a key.
          const std::string contract = "CG2010" + run.RandomText(1, 12) + run.RandomText(1, 30);
          // The record count is read before the row is added and the table starts empty, so
          // numbers run from 900000 to 901999. The last cell joins province and city from the same
          // words as the category captions in gyfl.edb.
          if (!t.Append({std::to_string(900000 + t.Db().RecordCount()), name,
                         Mnemonic(w, p, c, b, i), Contact(run), Telephone(run), contract,
                         std::to_string(amount), Address(run, p, c, b),
                         DemoEntry(w.provinces, p) + "\\" + DemoCity(w, p, c)}))
            return false;
          payables.emplace_back(name, amount);
        }
  // The supplier table has to be closed here because the next call opens slkm.edb on the same
  // handle.
  if (!CloseTable(run)) return false;
  return ReplaceDetailAccounts(run, "应付账款", "假 ", payables);
}

bool WriteDemoCustomers(DemoRun& run) {
  DemoTables& t = run.tables;
  const std::string folder = run.in.customerFolder;
  if (!OpenEmpty(run, JoinPath(folder, "fqsz.edb"))) return false;
  // The count grows with each append, so the regions are numbered 10001 to 10005.
  for (const char* region : kRegions)
    if (!t.Append({10001 + static_cast<int>(t.Db().RecordCount()), region})) return false;
  if (!CloseTable(run)) return false;

  if (!OpenEmpty(run, JoinPath(folder, "khjb.edb"))) return false;
  struct Level {
    const char *credit, *returns, *discount, *points, *quota, *overdraw, *ratio, *upgrade;
  } const levels[5] = {{"可", "可", "0.75", "可", "20000", "否", "1", "可"},
                       {"可", "可", "0.8", "可", "1500", "否", "1", "可"},
                       {"否", "可", "0.85", "可", "10000", "否", "1", "否"},
                       {"否", "否", "0.9", "可", "5000", "可", "0.8", "否"},
                       {"否", "否", "0.95", "否", "10000", "可", "0.8", "否"}};
  // The five levels share the same dates, from the run's day to five months later.
  for (int k = 0; k < 5; ++k) {
    const Level& l = levels[k];
    if (!t.Append({kLevels[k], l.credit, l.returns, l.discount, l.points, l.quota, l.overdraw,
                   l.ratio, l.upgrade, TableValue::Date(run.today),
                   TableValue::Date(AddMonths(run.today, 5))}))
      return false;
  }
  if (!CloseTable(run)) return false;

  if (!OpenEmpty(run, JoinPath(folder, "khsz.edb"))) return false;
  const DemoWords& w = run.words;
  std::vector<std::pair<std::string, int>> receivables;
  // The loops give 10 x 10 x 3 x 5 = 1500 customers, numbered 800000 to 801499.
  for (int p = 1; p <= 10; ++p)
    for (int c = 1; c <= 10; ++c)
      for (int b = 1; b <= 3; ++b)
        for (int i = 1; i <= 5; ++i) {
          const int amount = run.Random(900, 6880);
          // Kept in a variable because it is used twice in the row, alone and after "K".
          const std::string number = std::to_string(800000 + t.Db().RecordCount());
          const std::string name = DemoCompanyName(w, p, c, b, i, "销售公司");
          const std::string contact = Contact(run);
          const std::string contract = "PF2010" + run.RandomText(1, 12) + run.RandomText(1, 30);
          const std::string address = Address(run, p, c, b);
          // The industry index also picks level, region and discount: i = 1 gives 一级会员, 东区 and
          // 0.75. The two derived amounts are a sixth and a half of the total, so 1000 gives
          // 166.67 and 500.
          if (!t.Append({number, name, contact, kLevels[i - 1], contract, "K" + number, address,
                         NumberToText(RoundTo(amount / 6.0, 2)),
                         NumberToText(RoundTo(amount / 2.0, 2)), Telephone(run), kRegions[i - 1],
                         std::to_string(amount), run.RandomText(111111, 999999),
                         Mnemonic(w, p, c, b, i), kDiscounts[i - 1]}))
            return false;
          // The ledger gets the very amount stored in the customer row, so the two agree.
          receivables.emplace_back(name, amount);
        }
  if (!CloseTable(run)) return false;
  return ReplaceDetailAccounts(run, "应收账款", "真 ", receivables);
}

}  // namespace kelvra
