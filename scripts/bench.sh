#!/usr/bin/env bash
# Every benchmark of the project in one run, from a fresh clone: the native benchmarks (Google
# Benchmark, Release without sanitizers, build/bench), the archive benchmark against Info-ZIP, and
# the timed runs under Wine (start-up, report viewer, roster window, pay slips; Release build in
# build/win). Each figure is printed beside its floor or peer, measured in the same run, with the
# ratio ours / floor (below 1 = faster than the floor) and the threads each side used.
# Not part of test.sh.
# Usage: scripts/bench.sh [native|zip|wine|all] [arguments for every native benchmark]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
what="${1:-all}"
[ $# -gt 0 ] && shift
"$root/scripts/install-deps.sh"
source "$root/scripts/build_quietly.sh"

bench_build() {
  build_quietly cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF \
        -DKELVRA_BENCH=ON
  build_quietly cmake --build "$root/build/bench" -j "$(nproc)" "$@"
}

# Prints, for one benchmark's JSON output, ours over the floor of every operation:
# BM_<op>_Ours<variant> against BM_<op>_<Floor|Plain|Sqlite|InfoZip><variant>.
ratios() {
  python3 - "$1" <<'PY'
import json, re, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
runs = {}
for b in data:
    if b.get("run_type") == "aggregate":
        continue
    # The threads a side works with: its work_threads counter where it states one.
    threads = b.get("work_threads", b.get("threads", 1))
    runs[b["name"].split("/")[0]] = (b["real_time"], b["time_unit"], int(threads))
peers = {"Floor": "floor", "Plain": "plain", "Sqlite": "SQLite", "InfoZip": "Info-ZIP"}
rows = []
for name in sorted(runs):
    m = re.fullmatch(r"BM_(\w+?)_(Floor|Plain|Sqlite|InfoZip)(\w*)", name)
    if not m:
        continue
    op, kind, variant = m.group(1), m.group(2), m.group(3)
    peer = peers[kind] + (" " + variant if variant else "")
    for ours in sorted(n for n in runs if re.fullmatch(rf"BM_{op}_Ours\w*", n)):
        tail = ours.split("_Ours", 1)[1]
        (t, unit, n), (pt, punit, pn) = runs[ours], runs[name]
        rows.append((op, "ours" + (" " + tail if tail else ""), peer, t, pt, unit, n, pn))
if rows:
    print("\n  operation        ours          floor            ours      floor     ratio  threads")
    for op, mine, peer, t, pt, unit, n, pn in rows:
        print(f"  {op:16s} {mine:13s} {peer:14s} {t:9.2f} {pt:9.2f} {unit:2s} {t / pt:6.3f}  {n}/{pn}")
PY
}

run_native() {
  local targets=(--target gen_demo_data --target bench_personnel)
  for src in "$root"/bench/bench_*.cpp; do
    [ "$(basename "$src" .cpp)" = bench_zip ] && continue
    targets+=(--target "$(basename "$src" .cpp)")
  done
  bench_build "${targets[@]}"
  local exe
  for exe in "$root"/build/bench/bench/bench_* "$root"/build/bench/personnel/bench_personnel; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    case "$exe" in *.json | */bench_zip) continue ;; esac
    local name json
    name=$(basename "$exe")
    json="$root/build/bench/$name.json"
    echo "== $name"
    rm -f "$json"
    "$exe" --benchmark_out="$json" --benchmark_out_format=json "$@" || continue
    [ -s "$json" ] && ratios "$json"
  done
}

run_zip() {
  echo "== bench_zip (against Info-ZIP's zip and unzip)"
  "$root/scripts/bench_zip.sh" "$@"
}

run_wine() {
  echo "== start-up under Wine (against a one-window program)"
  "$root/scripts/bench_startup.sh"
  echo "== report viewer, first screen (against a plain window painting the same cells)"
  "$root/scripts/bench_viewer.sh"
  build_quietly cmake --build "$root/build/win" -j "$(nproc)" --target roster_window_bench \
        pay_slips_bench payroll_window_bench
  source "$root/scripts/xvfb.sh"
  kelvra_wine_display
  echo "== roster window, first screen"
  (cd "$root/build/win/personnel" && wine ./roster_window_bench.exe)
  echo "== pay slips, first screen"
  (cd "$root/build/win/payroll" && wine ./pay_slips_bench.exe)
  echo "== payroll window, first screen (demonstration data set)"
  (cd "$root/build/win/payroll" && wine ./payroll_window_bench.exe)
}

case "$what" in
  native) run_native "$@" ;;
  zip) run_zip "$@" ;;
  wine) run_wine ;;
  all)
    run_native "$@"
    run_zip
    run_wine
    ;;
  *) echo "usage: scripts/bench.sh [native|zip|wine|all] [benchmark arguments]" >&2; exit 2 ;;
esac
