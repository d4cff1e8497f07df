#!/usr/bin/env bash
# Runs end-to-end tests against the real window of a client executable:
#
#   run-e2e.sh CLIENT_BINARY DEVSERVER_BINARY [TEST_FILE...]
#
# CLIENT_BINARY is the executable WebKitWebDriver starts (the fixture app, or the client itself);
# without TEST_FILEs it runs tests/e2e/*.test.mjs. Inside a private D-Bus session (which starts
# no service on demand) it starts Xvfb, an unlocked gnome-keyring-daemon in a private HOME/XDG
# tree, the dev server (with its test-control routes) and WebKitWebDriver, then Node's test
# runner. Tests reach all of it through tests/e2e/client.mjs.
# Every process started here (and everything they started) is stopped by its PID at the end,
# also on failure. Screenshots of failing tests and the logs of a failed run are kept in
# ./e2e-artifacts.
set -euo pipefail

# A private home for everything started here, the D-Bus session's activated services included:
# the keyring, WebKit's data and the downloads live there.
if [ -z "${VELMORA_E2E_IN_SESSION:-}" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$HOME" "$XDG_RUNTIME_DIR"
    export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
    exec env VELMORA_E2E_IN_SESSION="$work" dbus-run-session \
        --config-file="$(dirname "$0")/session-bus.conf" -- bash "$0" "$@"
fi
work=$VELMORA_E2E_IN_SESSION

client=$(realpath "$1")
devserver=$(realpath "$2")
shift 2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then tests=("$source_dir"/tests/e2e/*.test.mjs); fi

artifacts="$PWD/e2e-artifacts"
rm -rf "$artifacts"
mkdir -p "$artifacts"
pids=()

# The children of a process, from /proc (procps may be missing on a fresh machine).
children_of() {
    local parent=$1 stat line fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        read -r -a fields <<<"${line##*) }"  # state, parent pid, ...
        if [ "${fields[1]}" = "$parent" ]; then
            stat=${stat#/proc/}
            echo "${stat%/stat}"
        fi
    done
}

# All descendants of a process, deepest first.
descendants() {
    local child
    for child in $(children_of "$1"); do
        descendants "$child"
        echo "$child"
    done
}

# Whether a process still runs (a zombie left to an init that does not reap counts as ended).
running() {
    local line fields
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -r -a fields <<<"${line##*) }"
    [ "${fields[0]}" != Z ]
}

stop_process() {
    local pid=$1 waited=0
    kill -TERM "$pid" 2>/dev/null || return 0
    while running "$pid" && [ $waited -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$? index pid children child
    trap - EXIT INT TERM
    # Each process first (so that it can end its own children cleanly), then whatever it
    # started that is still there.
    for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
        pid=${pids[index]}
        children=$(descendants "$pid")
        stop_process "$pid"
        for child in $children; do stop_process "$child"; done
    done
    wait 2>/dev/null || true
    if [ $status -ne 0 ]; then
        cp "$work"/*.log "$artifacts"/ 2>/dev/null || true
        echo "e2e: failed; screenshots and logs in $artifacts" >&2
    fi
    if ! rm -rf "$work"; then
        echo "e2e: $work could not be removed: something the run started is still there" >&2
        status=1
    fi
    exit $status
}
trap cleanup EXIT INT TERM

# Polls a command until it succeeds; fails after $2 tenths of a second.
wait_until() {
    local what=$1 tries=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ $tries -le 0 ]; then
            echo "e2e: $what did not come up" >&2
            return 1
        fi
        sleep 0.1
    done
}

free_port() {
    node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close();})"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "Xvfb" 100 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

# The keyring's password only unlocks this throw-away keyring.
printf 'velmora-e2e' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$work/keyring.log" 2>&1 &
pids+=($!)
keyring_registered() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true"
}
wait_until "gnome-keyring-daemon" 100 keyring_registered

"$devserver" --port 0 --test-control --data "$source_dir/tools/devserver/data" >"$work/devserver.log" 2>&1 &
pids+=($!)
wait_until "the dev server" 100 grep -q "listening on" "$work/devserver.log"
devserver_url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/devserver.log" | head -n1)

# What the client reads (WebKitWebDriver passes its environment on to it): the dev server's
# address instead of the built-in one (dev and test builds only), and the fixture's logs.
export VELMORA_API_BASE_ADDRESS="$devserver_url"
export VELMORA_FIXTURE_LAUNCH_LOG="$work/launches.log"
export VELMORA_FIXTURE_EVENT_LOG="$work/events.log"
export GDK_BACKEND=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

webdriver_port=$(free_port)
WebKitWebDriver --host=127.0.0.1 --port="$webdriver_port" >"$work/webdriver.log" 2>&1 &
pids+=($!)
wait_until "WebKitWebDriver" 100 node -e \
    "fetch('http://127.0.0.1:$webdriver_port/status').then(r=>process.exit(r.ok?0:1),()=>process.exit(1))"

export VELMORA_E2E_WEBDRIVER="http://127.0.0.1:$webdriver_port"
export VELMORA_E2E_CLIENT="$client"
export VELMORA_E2E_DEVSERVER="$devserver_url"
export VELMORA_E2E_WORK="$work"
export VELMORA_E2E_ARTIFACTS="$artifacts"
node --test --test-concurrency=1 "${tests[@]}" >"$work/tests.log" 2>&1 &
pids+=($!)
status=0
wait $! || status=$?
cat "$work/tests.log"
exit $status
