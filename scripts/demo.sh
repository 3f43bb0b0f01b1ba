#!/usr/bin/env bash
# Runs the demo host against the stand-in server on loopback, in a temporary
# data directory, and stops the server afterwards.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/examples/velotra-standin-server" "$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "stand-in server did not start" >&2; exit 1; }
port=$(cat "$work/port")
base="http://127.0.0.1:$port"

export VELOTRA_DATA_DIR="$work/data"
export VELOTRA_CAMPAIGN_URL="$base"
export VELOTRA_CAMPAIGN_V3_URL="$base"
export VELOTRA_AUTH_URL="$base"
export VELOTRA_POINT_URL="$base"
export VELOTRA_INQUIRY_URL="$base"
# Headless: URLs the demo opens are recorded, never handed to a desktop browser.
unset DISPLAY WAYLAND_DISPLAY

"$build/examples/velotra-demo"
