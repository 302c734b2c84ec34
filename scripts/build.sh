#!/usr/bin/env bash
# Configures and builds the native and the Windows builds (incremental).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KELVRA_JOBS:-$(nproc)}
what="${1:-all}"

if [ "$what" = all ] || [ "$what" = native ]; then
  cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug -DKELVRA_SANITIZE=ON >/dev/null
  cmake --build "$root/build/native" -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = win ]; then
  cmake -S "$root" -B "$root/build/win" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$root/build/win" -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = fuzz ]; then
  if ls "$root"/core/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DKELVRA_FUZZ=ON -DKELVRA_SANITIZE=OFF -DKELVRA_BENCH=OFF >/dev/null
    cmake --build "$root/build/fuzz" -j "$jobs"
  fi
fi
