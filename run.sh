#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts the program under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
./scripts/install-deps.sh
./scripts/build.sh win
# The demonstration data set ys and cspz.ini beside the program, from the native generator.
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug -DKELVRA_SANITIZE=ON >/dev/null
cmake --build "$root/build/native" -j "$(nproc)" --target gen_demo_data
./build/native/tools/gen_demo_data "$root/build/win/program"
source scripts/wine-env.sh
./scripts/wine-prefix.sh
if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  kelvra_start_xvfb
  trap kelvra_stop_xvfb EXIT
  echo "No display: running on the virtual display $DISPLAY"
fi
cd build/win/program
exec_status=0
wine ./kelvra.exe || exec_status=$?
exit "$exec_status"
