// Laying out a 10,000-row, 20-column list: the engine's pagination of every page against a plain
// loop that places the same cell texts on pages, the floor any layout has to pay
// (BM_LayoutAllPages_Ours / _Plain). The work the viewer does before its first screen is timed
// here too, without a floor: what the first screen costs beside plain GDI drawing of the same
// cells (fetch, layout, paint and scroll bars together) is measured under Wine by
// report_bench.exe (scripts/bench_viewer.sh), side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/model/report_build.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 20;

std::vector<std::vector<std::string>>& Data() {
  static std::vector<std::vector<std::string>> rows = [] {
    std::vector<std::vector<std::string>> r(kRows, std::vector<std::string>(kCols));
    for (int i = 0; i < kRows; ++i)
      for (int c = 0; c < kCols; ++c)
        r[i][c] = c == 1 ? "职工" + std::to_string(i) : std::to_string(i * 31 + c);
    return r;
  }();
  return rows;
}

class Rows : public kelvra::ReportEventSink {
 public:
  void OnFetchRecords(kelvra::Report& r) override {
    auto& rs = r.DetailGrid().recordset;
    for (const auto& row : Data()) {
      rs.Append();
      for (int c = 0; c < kCols; ++c) rs.SetValue(c, row[static_cast<size_t>(c)]);
      rs.Post();
    }
  }
};

void BuildList(kelvra::Report& r, Rows* sink) {
  kelvra::PrepareReport(r, sink);
  auto settings = kelvra::NormalizePageSettings("10,10,10,10,8,5,1,A3,,");
  kelvra::ApplyPrinterSettings(r, settings);
  kelvra::BuildReportHeaders(r, "职工花名册", "", "", "", settings);
  std::vector<std::vector<std::string>> table;
  for (int c = 0; c < kCols; ++c) table.push_back({"字段" + std::to_string(c + 1), "12"});
  kelvra::BuildReportColumns(r, table, 1);
}

// Fetching the records and laying out every page, page fields included.
void BM_LayoutAllPages_Ours(benchmark::State& state) {
  Rows sink;
  kelvra::Report r;
  BuildList(r, &sink);
  size_t pages = 0;
  for (auto _ : state) {
    r.Generate();
    kelvra::ReportLayout l = kelvra::LayOutReport(r);
    pages = l.pages.size();
    benchmark::DoNotOptimize(l);
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_LayoutAllPages_Ours)->Unit(benchmark::kMillisecond);

// Fetching the records alone (the fetch-records event copying 200,000 texts).
void BM_ReportFetchRecords(benchmark::State& state) {
  Rows sink;
  kelvra::Report r;
  BuildList(r, &sink);
  for (auto _ : state) {
    r.Generate();
    benchmark::DoNotOptimize(r.DetailGrid().recordset.RecordCount());
  }
}
BENCHMARK(BM_ReportFetchRecords)->Unit(benchmark::kMillisecond);

// What the viewer does before its first screen, drawing left out: fetch the records, lay out the
// headers and the rows of one screen (40 rows).
void BM_ReportViewerFirstScreen(benchmark::State& state) {
  Rows sink;
  kelvra::Report r;
  BuildList(r, &sink);
  for (auto _ : state) {
    r.Generate();
    kelvra::ReportLayout l;
    std::vector<kelvra::LaidItem> items;
    double y = 0;
    for (const auto& b : r.ReportHeaders())
      y += kelvra::LayOutBand(r, *b, kelvra::LaidRole::kReportHeader, 0, y, 40, std::nullopt, l,
                              items);
    y += kelvra::LayOutColumnTitle(r, 0, y, l, items);
    for (int i = 0; i < 40; ++i) y += kelvra::LayOutDetailRow(r, i, 0, y, l, items);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ReportViewerFirstScreen)->Unit(benchmark::kMillisecond);

// The floor of laying out all pages: the same cells copied out of the rows and placed on pages by
// plain arithmetic.
struct PlainCell {
  double x, y, w, h;
  std::string text;
};
void BM_LayoutAllPages_Plain(benchmark::State& state) {
  const double rowH = 0.6, top = 1 + 3 + 0.6, bottom = 29.7 - 1 - 0.5, colW = 12 * 5.5 * 2.54 / 96;
  for (auto _ : state) {
    std::vector<std::vector<PlainCell>> pages(1);
    double y = top;
    for (int i = 0; i < kRows; ++i) {
      if (y + rowH > bottom) {
        pages.emplace_back();
        y = 1 + 0.6;
      }
      for (int c = 0; c < kCols; ++c)
        pages.back().push_back({1 + c * colW, y, colW, rowH, Data()[i][c]});
      y += rowH;
    }
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_LayoutAllPages_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
