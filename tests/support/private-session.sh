# Shared by the scripts that run tests in a private session (sourced, not run):
#
#   . tests/support/private-session.sh
#   private_session_enter "$0" "$@"   # re-runs the calling script inside the session
#   start_keyring                      # an unlocked gnome-keyring-daemon on that session
#
# private_session_enter gives everything started afterwards a private HOME and XDG tree under
# $work and a private D-Bus session bus that starts no service on demand. Processes the script
# starts are recorded in `pids` and stopped by their PID (with everything they started) when the
# script ends, also on failure; then $work is removed. A script may define `on_failure`, which
# runs before the removal when the script fails.
private_session_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

private_session_enter() {
    local script=$1
    shift
    if [ -z "${VELMORA_PRIVATE_SESSION:-}" ]; then
        local root
        root=$(mktemp -d "${TMPDIR:-/tmp}/velmora-session.XXXXXX")
        export HOME="$root/home"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
        export XDG_RUNTIME_DIR="$root/runtime"
        mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
        chmod 700 "$HOME" "$XDG_RUNTIME_DIR"
        export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
        exec env VELMORA_PRIVATE_SESSION="$root" dbus-run-session \
            --config-file="$private_session_support/../e2e/session-bus.conf" -- \
            bash "$script" "$@"
    fi
    work=$VELMORA_PRIVATE_SESSION
    pids=()
    trap private_session_cleanup EXIT INT TERM
}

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

private_session_cleanup() {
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
    if [ $status -ne 0 ] && declare -F on_failure >/dev/null; then on_failure; fi
    if ! rm -rf "$work"; then
        echo "$work could not be removed: something the run started is still there" >&2
        status=1
    fi
    exit $status
}

# Polls a command until it succeeds; fails after $2 tenths of a second.
wait_until() {
    local what=$1 tries=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ $tries -le 0 ]; then
            echo "$what did not come up" >&2
            return 1
        fi
        sleep 0.1
    done
}

keyring_registered() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true"
}

# Starts an unlocked gnome-keyring-daemon (Secret Service only) and waits until it is on the bus.
# The password only unlocks this throw-away keyring.
start_keyring() {
    printf 'velmora-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$work/keyring.log" 2>&1 &
    pids+=($!)
    wait_until "gnome-keyring-daemon" 100 keyring_registered
}
