#!/usr/bin/env bash
# README.md quotes example hosts whole: each code block that follows a line
# "<!-- quoted: <path> -->" must be that file. Fails when a quote and its file
# differ, or when the README quotes none, so the README shows the hosts that
# CI builds and runs (scripts/install-host.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mapfile -t quotedFiles < <(sed -n 's/^<!-- quoted: \(.*\) -->$/\1/p' "$root/README.md")
if [ ${#quotedFiles[@]} -eq 0 ]; then
  echo "check-readme-host: README.md quotes no example host" >&2
  exit 1
fi
status=0
for file in "${quotedFiles[@]}"; do
  quoted="$(awk -v marker="<!-- quoted: $file -->" '
    $0 == marker { marked = 1; next }
    marked && !inside && /^```cpp$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }
  ' "$root/README.md")"
  if [ ! -f "$root/$file" ]; then
    echo "check-readme-host: README.md quotes $file, which does not exist" >&2
    status=1
  elif [ -z "$quoted" ]; then
    echo "check-readme-host: README.md's quote of $file is empty" >&2
    status=1
  elif ! diff -u --label README.md --label "$file" <(printf '%s\n' "$quoted") "$root/$file"; then
    echo "check-readme-host: README.md's quote of $file is out of date" >&2
    status=1
  fi
done
exit $status
