// The roster with 10,000 people: a query over all records, a design save (rebuild) and the
// generation of the roster report that the window's first screen waits for, each beside its
// floor: SQLite's CREATE TABLE ... AS SELECT ... WHERE in one transaction over the same rows (the
// query writes its result table too); a scan of the old table with an enciphered append of every
// record into a new one, flushed as the rebuild flushes (the design save); a plain read of every
// field of every record (the report).
#include <benchmark/benchmark.h>
#ifdef KELVRA_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include <filesystem>
#include <random>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "personnel/rules/roster_query.h"
#include "personnel/rules/roster_rebuild.h"
#include "personnel/rules/roster_report.h"
#include "personnel/rules/sample_roster.h"
#include "report/model/report_page_settings.h"

namespace {

using namespace kelvra;
using namespace kelvra::personnel;

constexpr int kPeople = 10000;

// The sample roster in a temporary folder of its own, shared by the benchmarks. The random suffix
// keeps two runs from writing into the same folder.
struct Folder {
  Folder() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kelvra_bench_hr_" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "rsk");
    std::filesystem::create_directories(dir / "lsk");
    // The keys have to be in place before the sample roster is written, since the tables are
    // written and later reopened through the same RosterFiles. A key table with fewer than two
    // stored entries makes at(1) throw.
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    BuildKeyTable(m.source, &stored, m.selector, &files.keys.keyText);
    files.keys.storedTablePassword = stored.at(1);
    files.programFolder = dir.string();
    files.hrFolder = dir.string() + "\\rsk";
    TableDatabase db;
    WriteSampleRoster(db, files, kPeople);
  }
  ~Folder() {
    // The error_code form of remove_all reports failure without throwing, which a destructor must
    // not do; a folder that cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  RosterFiles files;
};

// Built on the first call, which each benchmark makes before its timed loop, so writing 10,000
// people is not measured.
Folder& Shared() {
  static Folder folder;
  return folder;
}

void BM_Query_Ours(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  RosterQuery q{RosterQuery::Kind::kText, "性别", "女"};
  // The same TableDatabase serves every round, so the cost of constructing it stays out of the
  // figure.
  for (auto _ : state) {
    QueryOutcome out = RunRosterQuery(db, f.files, q);
    benchmark::DoNotOptimize(out.found);
  }
}
BENCHMARK(BM_Query_Ours)->Unit(benchmark::kMillisecond);

#ifdef KELVRA_HAVE_SQLITE
// The same people in an SQLite file (every value as text), made once before timing.
struct SqliteRoster {
  // The columns are named by position, f1, f2 and so on. With three fields the statements become
  // CREATE TABLE roster("f1" TEXT,"f2" TEXT,"f3" TEXT) and INSERT INTO roster VALUES(?,?,?).
  // Because the Shared folder is finished inside this constructor at the latest, it is destroyed
  // after this object, and the SQLite file is closed before its folder is removed.
  SqliteRoster() {
    Folder& f = Shared();
    path = (f.dir / "roster.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    TableDatabase t;
    f.files.Open(t, f.files.RosterPath());
    const int fields = t.FieldCount();
    std::string create = "CREATE TABLE roster(", insert = "INSERT INTO roster VALUES(";
    for (int j = 1; j <= fields; ++j) {
      create += (j > 1 ? ",\"f" : "\"f") + std::to_string(j) + "\" TEXT";
      insert += j > 1 ? ",?" : "?";
    }
    // The query needs the positional name of 性别, as the original field names are not carried over.
    sexField = "f" + std::to_string(t.FieldPosition("性别"));
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
    // One transaction around all the inserts; otherwise SQLite would commit each row on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
    for (t.First(); !t.Eof(); t.Next()) {
      std::vector<std::string> texts;
      for (int j = 1; j <= fields; ++j) texts.push_back(t.GetText(j));
      for (int j = 1; j <= fields; ++j)
        sqlite3_bind_text(st, j, texts[j - 1].data(), int(texts[j - 1].size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    t.CloseAll();
  }
  ~SqliteRoster() { sqlite3_close(db); }
  std::string path, sexField;
  sqlite3* db = nullptr;
};

void BM_Query_Sqlite(benchmark::State& state) {
  // The library may call this function several times while it settles the number of iterations;
  // the static keeps the file from being filled again each time.
  static SqliteRoster roster;
  // Dropping the last round's result lets the CREATE succeed again, and IF EXISTS covers the first
  // round. The drop is part of the measured time.
  const std::string sql = "BEGIN; DROP TABLE IF EXISTS result; CREATE TABLE result AS SELECT * "
                          "FROM roster WHERE \"" + roster.sexField + "\" = '女'; COMMIT;";
  for (auto _ : state) {
    if (sqlite3_exec(roster.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(roster.db));
  }
}
BENCHMARK(BM_Query_Sqlite)->Unit(benchmark::kMillisecond);
#endif

void BM_DesignSave_Ours(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  std::vector<DesignRow> rows = ParseFieldDesignList(kDefaultFieldDesignList);
  std::vector<std::string> clauses = ParseClauseList(kDefaultClauseList);
  bool wide = false;
  for (auto _ : state) {
    // The length alternates 8, 6, 8, 6, 8 over the five rounds, so each rebuild after the first
    // has a real change to carry out. Index 10 requires the default design list to have at least
    // eleven rows.
    rows[10].length = wide ? "6" : "8";  // 身高 wider and back
    wide = !wide;
    RebuildOutcome out = RebuildRosterTable(db, f.files, rows, clauses);
    if (!out.ok) state.SkipWithError("rebuild failed");
  }
}
BENCHMARK(BM_DesignSave_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesignSave_Floor(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  const std::vector<FieldDef> fields =
      RosterFieldsOf(ParseFieldDesignList(kDefaultFieldDesignList), ParseClauseList(kDefaultClauseList));
  const std::string copy = f.files.hrFolder + "\\floor.edb";
  std::string password;
  f.files.Password(&password);
  for (auto _ : state) {
    // Last round's copy must not be open when it is created anew. The new table gets its password,
    // is closed, and is then opened again beside the roster through RosterFiles.
    db.CloseAll();
    if (!db.CreateTable(copy, fields) || !db.Open(copy) || !db.SetPassword(password) ||
        !db.Close() || !f.files.Open(db, f.files.RosterPath()) || !f.files.Open(db, copy)) {
      state.SkipWithError("floor table");
      break;
    }
    db.Select(f.files.RosterPath());
    const int n = db.FieldCount();
    // The types are looked up once for the table, not again for every record.
    std::vector<FieldType> types;
    for (int j = 1; j <= n; ++j) types.push_back(db.FieldTypeOf(j));
    std::vector<TableValue> values;
    for (db.First(); !db.Eof(); db.Next()) {
      values.clear();
      for (int j = 1; j <= n; ++j) {
        // Dates and numbers are carried over as typed values without a detour through text. They
        // are appended by position, so the roster's fields must stand in the order of the copy's.
        switch (types[j - 1]) {
          case FieldType::Text: values.emplace_back(db.GetText(j)); break;
          case FieldType::DateTime: values.push_back(TableValue::Date(db.GetDate(j))); break;
          case FieldType::Double:
          case FieldType::Single:
          case FieldType::Integer: values.emplace_back(db.GetNumber(j)); break;
          default: values.emplace_back(db.GetText(j)); break;
        }
      }
      db.Select(copy);
      db.Append(values);
      // Eof and Next act on the selected table, so the roster has to be selected again before the
      // loop moves on; otherwise it would step through the copy.
      db.Select(f.files.RosterPath());
    }
    // Close works on the selected table, here the copy; CloseAll then releases the roster.
    db.Select(copy);
    db.Close();
    db.CloseAll();
  }
}
BENCHMARK(BM_DesignSave_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RosterReport_Ours(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  RosterState roster;
  roster.fieldTable = ParseFieldTable(DeriveFieldTableText(RosterFieldsOf(
      ParseFieldDesignList(kDefaultFieldDesignList), ParseClauseList(kDefaultClauseList))));
  roster.pageSettings = PageSettingsOrDefault("");
  roster.titleText = "职工花名册";
  Report report;
  RosterReportEvents events(db, f.files, roster, RosterReportEvents::Use::kRosterWindow);
  // Build runs once before timing, so only Generate is measured.
  events.Build(report);
  for (auto _ : state) {
    report.Generate();
    benchmark::DoNotOptimize(report.DetailGrid().recordset.RecordCount());
  }
}
BENCHMARK(BM_RosterReport_Ours)->Unit(benchmark::kMillisecond);

void BM_RosterReport_Floor(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  for (auto _ : state) {
    // The rows are gathered afresh each round, so opening the table, allocating the texts and
    // freeing them all count towards the floor.
    std::vector<std::vector<std::string>> rows;
    f.files.Open(db, f.files.RosterPath());
    const int fields = db.FieldCount();
    for (db.First(); !db.Eof(); db.Next()) {
      rows.emplace_back();
      for (int j = 1; j <= fields; ++j) rows.back().push_back(db.GetText(j));
    }
    db.CloseAll();
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_RosterReport_Floor)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks run in the order they are registered, so in a full run the report pair reads the
// roster as the design saves left it.
BENCHMARK_MAIN();
