#!/bin/sh
# Configures a Release build of the project once per test-only option, with that option on, and
# expects each configure to stop with a message naming the option; a Release build with all of
# them off configures. Nothing is built.
# Usage: check-release-options.sh SOURCE_DIR
set -eu
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for option in VELMORA_AUTOMATION VELMORA_TRUST_TEST_KEY VELMORA_LOOPBACK_UPDATES; do
    log="$scratch/$option.log"
    if cmake -S "$source_dir" -B "$scratch/$option" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -D"$option"=ON >"$log" 2>&1; then
        echo "a Release build was configured with $option on"
        status=1
    elif ! grep -q "A Release build cannot have $option on" "$log"; then
        echo "the Release configure with $option on failed without naming the option:"
        cat "$log"
        status=1
    fi
done
log="$scratch/release.log"
if ! cmake -S "$source_dir" -B "$scratch/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_BUILD_TESTS=OFF >"$log" 2>&1; then
    echo "a Release build without the test-only options did not configure:"
    cat "$log"
    status=1
fi
exit "$status"
