# Sourced by the benchmark scripts: runs a build step with its output (compiler warnings included)
# kept out of the figures; prints the end of that output if the step fails.
build_quietly() {
  local log
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    rm -f "$log"
  else
    local rc=$?
    tail -60 "$log" >&2
    rm -f "$log"
    return "$rc"
  fi
}
