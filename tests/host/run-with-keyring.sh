#!/usr/bin/env bash
# Runs a test executable inside a private D-Bus session with an unlocked gnome-keyring-daemon, or
# with no Secret Service at all:
#
#   run-with-keyring.sh [--no-keyring] TEST_BINARY [ARGUMENTS...]
set -euo pipefail

. "$(dirname "$0")/../support/private-session.sh"
private_session_enter "$0" "$@"

if [ "${1:-}" = --no-keyring ]; then
    shift
else
    start_keyring
fi
"$@"
