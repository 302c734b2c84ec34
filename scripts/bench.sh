#!/usr/bin/env bash
# Builds the benchmarks natively without sanitizers (Release, build/bench) and runs each once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF >/dev/null
cmake --build "$root/build/bench" -j "$(nproc)"
for b in "$root"/build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
