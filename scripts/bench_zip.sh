#!/usr/bin/env bash
# Builds the zip benchmark without sanitizers in build/bench and runs it: our zip layer against
# Info-ZIP's zip/unzip on a 200 MB folder of table files kept in build/bench/zipdata, then prints
# our time over Info-ZIP's with the threads each side used (Info-ZIP's tools use one).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/build_quietly.sh"
build_quietly cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF
build_quietly cmake --build "$root/build/bench" -j "$(nproc)" --target bench_zip
mkdir -p "$root/build/bench/zipdata"
json="$root/build/bench/bench_zip.json"
rm -f "$json"
KELVRA_BENCH_DATA="$root/build/bench/zipdata" "$root/build/bench/bench/bench_zip" \
  --benchmark_out="$json" --benchmark_out_format=json "$@"
[ -s "$json" ] || exit 0
python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    parts = b["name"].split("/")
    key = parts[0] + ("/" + parts[1] if parts[1].startswith("threads:") else "")
    runs[key] = (b["real_time"], int(b.get("threads", 1)))
print("\nours / Info-ZIP (below 1 = faster), with the threads each side used")
for what, ours, peer in [("pack", "BM_PackOurs", "BM_PackInfoZip"),
                         ("unpack our archive", "BM_UnpackOurs", "BM_UnpackInfoZip"),
                         ("unpack Info-ZIP's archive", "BM_UnpackOursFromInfoZip", "BM_UnpackInfoZip")]:
    if peer not in runs:
        continue
    for setting in ("threads:1", "threads:0"):
        if f"{ours}/{setting}" not in runs:
            continue
        (t, n), (pt, pn) = runs[f"{ours}/{setting}"], runs[peer]
        print(f"  {what:26s} ours {n:2d} thread(s) / Info-ZIP {pn} thread: {t / pt:6.3f}")
PY
