#!/usr/bin/env bash
# README.md quotes examples/first-host/main.cpp whole in the code block that
# follows the line "<!-- quoted: examples/first-host/main.cpp -->"; fails when
# the quote and the file differ, so the README shows the host that CI runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quoted="$(awk '
  /^<!-- quoted: examples\/first-host\/main.cpp -->$/ { marked = 1; next }
  marked && !inside && /^```cpp$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }
' "$root/README.md")"
if [ -z "$quoted" ]; then
  echo "check-readme-host: README.md does not quote examples/first-host/main.cpp" >&2
  exit 1
fi
if ! diff -u --label README.md --label examples/first-host/main.cpp \
     <(printf '%s\n' "$quoted") "$root/examples/first-host/main.cpp"; then
  echo "check-readme-host: README.md's quote of examples/first-host/main.cpp is out of date" >&2
  exit 1
fi
