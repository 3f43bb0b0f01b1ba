#!/usr/bin/env bash
# `make test`: the suite in the normal build, the example hosts against the
# installed kit, and the suite in the ASan + UBSan build, each run whatever
# the others did; the last line says what passed, or what failed.
# Usage: test-all.sh <make> (make's own settings, JOBS= among them, come
# through MAKEFLAGS).
set -uo pipefail
make_cmd="${1:-make}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
passed=()
failed=()

# Runs one make target; names it passed or failed, with ctest's count when
# it printed one ("... tests failed out of 612").
half() {
  local target="$1" label="$2" count
  : >"$log"
  if "$make_cmd" --no-print-directory "$target" 2>&1 | tee "$log"; then
    count="$(grep -Eo 'tests failed out of [0-9]+' "$log" | tail -n 1 | grep -Eo '[0-9]+$' || true)"
    passed+=("$label${count:+ ($count tests)}")
  else
    failed+=("$label")
  fi
}

half test-normal "the normal build's suite"
half test-install "the example hosts against the installed kit"
half test-asan "the ASan + UBSan build's suite"

join() { local IFS=';'; local text="$*"; echo "${text//;/, }"; }
if [ ${#failed[@]} -eq 0 ]; then
  echo "make test: passed: $(join "${passed[@]}")"
else
  echo "make test: FAILED: $(join "${failed[@]}")${passed[*]:+ (passed: $(join "${passed[@]}"))}"
  exit 1
fi
