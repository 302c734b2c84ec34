#!/usr/bin/env bash
# The report viewer's first screen under Wine: a 10,000-row list from Attach to the first screen
# painted, side by side in one run with a plain window painting the same cells with plain GDI
# (and with the cells alone). Builds report_bench.exe in build/win; not part of test.sh.
# Usage: scripts/bench_viewer.sh [times]   (each time is one run of seven rounds)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
times="${1:-1}"
source "$root/scripts/build_quietly.sh"
build_quietly cmake -S "$root" -B "$root/build/win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
build_quietly cmake --build "$root/build/win" -j "$(nproc)" --target report_bench
source "$root/scripts/xvfb.sh"
kelvra_wine_display
cd "$root/build/win/report"
for _ in $(seq 1 "$times"); do wine ./report_bench.exe; done
