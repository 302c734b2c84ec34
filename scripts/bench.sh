#!/usr/bin/env bash
# Builds the benchmarks natively without sanitizers (Release, build/bench) and runs each once
# (arguments go to every benchmark). For pairs named BM_<op>_Ours / BM_<op>_Sqlite it prints our
# time over SQLite's.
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
  echo "== $name"
  rm -f "$json"
  "$exe" --benchmark_out="$json" --benchmark_out_format=json "$@" || continue
  [ -s "$json" ] || continue
  python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
ops = sorted({n[3:].rsplit("_", 1)[0] for n in runs if n.startswith("BM_") and n.endswith("_Sqlite")})
rows = []
for op in ops:
    s = runs[f"BM_{op}_Sqlite"]
    o, e = runs.get(f"BM_{op}_Ours"), runs.get(f"BM_{op}_OursEnc")
    if o or e:
        rows.append((op, f"{o / s:6.3f}" if o else "     -", f"{e / s:6.3f}" if e else "     -"))
if rows:
    print("\nours / SQLite (below 1 = faster than SQLite)   plain  enciphered")
    for op, o, e in rows:
        print(f"  {op:20s}                       {o}  {e}")
PY
done
