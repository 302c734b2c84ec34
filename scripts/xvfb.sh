# Sourced: starts a private Xvfb display for the Windows tests and stops it on exit.
kelvra_start_xvfb() {
  local n
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      KELVRA_XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      return 0
    fi
  done
  echo "no free X display" >&2
  return 1
}
kelvra_stop_xvfb() {
  [ -n "${KELVRA_XVFB_PID:-}" ] && kill "$KELVRA_XVFB_PID" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}
