#!/usr/bin/env bash
# Installs, by package name, everything the builds and the tests need on Debian 12.
# Run as root; does nothing when every package is already there.
set -euo pipefail

# fonts-wine holds Marlett, the glyph font of the standard title-bar buttons (close, maximise).
# libgmock-dev holds the GTest::gmock target of the native build; libwine holds wineserver;
# llvm holds llvm-symbolizer, which the sanitizers and libFuzzer use for readable stack traces.
PKGS=(
  cmake make gcc g++ pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 libwine
  xvfb xauth x11-utils imagemagick
  fonts-wqy-microhei fonts-wine locales
  zlib1g-dev libz-mingw-w64-dev
  libgcrypt20-dev libgpg-error-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev
  clang libclang-rt-14-dev llvm
  zip unzip python3
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# zh_CN.UTF-8 gives Wine the ANSI code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
