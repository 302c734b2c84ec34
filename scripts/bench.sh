#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (Release, build/bench) and runs them. For pairs named
# BM_<op>_Ours / BM_<op>_Sqlite it prints our time over SQLite's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF \
      -DKELVRA_BENCH=ON >/dev/null
targets=()
for src in "$root"/bench/bench_*.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
cmake --build "$root/build/bench" -j "$(nproc)" "${targets[@]}" >/dev/null
shopt -s nullglob
for exe in "$root"/build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  json="$root/build/bench/$name.json"
  "$exe" --benchmark_out="$json" --benchmark_out_format=json
  python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
pairs = sorted({n[3:].rsplit("_", 1)[0] for n in runs if n.startswith("BM_") and n.endswith("_Ours")})
if pairs:
    print("\nours / SQLite (below 1 = faster than SQLite)")
for p in pairs:
    o, s = runs.get(f"BM_{p}_Ours"), runs.get(f"BM_{p}_Sqlite")
    if o and s:
        print(f"  {p:16s} {o / s:6.3f}")
PY
done
