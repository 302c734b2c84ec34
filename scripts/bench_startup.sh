#!/usr/bin/env bash
# Whole-program start-up figure under Wine: kelvra.exe from its start to the login window and
# from the login to the main window, side by side with a minimal one-window Win32 program (the
# floor), in one run. Not part of test.sh. Usage: scripts/bench_startup.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs="${1:-7}"
out="$root/build/startup-bench"
mkdir -p "$out"
source "$root/scripts/build_quietly.sh"
build_quietly "$root/scripts/build.sh" win
# The demonstration data generator runs natively; a Release build of its own, so that no earlier
# native build is needed.
build_quietly cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKELVRA_SANITIZE=OFF
build_quietly cmake --build "$root/build/bench" -j "$(nproc)" --target gen_demo_data
cxx=x86_64-w64-mingw32-g++-posix
$cxx -O2 -municode -mwindows -static -o "$out/floor_window.exe" "$root/bench/startup/floor_window.cpp"
$cxx -O2 -municode -static -finput-charset=UTF-8 -o "$out/startup_timer.exe" "$root/bench/startup/startup_timer.cpp" -luser32
# A program folder of its own, set up by a first start before the timed runs.
rm -rf "$out/program"
cp -r "$root/build/win/program" "$out/program"
find "$out/program" -mindepth 1 -maxdepth 1 ! -name kelvra.exe ! -name skin -exec rm -rf {} +
"$root/build/bench/tools/gen_demo_data" "$out/program" >/dev/null
source "$root/scripts/xvfb.sh"
kelvra_wine_display
towin() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }
cd "$out"
wine ./startup_timer.exe "$(towin "$out/program/kelvra.exe")" "$(towin "$out/floor_window.exe")" 1 >/dev/null || true
wine ./startup_timer.exe "$(towin "$out/program/kelvra.exe")" "$(towin "$out/floor_window.exe")" "$runs"
