/*
 * Writes the commission tables one after another through the run's shared table handle, so a table
 * is closed before the next is opened. It depends on earlier steps of the same run: the roster
 * supplies the salespeople, and the region table written with the customers gives the number of
 * regions. Products are copied in from the goods table, then given randomly drawn rates. The first
 * failure returns false and leaves the rest unwritten; the caller then drops the working copies.
 */
#include "maintenance/rules/demo_commission.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/table_db.h"
#include "core/text/text.h"
#include "core/text/text_table.h"
#include "maintenance/rules/demo_partners.h"

namespace kelvra {

const char* const kDemoCommissionRates[8] = {"0.05", "0.055", "0.06", "0.065",
                                             "0.07", "0.075", "0.08", "0.085"};

namespace {

// Rows are parted by "&" and cells by "!". Adjacent "!" hold empty cells, so every row has five:
// "固定比例!!!0.8!0.03" is the name, two empty cells, 0.8 and 0.03. Each numbered band starts where
// the one before it ends.
constexpr const char* kSchemeRows =
    "固定比例!!!0.8!0.03&分段比例1!100!1000!!0.02&分段比例2!1000!3000!!0.03&"
    "分段比例3!3000!6000!!0.04&分段比例4!6000!10000000!!0.06";

// The customer links: province, city, brand, industry, salesperson (1-5), scheme.
struct Link {
  int p, c, b, i, person;
  const char* scheme;
};
// Province, city, brand and industry must stay inside the loops of WriteDemoCustomers (10, 10, 3
// and 5). DemoCompanyName then gives the name of a customer that exists in khsz.edb.
const Link kLinks[9] = {
    {1, 1, 1, 5, 1, "固定比例"}, {1, 3, 1, 5, 2, "分段比例"},  {1, 4, 1, 5, 1, "分段比例"},
    {1, 4, 3, 5, 2, "分段比例"}, {1, 5, 3, 5, 1, "固定比例"},  {1, 6, 3, 5, 4, "固定比例"},
    {1, 9, 1, 5, 3, "固定比例"}, {1, 10, 1, 5, 2, "分段比例"}, {2, 1, 2, 5, 5, "固定比例"}};

std::string Rate(const DemoRun& run) { return kDemoCommissionRates[run.Random(1, 8) - 1]; }

// An empty part returns before the split, so the empty() tests in BuildRegionRateTable do not
// depend on what splitting an empty string yields.
std::vector<std::string> Items(const std::string& part) {
  std::vector<std::string> out;
  if (part.empty()) return out;
  for (const std::string& item : SplitText(part, "!")) out.push_back(item);
  return out;
}

bool AppendRows(DemoTables& t, const std::string& rows) {
  for (const std::string& row : SplitText(rows, "&")) {
    std::vector<TableValue> values;
    for (const std::string& cell : SplitText(row, "!")) values.emplace_back(cell);
    if (!t.Append(values)) return false;
  }
  return true;
}

// The path is taken before closing so that the failure message can still name the table.
bool Close(DemoTables& t) {
  const std::string path = t.Db().CurrentPath();
  return t.Db().Close() || t.Fail(path + ": " + t.Db().LastError());
}

bool OpenEmpty(DemoTables& t, const std::string& table) {
  return t.Open(table) && (t.Db().Empty() || t.Fail(table + ": " + t.Db().LastError()));
}

}  // namespace

void SplitProductHeader(const std::string& header, std::vector<std::string>* a,
                        std::vector<std::string>* b) {
  *a = Items(PickPart(header, 1, "&"));
  *b = Items(PickPart(header, 2, "&"));
}

// The five is fixed here, while BuildRegionRateTable is given the count from fqsz.edb. The two
// agree because WriteDemoCustomers writes five regions; change them together.
std::string BuildRegionRateList(const DemoRun& run) {
  std::vector<std::string> rates;
  for (int k = 0; k < 5; ++k) rates.push_back(Rate(run));
  return JoinText(rates, "/");
}

// With the header "红!蓝&S!M!L" a region becomes two groups of three rates, "r!r!r&r!r!r", so five
// regions take 30 draws. An empty result tells the caller to use the plain rate list.
std::string BuildRegionRateTable(const DemoRun& run, const std::string& header, int regionCount) {
  std::vector<std::string> a, b;
  SplitProductHeader(header, &a, &b);
  if (a.empty() || b.empty()) return "";
  std::vector<std::string> regions;
  for (int r = 0; r < regionCount; ++r) {
    std::vector<std::string> groups;
    for (size_t i = 0; i < a.size(); ++i) {
      std::vector<std::string> rates;
      for (size_t j = 0; j < b.size(); ++j) rates.push_back(Rate(run));
      groups.push_back(JoinText(rates, "!"));
    }
    regions.push_back(JoinText(groups, "&"));
  }
  return JoinText(regions, "/");
}

bool WriteDemoCommission(DemoRun& run) {
  DemoTables& t = run.tables;
  const std::string password = run.in.tablePassword;
  if (!OpenEmpty(t, DemoCommissionPath(run, "fcbl.edb")) || !AppendRows(t, kSchemeRows) ||
      !Close(t))
    return false;

  // The roster just written: its names in record order.
  std::vector<std::string> staff;
  const std::string roster = DemoPersonnelPath(run, "hmc.edb");
  if (!t.Open(roster)) return false;
  for (t.Db().First(); !t.Db().Eof(); t.Db().Next()) staff.push_back(t.Db().GetText("姓名"));
  t.Db().Close();
  // The links index up to the fifth name, so a shorter roster would read past the end of the
  // vector.
  if (staff.size() < 5) return t.Fail("花名册不足五人，不能生成提成业务员");

  if (!OpenEmpty(t, DemoCommissionPath(run, "glyg.edb"))) return false;
  for (const Link& l : kLinks)
    if (!t.Append({DemoCompanyName(run.words, l.p, l.c, l.b, l.i, "销售公司"),
                   staff[static_cast<size_t>(l.person) - 1], l.scheme}))
      return false;
  if (!Close(t)) return false;

  if (!t.Open(JoinPath(run.in.customerFolder, "fqsz.edb"))) return false;
  const int regionCount = static_cast<int>(t.Db().RecordCount());
  t.Db().Close();

  // The product table is read as it stands; a table of fewer than two products has no header.
  const std::string products = JoinPath(run.in.programFolder, "spk\\spkc.edb");
  std::string header;
  {
    // The product table is not among the staged tables, so it is read with a handle of its own,
    // closed again before AppendFrom reads the same file.
    TableDatabase goods;
    if (!goods.Open(products, password)) return t.Fail(products + ": " + goods.LastError());
    if (goods.RecordCount() >= 2 && goods.GoTo(2)) header = goods.GetText("表头");
    goods.Close();
  }
  const std::string rates = DemoCommissionPath(run, "tcb.edb");
  if (!OpenEmpty(t, rates)) return false;
  if (!t.Db().AppendFrom(products, password)) return t.Fail(rates + ": " + t.Db().LastError());
  const uint32_t count = t.Db().RecordCount();
  // Record 2 is the product whose 表头 was read above. This holds because tcb.edb was emptied first
  // and relies on AppendFrom keeping the record order. It gets the full table when the header has
  // both parts; other records get five rates and keep their 方式 as copied.
  for (uint32_t n = 1; n <= count; ++n) {
    if (!t.Db().GoTo(n)) return t.Fail(rates + ": " + t.Db().LastError());
    const std::string table = n == 2 ? BuildRegionRateTable(run, header, regionCount) : "";
    if (!table.empty()) {
      if (!t.Set("提成比例", table) || !t.Set("方式", true)) return false;
    } else if (!t.Set("提成比例", BuildRegionRateList(run))) {
      return false;
    }
  }
  if (!Close(t)) return false;

  // The ini file is not written through the table handle, so its working path has to be asked for
  // explicitly.
  const std::string ini = t.Work(DemoCommissionPath(run, "tc.ini"));
  if (!WriteIniText(ini, "tcfa", "xzfa", "2")) return t.Fail("不能写入 " + ini);

  // The commission staff: the roster as it now stands, in place of what the table held.
  if (!OpenEmpty(t, DemoPersonnelPath(run, "tcyg.edb"))) return false;
  for (const std::string& name : staff)
    if (!t.Append({name})) return false;
  return Close(t);
}

}  // namespace kelvra
