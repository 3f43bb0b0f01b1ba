#!/usr/bin/env bash
# Times what a newcomer and CI wait for, from fresh clones of the current
# commit, with the compiler cache off and the build pinned to the given cores:
#   demo  `make demo` in a fresh clone, to the demo's last line
#   ci    `bash .ci/run` in a second fresh clone (both builds, every test,
#         both example hosts, the demo)
#   edit  one edit of a screen source, then `make build`, in the tree that
#         CI built (without ci: in the demo's clone after a full `make build`,
#         which is timed too)
# make's JOBS defaults to the cores the process may use (nproc), so the
# pinned builds run one job per core. Each figure is printed with the
# machine's load average at its start and end: on a busy machine the figures
# mean little.
#
#   scripts/time-build.sh [demo] [ci] [edit]     (none given: all three)
# Environment: VELOTRA_TIME_CPUS (default 0,1), VELOTRA_TIME_DIR (default a
# temporary folder, removed at the end unless VELOTRA_TIME_KEEP=1).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
cpus="${VELOTRA_TIME_CPUS:-0,1}"
edited="feed/ViewController/VLTFeedViewController.cpp"

want=("$@")
[ ${#want[@]} -eq 0 ] && want=(demo ci edit)
wants() { local w; for w in "${want[@]}"; do [ "$w" = "$1" ] && return 0; done; return 1; }

work="${VELOTRA_TIME_DIR:-$(mktemp -d /tmp/velotra-time.XXXXXX)}"
mkdir -p "$work"
if [ "${VELOTRA_TIME_KEEP:-0}" != 1 ] && [ -z "${VELOTRA_TIME_DIR:-}" ]; then
  trap 'rm -rf "$work"' EXIT
fi
commit="$(git -C "$repo" rev-parse HEAD)"

load() { cut -d' ' -f1 /proc/loadavg; }
results=()

# timed <label> <log> <command...>: runs the command pinned to the cores with
# the cache off and records its wall time and the load around it.
timed() {
  local label="$1" log="$2"; shift 2
  local load0 t0 t1 load1
  load0="$(load)"; t0=$(date +%s)
  if ! CCACHE_DISABLE=1 taskset -c "$cpus" "$@" >"$log" 2>&1; then
    echo "$label failed; its output: $log" >&2
    tail -n 30 "$log" >&2
    trap - EXIT
    exit 1
  fi
  t1=$(date +%s); load1="$(load)"
  results+=("$(printf '%-34s %5d s (%5.1f min)   load %s -> %s' "$label" $((t1 - t0)) \
    "$(awk "BEGIN { print ($t1 - $t0) / 60 }")" "$load0" "$load1")")
  echo "${results[-1]}"
}

clone() {
  rm -rf "$1"
  git clone -q "$repo" "$1"
  git -C "$1" checkout -q "$commit"
}

echo "commit $commit, cores $cpus, $(nproc) cores in the machine, work in $work"
if wants demo; then
  clone "$work/newcomer"
  cd "$work/newcomer"
  timed "make demo (fresh clone)" "$work/demo.log" make demo
fi
if wants ci; then
  clone "$work/ci"
  cd "$work/ci"
  timed "bash .ci/run (fresh clone)" "$work/ci.log" bash .ci/run
fi
if wants edit; then
  # In the tree CI built (build/ holds every target), else in a full build.
  tree="$work/ci"
  if ! wants ci; then
    tree="$work/newcomer"
    [ -d "$tree" ] || clone "$tree"
    cd "$tree"
    timed "make build (the whole tree)" "$work/build.log" make build
  fi
  echo "// edited" >>"$tree/$edited"
  cd "$tree"
  timed "edit $(basename "$edited"), make build" "$work/edit.log" make build
fi
echo
echo "commit $commit, cores $cpus, compiler cache off"
printf '%s\n' "${results[@]}"
