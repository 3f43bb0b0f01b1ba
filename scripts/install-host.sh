#!/usr/bin/env bash
# Installs the kit from the build folder $1 into a temporary prefix, builds the
# example host (examples/install-host) against that install tree and runs it.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root/examples/install-host" -B "$work/host" -G Ninja "${launcher[@]}" \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/host" >/dev/null
mkdir -p "$work/data"
VELOTRA_DATA_DIR="$work/data" "$work/host/velotra-install-host"
