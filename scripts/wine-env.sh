# Sourced by the scripts that run Windows programs under Wine: the private prefix, the locale
# that makes the ANSI code page 936, and quiet logs. KELVRA_BUILD_WIN names the Windows build.
: "${KELVRA_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
: "${KELVRA_BUILD_WIN:=$KELVRA_ROOT/build/win}"
export WINEPREFIX="${WINEPREFIX:-$KELVRA_BUILD_WIN/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
