// The advanced grid's model at the size the payroll must handle: 5,000 rows x 30 columns.
#include <benchmark/benchmark.h>

#include <string>

#include "core/grid/grid_model.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 30;

// Two heading rows, kRows body rows, one totals row; every column but the first a number column.
void LayOut(kelvra::GridModel& g) {
  g.SetColumnCount(kColumns);
  g.SetRowCount(kRows + 3);
  g.SetFixedRows(2);
  g.SetFixedColumns(1);
  for (int c = 1; c < kColumns; ++c) g.SetColumnKind(c, kelvra::GridColumnKind::Number, 2);
}

void Fill(kelvra::GridModel& g) {
  for (int r = 2; r < kRows + 2; ++r) {
    g.SetCellText(r, 0, "职工" + std::to_string(r));
    for (int c = 1; c < kColumns; ++c)
      g.SetCellText(r, c, std::to_string((r * 31 + c * 7) % 10000) + ".25");
  }
}

void SetSums(kelvra::GridModel& g) {
  for (int c = 1; c < kColumns; ++c) g.SetColumnSum(c, 2, g.RowCount() - 2, g.RowCount() - 1);
}

// Filling every cell of an empty grid with its live sums already set (each write updates its
// column's total, as when a stored month is loaded with sums on).
void BM_GridFillWithLiveSums(benchmark::State& state) {
  for (auto _ : state) {
    kelvra::GridModel g;
    LayOut(g);
    SetSums(g);
    Fill(g);
    benchmark::DoNotOptimize(g.CellText(kRows + 2, 1));
  }
}
BENCHMARK(BM_GridFillWithLiveSums)->Unit(benchmark::kMillisecond);

// Filling every cell, then setting the 29 sums once (the payroll's order: fill, then sums).
void BM_GridFillThenSums(benchmark::State& state) {
  for (auto _ : state) {
    kelvra::GridModel g;
    LayOut(g);
    Fill(g);
    SetSums(g);
    benchmark::DoNotOptimize(g.CellText(kRows + 2, 1));
  }
}
BENCHMARK(BM_GridFillThenSums)->Unit(benchmark::kMillisecond);

// One edit of a member cell: its column total follows.
void BM_GridEditOneCell(benchmark::State& state) {
  kelvra::GridModel g;
  LayOut(g);
  Fill(g);
  SetSums(g);
  int i = 0;
  for (auto _ : state) {
    g.SetCellText(2 + (i % kRows), 5, std::to_string(i % 977));
    ++i;
  }
  benchmark::DoNotOptimize(g.CellText(kRows + 2, 5));
}
BENCHMARK(BM_GridEditOneCell)->Unit(benchmark::kMicrosecond);

// One edit of a member cell followed by a read of its column's total (one pass over the column).
void BM_GridEditOneCellReadTotal(benchmark::State& state) {
  kelvra::GridModel g;
  LayOut(g);
  Fill(g);
  SetSums(g);
  int i = 0;
  for (auto _ : state) {
    g.SetCellText(2 + (i % kRows), 5, std::to_string(i % 977));
    benchmark::DoNotOptimize(g.CellText(kRows + 2, 5));
    ++i;
  }
}
BENCHMARK(BM_GridEditOneCellReadTotal)->Unit(benchmark::kMicrosecond);

// One edit, then every live sum of the grid recomputed.
void BM_GridEditThenRecomputeAllSums(benchmark::State& state) {
  kelvra::GridModel g;
  LayOut(g);
  Fill(g);
  SetSums(g);
  int i = 0;
  for (auto _ : state) {
    g.SetCellText(2 + (i % kRows), 5, std::to_string(i % 977));
    g.RecomputeSums();
    ++i;
  }
  benchmark::DoNotOptimize(g.CellText(kRows + 2, 5));
}
BENCHMARK(BM_GridEditThenRecomputeAllSums)->Unit(benchmark::kMicrosecond);

// Inserting and deleting a member row in the middle (merges, sums and cells shift).
void BM_GridInsertDeleteRow(benchmark::State& state) {
  kelvra::GridModel g;
  LayOut(g);
  Fill(g);
  SetSums(g);
  for (auto _ : state) {
    g.InsertRow(kRows / 2);
    g.DeleteRow(kRows / 2);
  }
}
BENCHMARK(BM_GridInsertDeleteRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
