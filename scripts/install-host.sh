#!/usr/bin/env bash
# Installs the kit from the build folder $1 into a temporary prefix, builds the
# example host (examples/install-host) against that install tree and runs it.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Only the host API is installed: the kit's internal object, for one, is not.
if [ -e "$work/prefix/include/velotra/core/DependencyInjection/VelotraInternal.h" ]; then
  echo "install-host: the kit-internal VelotraInternal.h was installed" >&2
  exit 1
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root/examples/install-host" -B "$work/host" -G Ninja "${launcher[@]}" \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/host" >/dev/null
mkdir -p "$work/data"
VELOTRA_DATA_DIR="$work/data" "$work/host/velotra-install-host"
