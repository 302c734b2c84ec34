// A month's wages at the size the payroll must handle: a set of 5,000 staff x 30 items (20
// earnings, 10 deductions). Loading the stored month into the wage grid, one cell edit to the
// totals brought up to date, and the save with its voucher; the save side by side with SQLite
// doing the same write (one transaction replacing the month's row and the voucher's lines).
// The commission fill for the same 5,000 staff over a year's sales-line table of 200,000 lines,
// both schemes, side by side with SQLite summing the same month per member through an index on
// seller and date.
#include <sqlite3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/datetime.h"
#include "core/text/money.h"
#include "core/text/text_convert.h"
#include "payroll/rules/commission.h"
#include "payroll/rules/commission_sources.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/sales_by_seller.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_table.h"

namespace {

using namespace kelvra;
namespace fs = std::filesystem;

constexpr int kStaff = 5000;
constexpr int kEarnings = 20;
constexpr int kDeductions = 10;

// Reports which step broke and aborts the whole run, so a failed step can't leave a plausible
// timing behind. Unlike assert, it also works when NDEBUG is defined, which matters because many
// calls with side effects sit inside its argument.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_payroll: %s failed\n", what);
    std::abort();
  }
}

// What the wage benchmarks share: the folders on disk, the wage set, the grid's header and a ready
// save request. The edit benchmark fills its grid from request.data, and both save benchmarks
// write from the same request, so the two sides store the same month.
struct Data {
  fs::path dir;
  std::string root;
  WageAccountSet set;
  WageTableHeader header;
  MonthWageSaveRequest request;
  std::string sqlite;
};

// Built on the first call and kept for the process, so repeated runs of a benchmark reuse it. The
// benchmarks call it before their timing loop, which keeps the set-up out of the measured time.
Data& D() {
  static Data d = [] {
    Data x;
    x.dir = fs::temp_directory_path() / "kelvra_bench_payroll";
    // Leftovers of an earlier run go first; otherwise the CREATE TABLE statements for peer.db
    // would meet tables that already exist.
    fs::remove_all(x.dir);
    for (const char* sub : {"gzk", "hsk", "lsk"}) fs::create_directories(x.dir / sub);
    x.root = x.dir.string();
    TableDatabase db;
    // gzzt takes the wage set, gzjl the month's record and pz the voucher. The tables must exist
    // before StoreWageAccountSet and SaveMonthWages write to them.
    for (const char* key : {"gzzt", "gzjl", "pz"}) {
      const TableSchema* s = FindTableSchema(key);
      Check(db.CreateTable(SchemaPath(*s, x.root), s->fields), "create");
    }
    x.set.name = "全厂";
    for (int i = 0; i < kStaff; ++i) {
      x.set.memberNames.push_back("职工" + std::to_string(i));
      x.set.memberNumbers.push_back(std::to_string(10000 + i));
    }
    for (int k = 0; k < kEarnings; ++k) x.set.earnings.push_back("应发" + std::to_string(k));
    for (int k = 0; k < kDeductions; ++k) x.set.deductions.push_back("应扣" + std::to_string(k));
    Check(StoreWageAccountSet(db, x.root + "/gzk/gzzt.edb", "", x.set), "set");
    // The split count is the number of earnings, 20 here: items before it add to the gross, the
    // rest are deductions.
    x.header = {x.set.Items(), x.set.EarningCount()};
    GridModel g;
    LayOutWageTable(g, x.set.memberNames, x.header);
    // Staff rows run from 2 to kStaff + 1, and the totals row follows at kStaff + 2. Item columns
    // start at 1. Cell (2, 1) gets (62 + 7) % 9000 + 100 = 169, so "169.25"; the amounts stay
    // between 100.25 and 9099.25.
    for (int r = 2; r < kStaff + 2; ++r) {
      for (int c = 1; c <= kEarnings + kDeductions; ++c)
        g.SetCellText(r, c, std::to_string((r * 31 + c * 7) % 9000 + 100) + ".25");
      // The row's result is computed once all 30 of its items are in, and before WageTableTotals
      // reads the grid for the request.
      ComputeRowResult(g, r, x.header.splitCount);
    }
    WageTotals t = WageTableTotals(g, x.header.splitCount);
    MonthWageSaveRequest& q = x.request;
    q.programFolder = x.root;
    q.payrollFolder = x.root + "/gzk";
    q.accountingFolder = x.root + "/hsk";
    q.setName = x.set.name;
    q.yearText = "2024";
    q.monthText = "3";
    // Data, header and totals are all taken from the one filled grid, so the request's three
    // amounts agree with the cells it stores.
    q.data = WageTableData(g);
    q.header = WageTableHeaderText(g, x.header);
    q.splitCount = x.header.splitCount;
    q.grossCents = t.gross;
    q.deductionCents = t.deductions;
    q.netCents = t.net;
    q.operatorName = "yyy";
    q.todaysDay = 15;
    // This save gives BM_LoadStoredMonthToGrid a record to find. It also means the timed saves
    // replace an existing month rather than add the first one.
    Check(SaveMonthWages(db, q) == MonthWageSaveOutcome::Saved, "first save");

    // SQLite with the same two tables and the same stored month.
    x.sqlite = (x.dir / "peer.db").string();
    sqlite3* s = nullptr;
    Check(sqlite3_open(x.sqlite.c_str(), &s) == SQLITE_OK, "sqlite open");
    sqlite3_exec(s,
                 "CREATE TABLE gzjl(帐套 TEXT, 年 TEXT, 月 TEXT, 数据 TEXT, 表头 TEXT, 分割号 TEXT,"
                 " 应发 TEXT, 应扣 TEXT);"
                 "CREATE TABLE pz(年 REAL, 月 REAL, 日 REAL, 号 INTEGER, 行号 INTEGER, 摘要 TEXT,"
                 " 科目 TEXT, 明细科目 TEXT, 借方金额 REAL, 贷方金额 REAL, 金额 REAL,"
                 " 制单人 TEXT, 工资结构 TEXT, 过账 INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(s);
    return x;
  }();
  return d;
}

// The stored month: found, its header split, the grid filled, the status totals read.
void BM_LoadStoredMonthToGrid(benchmark::State& state) {
  // The fixture has already saved March 2024, so the lookup has a record to return. The grid is
  // made anew in each iteration, so no cell or row result carries over from the previous one.
  Data& d = D();
  TableDatabase db;
  for (auto _ : state) {
    auto stored = FindMonthWageRecord(db, d.root + "/gzk/gzjl.edb", "", d.set.name, "2024", "3");
    Check(stored.has_value(), "load");
    std::vector<std::string> members, items;
    SplitWageTableHeader(stored->header, &members, &items);
    GridModel g;
    // The split count comes from the stored record, not from the fixture, so the grid is rebuilt
    // from what the file holds apart from the lookup keys.
    FillWageTable(g, stored->data, members, {items, stored->splitCount});
    benchmark::DoNotOptimize(WageTableTotals(g, stored->splitCount));
  }
}
BENCHMARK(BM_LoadStoredMonthToGrid)->Unit(benchmark::kMillisecond);

// One typed amount: its row's result, the live sums and the status totals.
void BM_CellEditToTotals(benchmark::State& state) {
  Data& d = D();
  GridModel g;
  FillWageTable(g, d.request.data, d.set.memberNames, d.header);
  int k = 0;
  for (auto _ : state) {
    // 397 shares no factor with 5,000, so the edits reach all 5,000 staff rows before one repeats.
    // The column moves on by one each time through the 30 items: k = 1 edits row 399, column 2,
    // with "1.5".
    int row = 2 + (k * 397) % kStaff;
    g.SetCellText(row, 1 + k % (kEarnings + kDeductions), std::to_string(k % 5000) + ".5");
    ComputeRowResult(g, row, d.header.splitCount);
    benchmark::DoNotOptimize(WageTableTotals(g, d.header.splitCount));
    ++k;
  }
  // The totals row followed every edit.
  int64_t sum = 0;
  // Adds up column 1 over the staff rows and compares it with the totals row. Both are whole
  // cents, so an exact comparison is right; a float sum would need a tolerance. It runs after the
  // loop and isn't timed.
  for (int r = 2; r < kStaff + 2; ++r) sum += g.CellCents(r, 1);
  Check(sum == g.CellCents(kStaff + 2, 1), "totals");
}
BENCHMARK(BM_CellEditToTotals)->Unit(benchmark::kMicrosecond);

// The save: copies checked into lsk, the month record rewritten, the voucher replaced.
void BM_SaveMonthWithVoucher_Ours(benchmark::State& state) {
  // The request is the same in every iteration, so each save replaces the same month and the work
  // does not grow with the iteration count.
  Data& d = D();
  TableDatabase db;
  for (auto _ : state) Check(SaveMonthWages(db, d.request) == MonthWageSaveOutcome::Saved, "save");
}
BENCHMARK(BM_SaveMonthWithVoucher_Ours)->Unit(benchmark::kMillisecond);

// Does the same replacement in SQLite. The connection is opened and closed inside the loop, so
// each iteration pays for opening the file, preparing the statements and one commit.
void BM_SaveMonthWithVoucher_Sqlite(benchmark::State& state) {
  Data& d = D();
  const MonthWageSaveRequest& q = d.request;
  // Names and headings are turned into UTF-8 once, ahead of the loop, so the conversion is not
  // charged to SQLite.
  std::string set = GbkToUtf8(q.setName), data = q.data, header = GbkToUtf8(q.header);
  double net = static_cast<double>(q.netCents) / 100.0;
  for (auto _ : state) {
    sqlite3* s = nullptr;
    Check(sqlite3_open(d.sqlite.c_str(), &s) == SQLITE_OK, "open");
    // Both deletes and the three inserts share this transaction, so the old month and voucher are
    // replaced together and SQLite commits once, not five times.
    Check(sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    sqlite3_stmt* st = nullptr;
    // Matches no row on the first iteration; a DELETE that finds nothing still steps to
    // SQLITE_DONE, so the check holds.
    sqlite3_prepare_v2(s, "DELETE FROM gzjl WHERE 帐套=?1 AND 年='2024' AND 月='3'", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st) == SQLITE_DONE, "delete month");
    sqlite3_finalize(st);
    // The literal '20' is the split number and has to follow kEarnings if that changes, just as
    // '2024' and '3' follow the request's year and month.
    sqlite3_prepare_v2(s, "INSERT INTO gzjl VALUES(?1,'2024','3',?2,?3,'20',?4,?5)", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, data.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, header.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, static_cast<double>(q.grossCents) / 100.0);
    sqlite3_bind_double(st, 5, static_cast<double>(q.deductionCents) / 100.0);
    Check(sqlite3_step(st) == SQLITE_DONE, "insert month");
    sqlite3_finalize(st);
    // The voucher is recognised by year, month and wage set, so vouchers of another set in the
    // same month would be left alone.
    sqlite3_prepare_v2(s, "DELETE FROM pz WHERE 年=2024 AND 月=3 AND 工资结构=?1", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st) == SQLITE_DONE, "delete voucher");
    sqlite3_finalize(st);
    for (int line = 1; line <= 2; ++line) {
      sqlite3_prepare_v2(s,
                         "INSERT INTO pz VALUES(2024,3,15,(SELECT IFNULL(MAX(号),0)+1 FROM pz"
                         " WHERE 年=2024 AND 月=3),?1,'发放本月工资',?2,?3,?4,?5,?6,'yyy',?7,1)",
                         -1, &st, nullptr);
      sqlite3_bind_int(st, 1, line);
      // SQLITE_STATIC will do here because string literals outlive the statement; SQLite keeps the
      // pointer without copying.
      sqlite3_bind_text(st, 2, line == 1 ? "管理费用" : "现金", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, line == 1 ? "工资" : "", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 4, line == 1 ? net : 0);
      sqlite3_bind_double(st, 5, line == 1 ? 0 : net);
      sqlite3_bind_double(st, 6, net);
      sqlite3_bind_text(st, 7, set.c_str(), -1, SQLITE_TRANSIENT);
      Check(sqlite3_step(st) == SQLITE_DONE, "insert voucher");
      sqlite3_finalize(st);
    }
    Check(sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    sqlite3_close(s);
  }
}
BENCHMARK(BM_SaveMonthWithVoucher_Sqlite)->Unit(benchmark::kMillisecond);

// --- the commission fill ------------------------------------------------------------------

constexpr int kSaleLines = 200000;
constexpr int kSalesYear = 2024;
constexpr int kPayrollMonth = 4;  // pays March's sales
// Used for the tables under rootEnc only. The writer and the readers must pass the same value.
constexpr const char* kTablePassword = "bench-pw";

// What the commission benchmarks share. members and membersUtf8 run in parallel, with entry i
// naming the same person in both, because the results are compared as whole vectors in member
// order.
struct SalesData {
  fs::path dir;
  std::string root;                      // the program folder (xsk, tck)
  std::string rootEnc;                   // the same tables under the table password
  std::vector<std::string> members;      // GBK, as the wage grid holds them
  std::vector<std::string> membersUtf8;  // the same names as SQLite holds them
  std::vector<CommissionTier> tiers;
  std::string reductionFactor = "0.8";
  std::string sqlite;
  // One text per member from the plain table with the summed lookup. S() holds the other ways of
  // getting the result against these.
  std::vector<std::string> tieredExpected, statedExpected;
};

// 5,000 distinct two- and three-character names.
std::string MemberName(int i) {
  static const char* sur[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴",
                              "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
  static const char* given[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰",
                                "军", "丽", "强", "霞", "平", "刚", "桂", "英", "华", "明",
                                "红", "玉", "兰", "萍", "建", "国", "文", "辉", "力", "俊",
                                "鹏", "超", "波", "斌", "宇", "浩", "凯", "健", "飞", "涛",
                                "峰", "晨", "欣", "琳", "婷", "雪", "梅", "慧", "颖", "倩"};
  // The first 1,000 names use up the 20 x 50 pairs. Later blocks of 1,000 repeat the pairs with a
  // third character that differs per block: 1234 gives 高, 丽 and given[7], so 高丽勇. Names must be
  // distinct because commissions are looked up by name, and two members sharing one would each be
  // given the other's sales.
  std::string n = std::string(sur[i % 20]) + given[(i / 20) % 50];
  if (i >= 1000) n += given[(i / 1000) * 7 % 50];
  return n;
}

// Writes one year's sales lines by formula, with nothing random, so the plain and the enciphered
// table get the same lines and must yield the same commissions.
void WriteSalesTable(const std::string& root, std::string_view password,
                     const std::vector<std::string>& members) {
  TableDatabase db;
  const std::string path = root + "\\xsk\\" + SalesLineFileName(std::to_string(kSalesYear));
  Check(db.CreateTable(path, FindTableSchema("spltw")->fields), "create sales");
  Check(db.Open(path), "open sales");
  // An empty password leaves the table plain. Otherwise it is set while the table is still empty,
  // before the first line is appended.
  if (!password.empty()) Check(db.SetPassword(password), "sales password");
  for (int k = 0; k < kSaleLines; ++k) {
    // About one line in 25 is credited to someone outside the set; one in five is linked.
    const int who = ((k / 12) * 7931 + k % 12) % (kStaff + kStaff / 25);
    const std::string seller = who < kStaff ? members[size_t(who)] : "外聘" + std::to_string(who);
    const int month = 1 + k % 12, day = 1 + (k / 12) % 28;
    const int64_t cents = 1000 + (int64_t(k) * 104729) % 500000;
    // Values go in by position and must follow the field order of the spltw schema. The last is
    // the stated commission, 3 percent of the amount rounded half up in whole cents: (467206 * 3 +
    // 50) / 100 = 14,016.
    Check(
        db.Append({"D" + std::to_string(100000 + k),
                   TableValue::Date(MakeDate(kSalesYear, month, day, 9)),
                   "客户" + std::to_string(k % 300), "P" + std::to_string(k % 900), 1.0 + k % 5,
                   CentsToNumber(cents), seller, k % 5 == 0 ? "客户" + std::to_string(k % 97) : "",
                   CentsToNumber((cents * 3 + 50) / 100)}),
        "append sale");
  }
  Check(db.Close(), "close sales");
}

// The member's commission the SQLite way: the month's three sums by index, then the same rate
// and rounding as the payroll's.
std::string SqliteTiered(int64_t ordinary, int64_t linked, const SalesData& d) {
  const int64_t total = ordinary + linked;
  if (total <= 0) return {};
  const double rate = TierRate(d.tiers, total);
  const double factor = std::strtod(d.reductionFactor.c_str(), nullptr);
  return FormatCents(std::llround(static_cast<double>(ordinary) * rate) +
                     std::llround(static_cast<double>(linked) * rate * factor));
}

// How the fill finds each member's commission: summed per seller once, or by walking every
// line of the month for each member.
enum class Lookup { kSummed, kWalk };

// Returns one text per member in the order of d.members. The month's lines are read from the table
// on each call, so the timings include that read whichever lookup is used.
std::vector<std::string> OursCommission(TableDatabase& db, const SalesData& d,
                                        const std::string& root, std::string_view password,
                                        bool tiered, Lookup lookup = Lookup::kSummed) {
  const CommissionMonth month = CommissionMonthFor(kSalesYear, kPayrollMonth);
  std::vector<SaleLine> sales;
  Check(ReadMonthSales(db, root, password, month, &sales) == SalesRead::kRead, "read sales");
  std::vector<std::string> out;
  out.reserve(d.members.size());
  // Goes over the month's lines again for each name: 5,000 members times 16,667 March lines is
  // about 83 million visits, against a single pass to build the sums below.
  if (lookup == Lookup::kWalk) {
    for (const std::string& name : d.members)
      out.push_back(tiered ? TieredCommission(sales, month, name, d.tiers, d.reductionFactor)
                           : StatedCommission(sales, month, name));
    return out;
  }
  const SalesBySeller summed(sales, month);
  for (const std::string& name : d.members)
    out.push_back(tiered ? TieredCommission(summed, name, d.tiers, d.reductionFactor)
                         : StatedCommission(summed, name));
  return out;
}

// Opens the file and prepares the query on each call, so that cost is in the timing, as reading
// the table is on the other side. The file must already exist because it is opened read-only.
std::vector<std::string> SqliteCommission(const SalesData& d, bool tiered) {
  sqlite3* s = nullptr;
  Check(sqlite3_open_v2(d.sqlite.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "sqlite open");
  sqlite3_stmt* st = nullptr;
  // TOTAL gives 0.0 where SUM would give NULL, so a member without sales needs no special case.
  // With no GROUP BY the query returns exactly one row even when nothing matches, which is why
  // SQLITE_ROW is expected for every name.
  Check(sqlite3_prepare_v2(s,
                           "SELECT TOTAL(CASE WHEN link='' THEN cents END),"
                           " TOTAL(CASE WHEN link<>'' THEN cents END), TOTAL(stated_cents)"
                           " FROM sale_line WHERE seller=?1 AND sold>=?2 AND sold<?3",
                           -1, &st, nullptr) == SQLITE_OK,
        "sqlite prepare");
  const CommissionMonth m = CommissionMonthFor(kSalesYear, kPayrollMonth);
  char from[32], to[32];
  // A half-open range of ISO texts, which sort in date order: from "2024-03-01" up to but not
  // including "2024-04-01", so any hour of 31 March is inside. December rolls over to January of
  // the next year.
  std::snprintf(from, sizeof from, "%04d-%02d-01", m.year, m.month);
  std::snprintf(to, sizeof to, "%04d-%02d-01", m.month == 12 ? m.year + 1 : m.year,
                m.month == 12 ? 1 : m.month + 1);
  std::vector<std::string> out;
  out.reserve(d.membersUtf8.size());
  for (const std::string& name : d.membersUtf8) {
    sqlite3_bind_text(st, 1, name.c_str(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, to, -1, SQLITE_STATIC);
    Check(sqlite3_step(st) == SQLITE_ROW, "sqlite step");
    // TOTAL returns a floating-point value even for integer cents. Whole numbers are exact up to
    // 2^53, far above these sums, so the cast loses nothing.
    const auto ordinary = static_cast<int64_t>(sqlite3_column_double(st, 0));
    const auto linked = static_cast<int64_t>(sqlite3_column_double(st, 1));
    const auto stated = static_cast<int64_t>(sqlite3_column_double(st, 2));
    out.push_back(tiered ? SqliteTiered(ordinary, linked, d) : FormatCents(stated));
    // The statement must be reset before the next name can be bound; binding to one that has been
    // stepped and not reset is refused as misuse.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(s);
  return out;
}

// Built once, on first use. The order matters: both tables are written first, SQLite is filled
// from the plain one, and the expected texts are computed before the other ways are compared with
// them.
SalesData& S() {
  static SalesData d = [] {
    SalesData x;
    x.dir = fs::temp_directory_path() / "kelvra_bench_commission";
    fs::remove_all(x.dir);
    x.root = (x.dir / "plain").string();
    x.rootEnc = (x.dir / "enc").string();
    for (const std::string& r : {x.root, x.rootEnc})
      for (const char* sub : {"xsk", "tck"}) fs::create_directories(fs::path(r) / sub);
    for (int i = 0; i < kStaff; ++i) {
      x.members.push_back(MemberName(i));
      x.membersUtf8.push_back(GbkToUtf8(x.members.back()));
    }
    x.tiers = {{"0", "1000", "0.02"}, {"1000", "3000", "0.03"}, {"3000", "10000000", "0.05"}};
    WriteSalesTable(x.root, "", x.members);
    WriteSalesTable(x.rootEnc, kTablePassword, x.members);

    // SQLite with the same lines: texts in UTF-8, dates as ISO texts, amounts as the cents the
    // payroll takes from them; the index on seller and date.
    x.sqlite = (x.dir / "sales.db").string();
    sqlite3* s = nullptr;
    Check(sqlite3_open(x.sqlite.c_str(), &s) == SQLITE_OK, "sqlite open");
    // The BEGIN stays open over all 200,000 inserts until the COMMIT below. Without it, each
    // insert would be a transaction of its own.
    Check(
        sqlite3_exec(s,
                     "CREATE TABLE sale_line(doc TEXT, sold TEXT, customer TEXT, product TEXT,"
                     " quantity REAL, cents INTEGER, seller TEXT, link TEXT, stated_cents INTEGER);"
                     "BEGIN",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "sqlite create");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO sale_line VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)", -1, &st,
                       nullptr);
    TableDatabase db;
    Check(db.Open(x.root + "\\xsk\\" + SalesLineFileName(std::to_string(kSalesYear))), "open");
    // SQLite is filled by reading the finished table back, not by running the formulas again, so
    // it holds what the payroll side will really read.
    for (db.First(); !db.Eof(); db.Next()) {
      const CivilDate c = SplitDate(db.GetDate("日期"));
      char date[32];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                    c.hour, c.minute, c.second);
      const std::string texts[] = {GbkToUtf8(db.GetText("单号")), GbkToUtf8(db.GetText("客户名称")),
                                   GbkToUtf8(db.GetText("商品编号")),
                                   GbkToUtf8(db.GetText("提成人")),
                                   GbkToUtf8(db.GetText("提成关联"))};
      sqlite3_bind_text(st, 1, texts[0].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, date, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, texts[1].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, texts[2].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 5, db.GetNumber("数量"));
      // Rounded, not cut off: an amount such as 4672.06 has no exact binary form, and times 100 it
      // may land just under 467206.
      sqlite3_bind_int64(st, 6, std::llround(db.GetNumber("金额") * 100));
      sqlite3_bind_text(st, 7, texts[3].c_str(), -1, SQLITE_TRANSIENT);
      // A line without a link is stored as an empty text, not NULL. The query's link='' and
      // link<>'' are both unknown for NULL, so such a line would drop out of both sums.
      sqlite3_bind_text(st, 8, texts[4].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 9, std::llround(db.GetNumber("提成金额") * 100));
      Check(sqlite3_step(st) == SQLITE_DONE, "sqlite insert");
      sqlite3_reset(st);
    }
    db.Close();
    sqlite3_finalize(st);
    // The index is built after the rows are in, in one go, instead of being updated by each
    // insert.
    Check(sqlite3_exec(s, "COMMIT; CREATE INDEX sale_line_seller_sold ON sale_line(seller, sold);",
                       nullptr, nullptr, nullptr) == SQLITE_OK,
          "sqlite index");
    sqlite3_close(s);

    // Both sides give every member the same texts.
    TableDatabase check;
    x.tieredExpected = OursCommission(check, x, x.root, "", true);
    x.statedExpected = OursCommission(check, x, x.root, "", false);
    Check(SqliteCommission(x, true) == x.tieredExpected, "tiered: SQLite agrees");
    Check(SqliteCommission(x, false) == x.statedExpected, "stated: SQLite agrees");
    // Comparing finished texts covers reading, summing, rounding and formatting together. A
    // mismatch aborts before any commission timing is taken.
    Check(OursCommission(check, x, x.rootEnc, kTablePassword, true) == x.tieredExpected,
          "tiered: enciphered agrees");
    Check(OursCommission(check, x, x.root, "", true, Lookup::kWalk) == x.tieredExpected,
          "tiered: the walk agrees");
    Check(OursCommission(check, x, x.root, "", false, Lookup::kWalk) == x.statedExpected,
          "stated: the walk agrees");
    int paid = 0;
    for (const std::string& t : x.tieredExpected) paid += !t.empty();
    // Guards the comparisons above: if no lines were found for the month, all sides could agree on
    // empty texts and the benchmarks would time nothing.
    Check(paid > kStaff / 2, "most members sold in March");
    return x;
  }();
  return d;
}

// The fill's way: the month's lines read from the year's table, summed per seller, then each
// member's text.
void BM_CommissionTiered_Ours(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state) benchmark::DoNotOptimize(OursCommission(db, d, d.root, "", true));
}
BENCHMARK(BM_CommissionTiered_Ours)->Unit(benchmark::kMillisecond);

// Same lines and same work as BM_CommissionTiered_Ours except for the table password, so the gap
// between the two is the cost of reading an enciphered table.
void BM_CommissionTiered_OursEnc(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state)
    benchmark::DoNotOptimize(OursCommission(db, d, d.rootEnc, kTablePassword, true));
}
BENCHMARK(BM_CommissionTiered_OursEnc)->Unit(benchmark::kMillisecond);

void BM_CommissionTiered_Sqlite(benchmark::State& state) {
  SalesData& d = S();
  for (auto _ : state) benchmark::DoNotOptimize(SqliteCommission(d, true));
}
BENCHMARK(BM_CommissionTiered_Sqlite)->Unit(benchmark::kMillisecond);

void BM_CommissionStated_Ours(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state) benchmark::DoNotOptimize(OursCommission(db, d, d.root, "", false));
}
BENCHMARK(BM_CommissionStated_Ours)->Unit(benchmark::kMillisecond);

void BM_CommissionStated_OursEnc(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state)
    benchmark::DoNotOptimize(OursCommission(db, d, d.rootEnc, kTablePassword, false));
}
BENCHMARK(BM_CommissionStated_OursEnc)->Unit(benchmark::kMillisecond);

void BM_CommissionStated_Sqlite(benchmark::State& state) {
  SalesData& d = S();
  for (auto _ : state) benchmark::DoNotOptimize(SqliteCommission(d, false));
}
BENCHMARK(BM_CommissionStated_Sqlite)->Unit(benchmark::kMillisecond);

// The same fills walking the month's lines once per member, beside the same SQLite run.
void BM_CommissionTieredWalk_Ours(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state)
    benchmark::DoNotOptimize(OursCommission(db, d, d.root, "", true, Lookup::kWalk));
}
BENCHMARK(BM_CommissionTieredWalk_Ours)->Unit(benchmark::kMillisecond);

void BM_CommissionTieredWalk_Sqlite(benchmark::State& state) {
  SalesData& d = S();
  for (auto _ : state) benchmark::DoNotOptimize(SqliteCommission(d, true));
}
BENCHMARK(BM_CommissionTieredWalk_Sqlite)->Unit(benchmark::kMillisecond);

void BM_CommissionStatedWalk_Ours(benchmark::State& state) {
  SalesData& d = S();
  TableDatabase db;
  for (auto _ : state)
    benchmark::DoNotOptimize(OursCommission(db, d, d.root, "", false, Lookup::kWalk));
}
BENCHMARK(BM_CommissionStatedWalk_Ours)->Unit(benchmark::kMillisecond);

void BM_CommissionStatedWalk_Sqlite(benchmark::State& state) {
  SalesData& d = S();
  for (auto _ : state) benchmark::DoNotOptimize(SqliteCommission(d, false));
}
BENCHMARK(BM_CommissionStatedWalk_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs the benchmarks registered above. D() and S() are each built only when a benchmark that
// calls them runs, so a filter for the wage benchmarks skips the 200,000 sales lines.
BENCHMARK_MAIN();
