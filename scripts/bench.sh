#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (Release, build/bench) and runs them; arguments go
# to every benchmark (for example --benchmark_filter=Report).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF -DKELVRA_BENCH=ON >/dev/null
cmake --build "$root/build/bench" -j "$(nproc)" >/dev/null
shopt -s nullglob
for exe in "$root"/build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
