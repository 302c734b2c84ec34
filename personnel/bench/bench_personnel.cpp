// The roster with 10,000 people: a query over all records, a design save (rebuild) and the
// generation of the roster report that the window's first screen waits for, each beside its
// floor (a plain scan of the table store, a plain copy of the table files, a plain read of every
// field of every record).
#include <benchmark/benchmark.h>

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

struct Folder {
  Folder() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kelvra_bench_hr_" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "rsk");
    std::filesystem::create_directories(dir / "lsk");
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
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  RosterFiles files;
};

Folder& Shared() {
  static Folder folder;
  return folder;
}

void BM_Query_Ours(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  RosterQuery q{RosterQuery::Kind::kText, "性别", "女"};
  for (auto _ : state) {
    QueryOutcome out = RunRosterQuery(db, f.files, q);
    benchmark::DoNotOptimize(out.found);
  }
}
BENCHMARK(BM_Query_Ours)->Unit(benchmark::kMillisecond);

void BM_Query_Floor(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  for (auto _ : state) {
    size_t n = 0;
    f.files.Open(db, f.files.RosterPath());
    for (db.First(); !db.Eof(); db.Next())
      if (db.GetText("性别") == "女") ++n;
    db.CloseAll();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Query_Floor)->Unit(benchmark::kMillisecond);

void BM_DesignSave_Ours(benchmark::State& state) {
  Folder& f = Shared();
  TableDatabase db;
  std::vector<DesignRow> rows = ParseFieldDesignList(kDefaultFieldDesignList);
  std::vector<std::string> clauses = ParseClauseList(kDefaultClauseList);
  bool wide = false;
  for (auto _ : state) {
    rows[10].length = wide ? "6" : "8";  // 身高 wider and back
    wide = !wide;
    RebuildOutcome out = RebuildRosterTable(db, f.files, rows, clauses);
    if (!out.ok) state.SkipWithError("rebuild failed");
  }
}
BENCHMARK(BM_DesignSave_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesignSave_Floor(benchmark::State& state) {
  Folder& f = Shared();
  const std::string table = f.files.RosterPath(), memo = MemoPathOf(table);
  const std::string copy = f.files.HistoryFolder() + "\\copy.edb";
  for (auto _ : state) {
    CopyFileOver(table, copy);
    CopyFileOver(memo, MemoPathOf(copy));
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

BENCHMARK_MAIN();
