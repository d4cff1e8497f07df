#!/usr/bin/env bash
# Runs a benchmark of the real client against the dev server, in the private session the
# end-to-end tests use (Xvfb, D-Bus, keyring), and prints its figures (also written to
# ./e2e-artifacts/). The client is the optimised build of the `measure` preset:
#
#   cmake --preset measure && cmake --build --preset measure
#   bench/client/run.sh startup        # start-up and idle memory beside the bare window
#   bench/client/run.sh conversation   # long conversations
#   bench/client/run.sh stream         # a fast server's answer against the page-only twin
#   bench/client/run.sh document       # large documents against a bare pdf.js page
#
# BUILD (default build/measure) names another build folder; BEFORE names the client binary of
# another build (the one before a change) that the benchmarks then measure beside this one.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${BUILD:-$source_dir/build/measure}")
what=${1:?"which benchmark: startup, conversation, stream or document"}
exec "$source_dir/tests/e2e/run-e2e.sh" "$build/src/host/velmora" \
    "$build/tools/devserver/velmora-devserver" "$source_dir/bench/client/$what.bench.mjs"
