#!/usr/bin/env bash
# Start-up of two builds of the client side by side, from their first-paint stamps
# (docs/performance.md): alternating pairs of starts (the order switches from pair to pair) after
# one warm-up start of each, nobody signed in, against the dev server, under Xvfb in a private
# D-Bus session and home (no portal, no keyring). Prints each start's stamps, then per event
# the median of each build and the ratio of the medians (second build / first build).
#
#   bench/host/startup-pairs.sh BEFORE_BINARY AFTER_BINARY DEVSERVER_BINARY [PAIRS] [PREFERENCES_JSON]
#
# PAIRS defaults to 5; PREFERENCES_JSON is written as the preferences file before every start
# (for example '{"Velmora.Theme":"dark"}').
set -euo pipefail

. "$(dirname "$0")/../../tests/support/private-session.sh"
private_session_enter "$0" "$@"

before=$(realpath "$1")
after=$(realpath "$2")
devserver=$(realpath "$3")
pairs=${4:-5}
preferences=${5:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
wait_until "Xvfb" 100 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")" GDK_BACKEND=x11

"$devserver" --port 0 --data "$source_dir/tools/devserver/data" >"$work/devserver.log" 2>&1 &
pids+=($!)
wait_until "the dev server" 100 grep -q "listening on" "$work/devserver.log"
export VELMORA_API_BASE_ADDRESS=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/devserver.log" | head -n1)

# One start until its login form has painted; appends "<label> <event> <ms>" lines to results.
start() {
    local label=$1 binary=$2 stamps="$work/stamps" pid
    rm -f "$stamps"
    if [ -n "$preferences" ]; then
        mkdir -p "$XDG_CONFIG_HOME/velmora"
        printf '%s' "$preferences" >"$XDG_CONFIG_HOME/velmora/preferences.json"
    fi
    VELMORA_FIRST_PAINT_STAMP="$stamps" "$binary" >/dev/null 2>&1 &
    pid=$!
    wait_until "the login form of $label" 600 grep -q '^login-form ' "$stamps"
    stop_process "$pid"
    wait "$pid" 2>/dev/null || true
    [ "$label" = warm-up ] && return
    echo "$label $(tr '\n' ' ' <"$stamps")"
    sed "s/^/$label /" "$stamps" >>"$work/results"
}

start warm-up "$before"
start warm-up "$after"
for ((pair = 0; pair < pairs; pair++)); do
    if ((pair % 2 == 0)); then
        start before "$before"
        start after "$after"
    else
        start after "$after"
        start before "$before"
    fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for event in main first-paint login-form; do
    b=$(awk -v e="$event" '$1 == "before" && $2 == e { print $3 }' "$work/results" | median)
    a=$(awk -v e="$event" '$1 == "after" && $2 == e { print $3 }' "$work/results" | median)
    awk -v e="$event" -v b="$b" -v a="$a" \
        'BEGIN { printf "%-12s before %7.1f ms  after %7.1f ms  ratio %.3f\n", e, b, a, a / b }'
done
