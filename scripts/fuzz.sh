#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time each, from its seed corpus.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
secs="${1:-15}"
fail=0
shopt -s nullglob
# Each target's seeds lie beside its source, in seeds/<target name>.
for exe in "$root"/build/fuzz/core/fuzz/fuzz_* "$root"/build/fuzz/report/model/fuzz/fuzz_* \
           "$root"/build/fuzz/travel/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  for seeds in "$root"/core/fuzz/seeds/"$name" "$root"/report/model/fuzz/seeds/"$name" \
               "$root"/travel/fuzz/seeds/"$name"; do
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null
  done
  echo "fuzz $name ${secs}s"
  if ! "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$root/build/fuzz/$name-" "$corpus" >"$root/build/fuzz/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -40 "$root/build/fuzz/$name.log"; fail=1
  fi
done
exit "$fail"
