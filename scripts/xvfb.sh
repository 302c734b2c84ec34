# Sourced: starts a private Xvfb display for the Windows tests and stops it on exit.
# Xvfb picks a free display number itself (-displayfd), taking its lock atomically, so test runs
# started at the same moment on one machine never share a display.
kelvra_start_xvfb() {
  local numfile n=""
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  KELVRA_XVFB_PID=$!
  for _ in $(seq 1 100); do
    n=$(head -n 1 "$numfile" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$KELVRA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    echo "Xvfb did not start" >&2
    kill "$KELVRA_XVFB_PID" 2>/dev/null
    unset KELVRA_XVFB_PID
    return 1
  fi
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY does not answer" >&2
  return 1
}
kelvra_stop_xvfb() {
  [ -n "${KELVRA_XVFB_PID:-}" ] && kill "$KELVRA_XVFB_PID" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}

# For the timed runs under Wine: the Wine settings and prefix, and a private display unless one
# is given, stopped when the script ends.
kelvra_wine_display() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  source "$root/scripts/wine-env.sh"
  "$root/scripts/wine-prefix.sh" >/dev/null
  if [ -z "${DISPLAY:-}" ]; then
    kelvra_start_xvfb
    trap kelvra_stop_xvfb EXIT
  fi
}
