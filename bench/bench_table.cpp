// The table store against SQLite on a roster-shaped table (34 fields: texts, dates, memos):
// append, scan, find with and without an index, sort into a new table, delete 10 % and purge,
// open and read the first record. Both run the same work in the same run, from the same records
// made before the timing in the form each takes them (ours GBK texts, SQLite UTF-8 texts). Both
// flush at their commits: SQLite with its defaults (rollback journal, full sync) in one
// transaction, ours through its log at every 4096 changed pages and at the close. Our
// purge rewrites the table without its deleted records, so the delete is compared with SQLite's
// delete alone and with its delete and VACUUM. Opening an enciphered table as a module does it
// (the stored password deciphered, then the table) is compared with SQLite's open and first row.
#include <sqlite3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/crypto/cipher.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/table/table_open.h"
#include "core/text/datetime.h"
#include "core/text/text_convert.h"

namespace {

using namespace kelvra;
namespace fs = std::filesystem;

constexpr int kRecords = 100000;
const char* kDepartments[] = {"办公室\\一组", "企管部\\二组", "财务部", "行政部\\三组", "企划部",
                              "劳资部",       "销售部\\华东", "仓储部", "技术部\\软件", "后勤部"};

struct Row {
  std::vector<TableValue> ours;    // in field order
  std::vector<std::string> texts;  // in field order: the UTF-8 texts for SQLite, "" for numbers
  std::vector<double> numbers;     // in field order: dates and amounts for SQLite, 0 for texts
};

std::vector<FieldDef> Fields() { return FindTableSchema("hmc")->fields; }

// Deterministic records shaped like the roster.
Row MakeRow(int i, std::mt19937& rng) {
  std::vector<FieldDef> f = Fields();
  Row r;
  char num[16];
  std::snprintf(num, sizeof num, "A%06d", i);
  for (size_t k = 0; k < f.size(); ++k) {
    const FieldDef& d = f[k];
    if (k == 0) {
      r.ours.emplace_back(std::string(num));
    } else if (k == 1) {
      const char* sur[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
      const char* given[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰"};
      r.ours.emplace_back(std::string(sur[rng() % 8]) + given[rng() % 10] + given[rng() % 10]);
    } else if (d.type == FieldType::DateTime) {
      r.ours.push_back(TableValue::Date(
          MakeDate(1960 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28))));
    } else if (d.type == FieldType::Double) {
      r.ours.emplace_back(double(rng() % 100000) / 100.0);
    } else if (d.name == "部门") {
      r.ours.emplace_back(std::string(kDepartments[i % 10]));
    } else if (d.name == "照片") {
      r.ours.emplace_back("C:\\照片\\" + std::string(num) + ".JPG");
    } else if (d.type == FieldType::Memo) {
      r.ours.emplace_back(std::string("记录内容") + std::to_string(rng() % 1000) +
                          "：2010年至今在本单位工作。");
    } else {
      std::string t = "值" + std::to_string(rng() % 10000);
      r.ours.emplace_back(t.substr(0, size_t(d.width)));
    }
  }
  for (const TableValue& v : r.ours) {
    const bool text = v.ValueKind() == TableValue::Kind::Text;
    r.texts.push_back(text ? GbkToUtf8(v.Text()) : std::string());
    r.numbers.push_back(text ? 0.0 : v.Number());
  }
  return r;
}

struct Data {
  fs::path dir;
  std::vector<Row> rows;
  std::string ours, sqlite;
  Data() {
    dir = fs::temp_directory_path() / ("kelvra_bench_table_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 rng(7);
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) rows.push_back(MakeRow(i, rng));
    ours = (dir / "base.edb").string();
    sqlite = (dir / "base.db").string();
  }
  ~Data() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
Data& D() {
  static Data d;
  return d;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
  }
}

// --- our store ---
constexpr const char* kPassword = "bench-table-password";

void OursAppendAll(const std::string& path, bool enciphered = false) {
  TableDatabase db;
  Check(db.CreateTable(path, Fields()), "create");
  Check(db.Open(path), "open");
  if (enciphered) Check(db.SetPassword(kPassword), "password");
  for (const Row& r : D().rows) Check(db.Append(r.ours), "append");
  Check(db.Close(), "close");
}

// --- SQLite ---
std::string SqlName(const std::string& gbk) {
  std::string out(1, '"');
  out += GbkToUtf8(gbk);
  out += '"';
  return out;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::abort();
  }
}

void SqliteAppendAll(const std::string& path) {
  fs::remove(path);
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
  std::vector<FieldDef> f = Fields();
  std::string create = "CREATE TABLE t(", insert = "INSERT INTO t VALUES(";
  for (size_t k = 0; k < f.size(); ++k) {
    bool numeric = f[k].type == FieldType::DateTime || f[k].type == FieldType::Double;
    create += (k ? "," : "") + SqlName(f[k].name) + (numeric ? " REAL" : " TEXT");
    insert += k ? ",?" : "?";
  }
  Exec(db, create + ")");
  Exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr) == SQLITE_OK, "prepare");
  for (const Row& r : D().rows) {
    for (size_t k = 0; k < r.ours.size(); ++k) {
      if (r.ours[k].ValueKind() == TableValue::Kind::Text)
        sqlite3_bind_text(st, int(k + 1), r.texts[k].data(), int(r.texts[k].size()), SQLITE_STATIC);
      else
        sqlite3_bind_double(st, int(k + 1), r.numbers[k]);
    }
    Check(sqlite3_step(st) == SQLITE_DONE, "insert");
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

std::string EncPath() { return (D().dir / "enc.edb").string(); }

void EnsureBase() {
  static bool done = false;
  if (done) return;
  OursAppendAll(D().ours);
  OursAppendAll(EncPath(), true);
  SqliteAppendAll(D().sqlite);
  done = true;
}

std::string Scratch(const char* name) { return (D().dir / name).string(); }

void CopyOurs(const std::string& to) {
  fs::copy_file(D().ours, to, fs::copy_options::overwrite_existing);
  fs::copy_file(MemoPathOf(D().ours), MemoPathOf(to), fs::copy_options::overwrite_existing);
}

// ------------------------------------------------------------------------------------------

// Each side appends once untimed first: whichever ran first in the process would otherwise
// also pay for the system handing it fresh memory and file cache for the first time, which on a
// virtual machine costs about as much as the work.
void BM_Append_Ours(benchmark::State& s) {
  D();
  OursAppendAll(Scratch("append.edb"));
  for (auto _ : s) OursAppendAll(Scratch("append.edb"));
}
void BM_Append_OursEnc(benchmark::State& s) {
  D();
  OursAppendAll(Scratch("append_enc.edb"), true);
  for (auto _ : s) OursAppendAll(Scratch("append_enc.edb"), true);
}
void BM_Append_Sqlite(benchmark::State& s) {
  D();
  SqliteAppendAll(Scratch("append.db"));
  for (auto _ : s) SqliteAppendAll(Scratch("append.db"));
}

// Resident memory now, in MB (Linux).
double ResidentMb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * 4096.0 / (1 << 20);
}

void BM_Scan3_Ours(benchmark::State& s) {
  EnsureBase();
  double grown = 0;
  for (auto _ : s) {
    double before = ResidentMb();
    TableDatabase db;
    Check(db.Open(D().ours), "open");
    size_t bytes = 0;
    for (db.First(); !db.Eof(); db.Next())
      bytes +=
          db.GetText("档案编号").size() + db.GetText("姓名").size() + db.GetText("部门").size();
    benchmark::DoNotOptimize(bytes);
    grown = std::max(grown, ResidentMb() - before);
  }
  s.counters["scan_rss_growth_MB"] = grown;
  s.counters["table_MB"] =
      double(fs::file_size(D().ours) + fs::file_size(MemoPathOf(D().ours))) / (1 << 20);
}
void BM_Scan3_OursEnc(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    TableDatabase db;
    Check(db.Open(EncPath(), kPassword), "open");
    size_t bytes = 0;
    for (db.First(); !db.Eof(); db.Next())
      bytes +=
          db.GetText("档案编号").size() + db.GetText("姓名").size() + db.GetText("部门").size();
    benchmark::DoNotOptimize(bytes);
  }
}
void BM_Scan3_Sqlite(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    sqlite3* db = nullptr;
    sqlite3_open(D().sqlite.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string q =
        "SELECT " + SqlName("档案编号") + "," + SqlName("姓名") + "," + SqlName("部门") + " FROM t";
    sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 3; ++c)
        bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 0 : 1);
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

std::vector<std::string> Keys(int n) {
  std::mt19937 rng(99);
  std::vector<std::string> k;
  char num[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(num, sizeof num, "A%06d", int(rng() % kRecords));
    k.emplace_back(num);
  }
  return k;
}

void OursFind(benchmark::State& s, bool indexed, int n) {
  EnsureBase();
  std::string ix = Scratch("base.enx");
  if (indexed && !fs::exists(ix)) {
    TableDatabase db;
    Check(db.Open(D().ours) && db.CreateIndex(ix, "档案编号") && db.Close(), "index");
  }
  std::vector<std::string> keys = Keys(n);
  TableDatabase db;
  Check(db.Open(D().ours, {}, indexed ? std::vector<std::string>{ix} : std::vector<std::string>{}),
        "open");
  for (auto _ : s) {
    for (const std::string& k : keys) {
      db.First();
      Check(db.FindNext(TableCondition::Text("档案编号", k)), "find");
    }
  }
  s.SetItemsProcessed(int64_t(s.iterations()) * n);
}
void SqliteFind(benchmark::State& s, bool indexed, int n) {
  EnsureBase();
  sqlite3* db = nullptr;
  sqlite3_open(D().sqlite.c_str(), &db);
  std::string col = SqlName("档案编号");
  if (indexed)
    Exec(db, "CREATE INDEX IF NOT EXISTS ix ON t(" + col + ")");
  else
    Exec(db, "DROP INDEX IF EXISTS ix");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("SELECT rowid FROM t WHERE " + col + "=? LIMIT 1").c_str(), -1, &st,
                     nullptr);
  std::vector<std::string> keys = Keys(n);
  for (auto _ : s) {
    for (const std::string& k : keys) {
      sqlite3_bind_text(st, 1, k.data(), int(k.size()), SQLITE_STATIC);
      Check(sqlite3_step(st) == SQLITE_ROW, "sqlite find");
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  if (indexed) Exec(db, "DROP INDEX IF EXISTS ix");
  sqlite3_close(db);
  s.SetItemsProcessed(int64_t(s.iterations()) * n);
}
void BM_FindNoIndex_Ours(benchmark::State& s) { OursFind(s, false, 20); }
void BM_FindNoIndex_Sqlite(benchmark::State& s) { SqliteFind(s, false, 20); }
void BM_FindIndex_Ours(benchmark::State& s) { OursFind(s, true, 10000); }
void BM_FindIndex_Sqlite(benchmark::State& s) { SqliteFind(s, true, 10000); }

void BM_Sort_Ours(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    TableDatabase db;
    Check(db.Open(D().ours), "open");
    Check(db.SortInto(Scratch("sorted.edb"), "姓名"), "sort");
  }
}
void BM_Sort_Sqlite(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    sqlite3* db = nullptr;
    sqlite3_open(D().sqlite.c_str(), &db);
    Exec(db, "BEGIN");
    Exec(db, "DROP TABLE IF EXISTS s");
    Exec(db, "CREATE TABLE s AS SELECT * FROM t ORDER BY " + SqlName("姓名"));
    Exec(db, "COMMIT");
    s.PauseTiming();
    Exec(db, "DROP TABLE s");
    sqlite3_close(db);
    s.ResumeTiming();
  }
}

void BM_Delete10Purge_Ours(benchmark::State& s) {
  EnsureBase();
  std::string p = Scratch("del.edb");
  for (auto _ : s) {
    s.PauseTiming();
    CopyOurs(p);
    s.ResumeTiming();
    TableDatabase db;
    Check(db.Open(p), "open");
    Check(db.DeleteMatching(TableCondition::Prefix("部门", "企管部")) == kRecords / 10, "delete");
    Check(db.Purge() && db.Close(), "purge");
  }
}
void SqliteDelete(benchmark::State& s, bool vacuum) {
  EnsureBase();
  std::string p = Scratch("del.db");
  for (auto _ : s) {
    s.PauseTiming();
    fs::copy_file(D().sqlite, p, fs::copy_options::overwrite_existing);
    s.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    Exec(db, "DELETE FROM t WHERE " + SqlName("部门") + " LIKE '" + GbkToUtf8("企管部") + "%'");
    Check(sqlite3_changes(db) == kRecords / 10, "sqlite delete");
    if (vacuum) Exec(db, "VACUUM");
    sqlite3_close(db);
  }
}
void BM_Delete10Purge_Sqlite(benchmark::State& s) { SqliteDelete(s, false); }
void BM_Delete10Purge_SqliteVacuum(benchmark::State& s) { SqliteDelete(s, true); }

void BM_OpenFirst_Ours(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    TableDatabase db;
    Check(db.Open(D().ours), "open");
    benchmark::DoNotOptimize(db.GetText("姓名"));
  }
}
void BM_OpenFirst_OursEnc(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    TableDatabase db;
    Check(db.Open(EncPath(), kPassword), "open");
    benchmark::DoNotOptimize(db.GetText("姓名"));
  }
}
// As a module opens a table: the table password deciphered from the module's stored password
// with its key text, then the enciphered table opened with it; not the first open of the
// process (the table's key is derived once per process).
void BM_OpenFirst_OursModule(benchmark::State& s) {
  EnsureBase();
  const std::string keyText = "bench-module-key-text";
  std::string stored;
  Check(EncryptBytes(kPassword, keyText, kMinCipherIterations, &stored), "wrap");
  {
    TableDatabase first;
    Check(OpenDataTable(first, EncPath(), stored, keyText), "first open");
  }
  for (auto _ : s) {
    TableDatabase db;
    Check(OpenDataTable(db, EncPath(), stored, keyText), "open");
    benchmark::DoNotOptimize(db.GetText("姓名"));
  }
}
void BM_OpenFirst_Sqlite(benchmark::State& s) {
  EnsureBase();
  for (auto _ : s) {
    sqlite3* db = nullptr;
    sqlite3_open(D().sqlite.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT " + SqlName("姓名") + " FROM t LIMIT 1").c_str(), -1, &st,
                       nullptr);
    Check(sqlite3_step(st) == SQLITE_ROW, "first");
    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
}

#define PAIR(name, iters)                                                                       \
  BENCHMARK(BM_##name##_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iters); \
  BENCHMARK(BM_##name##_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iters)

PAIR(Append, 2);
PAIR(Scan3, 5);
PAIR(FindNoIndex, 3);
PAIR(FindIndex, 5);
PAIR(Sort, 3);
PAIR(Delete10Purge, 3);
BENCHMARK(BM_Delete10Purge_SqliteVacuum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
PAIR(OpenFirst, 200);
// Every table of the system carries the table password: the same work on an enciphered table.
BENCHMARK(BM_Append_OursEnc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Scan3_OursEnc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenFirst_OursEnc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenFirst_OursModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
