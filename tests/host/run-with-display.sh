#!/usr/bin/env bash
# Runs a test executable on a private X display (Xvfb, no window manager) inside a private D-Bus
# session, for tests of the host's real windows and dialogs:
#
#   run-with-display.sh TEST_BINARY [ARGUMENTS...]
set -euo pipefail

. "$(dirname "$0")/../support/private-session.sh"
private_session_enter "$0" "$@"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "Xvfb" 100 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
export GDK_BACKEND=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$@"
