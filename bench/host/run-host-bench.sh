#!/usr/bin/env bash
# Measures the host side by side in one run: start-up, memory, the framework benchmark
# operations in the real view against vanilla JavaScript, and bridge round trips.
#
#   bench/host/run-host-bench.sh build/bench/bench/host/velmora-host-bench
#
# Like the end-to-end tests it runs under Xvfb in a private D-Bus session and home, and stops
# every process it started.
set -euo pipefail

if [ -z "${VELMORA_BENCH_IN_SESSION:-}" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench.XXXXXX")
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$HOME" "$XDG_RUNTIME_DIR"
    export NO_AT_BRIDGE=1 GDK_BACKEND=x11
    source_dir=$(cd "$(dirname "$0")/../.." && pwd)
    exec env VELMORA_BENCH_IN_SESSION="$work" dbus-run-session \
        --config-file="$source_dir/tests/e2e/session-bus.conf" -- bash "$0" "$@"
fi
work=$VELMORA_BENCH_IN_SESSION
binary=$(realpath "$1")

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

node "$(dirname "$0")/run-host-bench.mjs" "$binary"
