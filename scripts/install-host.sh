#!/usr/bin/env bash
# Installs the kit from the build folder $1 into a temporary prefix, builds the
# example hosts (examples/install-host, examples/first-host,
# examples/points-host) against that install tree and runs them, the first
# host and the points host against the stand-in server.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
source "$root/scripts/standin.sh"
trap 'stop_standin; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Only the host API is installed: the kit's internal object, for one, is not.
if [ -e "$work/prefix/include/velotra/core/DependencyInjection/VelotraInternal.h" ]; then
  echo "install-host: the kit-internal VelotraInternal.h was installed" >&2
  exit 1
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
for host in install-host first-host points-host; do
  cmake -S "$root/examples/$host" -B "$work/$host" -G Ninja "${launcher[@]}" \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$work/$host" >/dev/null
done
mkdir -p "$work/data" "$work/first-data" "$work/points-data"
VELOTRA_DATA_DIR="$work/data" "$work/install-host/velotra-install-host"

# README.md's "Using the kit" quotes the first host and the points host whole: they must not drift.
bash "$root/scripts/check-readme-host.sh"
start_standin "$build" "$work"
# Line-buffered, so its step lines stay in order with the kit's log lines on stderr.
VELOTRA_DATA_DIR="$work/first-data" stdbuf -oL "$work/first-host/velotra-first-host"
VELOTRA_DATA_DIR="$work/points-data" stdbuf -oL "$work/points-host/velotra-points-host"
