#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private prefix (ctest's emulator).
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
"$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run.sh: no DISPLAY (test.sh starts Xvfb)" >&2
fi
exec wine "$@"
