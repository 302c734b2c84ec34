// A month's wages at the size the payroll must handle: a set of 5,000 staff x 30 items (20
// earnings, 10 deductions). Loading the stored month into the wage grid, one cell edit to the
// totals brought up to date, and the save with its voucher; the save side by side with SQLite
// doing the same write (one transaction replacing the month's row and the voucher's lines).
#include <sqlite3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/text_convert.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_table.h"

namespace {

using namespace kelvra;
namespace fs = std::filesystem;

constexpr int kStaff = 5000;
constexpr int kEarnings = 20;
constexpr int kDeductions = 10;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_payroll: %s failed\n", what);
    std::abort();
  }
}

struct Data {
  fs::path dir;
  std::string root;
  WageAccountSet set;
  WageTableHeader header;
  MonthWageSaveRequest request;
  std::string sqlite;
};

Data& D() {
  static Data d = [] {
    Data x;
    x.dir = fs::temp_directory_path() / "kelvra_bench_payroll";
    fs::remove_all(x.dir);
    for (const char* sub : {"gzk", "hsk", "lsk"}) fs::create_directories(x.dir / sub);
    x.root = x.dir.string();
    TableDatabase db;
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
    x.header = {x.set.Items(), x.set.EarningCount()};
    GridModel g;
    LayOutWageTable(g, x.set.memberNames, x.header);
    for (int r = 2; r < kStaff + 2; ++r) {
      for (int c = 1; c <= kEarnings + kDeductions; ++c)
        g.SetCellText(r, c, std::to_string((r * 31 + c * 7) % 9000 + 100) + ".25");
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
    q.data = WageTableData(g);
    q.header = WageTableHeaderText(g, x.header);
    q.splitCount = x.header.splitCount;
    q.grossCents = t.gross;
    q.deductionCents = t.deductions;
    q.netCents = t.net;
    q.operatorName = "yyy";
    q.todaysDay = 15;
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
  Data& d = D();
  TableDatabase db;
  for (auto _ : state) {
    auto stored = FindMonthWageRecord(db, d.root + "/gzk/gzjl.edb", "", d.set.name, "2024", "3");
    Check(stored.has_value(), "load");
    std::vector<std::string> members, items;
    SplitWageTableHeader(stored->header, &members, &items);
    GridModel g;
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
    int row = 2 + (k * 397) % kStaff;
    g.SetCellText(row, 1 + k % (kEarnings + kDeductions), std::to_string(k % 5000) + ".5");
    ComputeRowResult(g, row, d.header.splitCount);
    benchmark::DoNotOptimize(WageTableTotals(g, d.header.splitCount));
    ++k;
  }
  // The totals row followed every edit.
  int64_t sum = 0;
  for (int r = 2; r < kStaff + 2; ++r) sum += g.CellCents(r, 1);
  Check(sum == g.CellCents(kStaff + 2, 1), "totals");
}
BENCHMARK(BM_CellEditToTotals)->Unit(benchmark::kMicrosecond);

// The save: copies checked into lsk, the month record rewritten, the voucher replaced.
void BM_SaveMonthWithVoucher_Ours(benchmark::State& state) {
  Data& d = D();
  TableDatabase db;
  for (auto _ : state) Check(SaveMonthWages(db, d.request) == MonthWageSaveOutcome::Saved, "save");
}
BENCHMARK(BM_SaveMonthWithVoucher_Ours)->Unit(benchmark::kMillisecond);

void BM_SaveMonthWithVoucher_Sqlite(benchmark::State& state) {
  Data& d = D();
  const MonthWageSaveRequest& q = d.request;
  std::string set = GbkToUtf8(q.setName), data = q.data, header = GbkToUtf8(q.header);
  double net = static_cast<double>(q.netCents) / 100.0;
  for (auto _ : state) {
    sqlite3* s = nullptr;
    Check(sqlite3_open(d.sqlite.c_str(), &s) == SQLITE_OK, "open");
    Check(sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "DELETE FROM gzjl WHERE 帐套=?1 AND 年='2024' AND 月='3'", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
    Check(sqlite3_step(st) == SQLITE_DONE, "delete month");
    sqlite3_finalize(st);
    sqlite3_prepare_v2(s, "INSERT INTO gzjl VALUES(?1,'2024','3',?2,?3,'20',?4,?5)", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, set.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, data.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, header.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, static_cast<double>(q.grossCents) / 100.0);
    sqlite3_bind_double(st, 5, static_cast<double>(q.deductionCents) / 100.0);
    Check(sqlite3_step(st) == SQLITE_DONE, "insert month");
    sqlite3_finalize(st);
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

}  // namespace

BENCHMARK_MAIN();
