#!/usr/bin/env bash
# Runs every benchmark program of a bench build: each in alternating passes
# (kit and raw one after the other, --reps of them), printing median ratios.
set -euo pipefail
build=${1:-build-bench}
reps=${VELOTRA_BENCH_REPS:-5}
shopt -s nullglob
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true --benchmark_min_time=0.1 --reps="$reps"
done
