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

# A private home and D-Bus session for everything started here (tests/support/private-session.sh).
. "$(dirname "$0")/../support/private-session.sh"
private_session_enter "$0" "$@"

client=$(realpath "$1")
devserver=$(realpath "$2")
shift 2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then tests=("$source_dir"/tests/e2e/*.test.mjs); fi

artifacts="$PWD/e2e-artifacts"
rm -rf "$artifacts"
mkdir -p "$artifacts"

on_failure() {
    cp "$work"/*.log "$artifacts"/ 2>/dev/null || true
    echo "e2e: failed; screenshots and logs in $artifacts" >&2
}

free_port() {
    node -e "const s=require('net').createServer();s.listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close();})"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "Xvfb" 100 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

start_keyring

"$devserver" --port 0 --test-control --data "$source_dir/tools/devserver/data" >"$work/devserver.log" 2>&1 &
pids+=($!)
wait_until "the dev server" 100 grep -q "listening on" "$work/devserver.log"
devserver_url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/devserver.log" | head -n1)

# What the client reads (WebKitWebDriver passes its environment on to it): the dev server's
# address instead of the built-in one (dev and test builds only), and the fixture's logs.
export VELMORA_API_BASE_ADDRESS="$devserver_url"
# The microphone recorder records a generated tone: the test machines have no capture device.
# "page" leaves recording to the page, whose microphone is then a generated one.
export VELMORA_AUDIO_TEST_SOURCE="${VELMORA_AUDIO_TEST_SOURCE:-1}"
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
