#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows builds, and runs every test:
# native unit tests under ASan/UBSan, bounded fuzz runs, and the Windows tests under Wine + Xvfb.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
start=$(date +%s)

./scripts/install-deps.sh || exit 1
./scripts/build.sh all || { echo "build failed"; exit 1; }
# The demonstration data set ys and cspz.ini beside the program (native generator).
./build/native/tools/gen_demo_data "$root/build/win/program" || { echo "demonstration data set failed"; exit 1; }

fail=0
echo "== native tests"
ctest --test-dir build/native -j "$(nproc)" --output-on-failure || fail=1

echo "== fuzz targets (bounded)"
./scripts/fuzz.sh "${KELVRA_FUZZ_SECONDS:-15}" || fail=1

echo "== Windows tests under Wine"
source scripts/wine-env.sh
source scripts/xvfb.sh
./scripts/wine-prefix.sh
kelvra_start_xvfb || exit 1
trap kelvra_stop_xvfb EXIT
# One Windows test executable at a time: their windows share one display, its focus and its
# pointer, so two UI suites side by side can take each other's input.
ctest --test-dir build/win -j 1 --output-on-failure || fail=1

echo "test.sh took $(( $(date +%s) - start )) s"
[ "$fail" -eq 0 ] && echo "all tests passed" || echo "SOME TESTS FAILED"
exit "$fail"
