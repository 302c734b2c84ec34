#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts the program under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
./scripts/install-deps.sh
./scripts/build.sh win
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
