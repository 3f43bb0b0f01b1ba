#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while ($FUZZ_SECONDS, default 60)
# on a scratch copy of its seed corpus; new crash inputs land in fuzz/crashes/.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
mkdir -p "$root/fuzz/crashes"
for f in "$build"/fuzz/*_fuzz; do
  name=$(basename "$f")
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "== $name (${seconds}s)"
  "$f" -max_total_time="$seconds" -artifact_prefix="$root/fuzz/crashes/$name-" "$work"
  rm -rf "$work"
done
