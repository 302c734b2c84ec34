#!/usr/bin/env bash
# Makes the private Wine prefix once: boot it and map 宋体, SimSun and Tahoma to the installed
# CJK font. Later calls find the marker and return at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
marker="$WINEPREFIX/.kelvra-ready-2"
[ -f "$marker" ] && exit 0
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w || true
key='HKCU\Software\Wine\Fonts\Replacements'
for face in "宋体" "SimSun" "Tahoma" "新宋体" "NSimSun" "微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
# Xvfb runs no window manager: unmanaged windows are shown at once instead of after Wine's
# two-second wait for a manager that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w || true
touch "$marker"
