#!/usr/bin/env bash
# Builds the benchmarks natively without sanitizers (Release, build/bench) and runs each once
# (arguments go to every benchmark). For pairs named BM_<op>_Ours<variant> / BM_<op>_Sqlite<variant>
# (or BM_<op>_Plain<variant>, a plain floor) it prints our time over the peer's for every variant.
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
import json, re, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
# BM_<op>_Ours<variant> against its peer BM_<op>_Sqlite<variant> (or a plain floor,
# BM_<op>_Plain<variant>): every pair of one operation.
rows = []
for name in sorted(runs):
    m = re.fullmatch(r"BM_(\w+?)_(Sqlite|Plain)(\w*)", name)
    if not m:
        continue
    op = m.group(1)
    peer = ("SQLite" if m.group(2) == "Sqlite" else "plain") + (" " + m.group(3) if m.group(3) else "")
    for ours in sorted(n for n in runs if re.fullmatch(rf"BM_{op}_Ours\w*", n)):
        mine = "ours" + (" " + ours.split("_Ours", 1)[1] if ours.split("_Ours", 1)[1] else "")
        rows.append((op, mine, peer, runs[ours] / runs[name]))
if rows:
    print("\nours / peer (below 1 = faster than the peer)")
    for op, mine, peer, ratio in rows:
        print(f"  {op:16s} {mine:12s} / {peer:14s} {ratio:7.3f}")
PY
done
