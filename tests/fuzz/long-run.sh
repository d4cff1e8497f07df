#!/usr/bin/env bash
# One long libFuzzer run of a target built by the fuzz preset:
#     tests/fuzz/long-run.sh <target> [seconds, default 240]
# New inputs go to build/fuzz/work/<target>, failing ones to build/fuzz/artifacts/<target>/; the
# committed corpus is only read. The last lines of the output hold the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
target=$1
seconds=${2:-240}
work=build/fuzz/work/$target
artifacts=build/fuzz/artifacts/$target/
mkdir -p "$work" "$artifacts"
dictionary=()
case $target in
    json_* | bridge_* | event_* | update_* | chat_*) dictionary=(-dict=tests/fuzz/json.dict) ;;
esac
exec "build/fuzz/tests/fuzz/fuzz_$target" "$work" "tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "${dictionary[@]}"
