#!/usr/bin/env bash
# Makes the private Wine prefix once: boot it, map 宋体, SimSun and Tahoma to the installed
# CJK font and give it the title-bar glyph font. Later calls find the marker and return at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
marker="$WINEPREFIX/.kelvra-ready-3"
[ -f "$marker" ] && exit 0
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w || true
key='HKCU\Software\Wine\Fonts\Replacements'
for face in "宋体" "SimSun" "Tahoma" "新宋体" "NSimSun" "微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
# The glyphs of the standard title-bar buttons (the close cross) come from Marlett, which the
# fonts-wine package holds but this Wine does not load from its own folder: put it in the
# prefix's font folder.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
[ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
# Xvfb runs no window manager: unmanaged windows are shown at once instead of after Wine's
# two-second wait for a manager that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w || true
touch "$marker"
