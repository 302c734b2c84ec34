#!/usr/bin/env bash
# Builds the zip benchmark without sanitizers in build/bench and runs it: our zip layer against
# Info-ZIP's zip/unzip on a 200 MB folder of table files kept in build/bench/zipdata.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF >/dev/null
cmake --build "$root/build/bench" -j "$(nproc)" --target bench_zip
mkdir -p "$root/build/bench/zipdata"
KELVRA_BENCH_DATA="$root/build/bench/zipdata" "$root/build/bench/bench/bench_zip" "$@"
