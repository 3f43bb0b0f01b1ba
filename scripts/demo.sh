#!/usr/bin/env bash
# Runs the demo host against the stand-in server on loopback, in a temporary
# data directory, and stops the server afterwards.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
source "$(dirname "$0")/standin.sh"
trap 'stop_standin; rm -rf "$work"' EXIT

start_standin "$build" "$work"
export VELOTRA_DATA_DIR="$work/data"
"$build/examples/velotra-demo"
