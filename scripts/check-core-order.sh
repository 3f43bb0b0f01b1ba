#!/usr/bin/env bash
# Lists every include in core/ that reads up core's order (docs/layout.md,
# "Core's order"), prints how many there are, and fails when there is one.
#
# A source's folder is the first folder under core/ (core/Lib/Point/X.cpp is
# in Lib); a file directly in core/ is the facade. Levels, lowest first:
#   0 Utils
#   1 Models, Network
#   2 Lib
#   3 Unit, Auth, Ad, Article
#   4 Launcher, Inquiry, BridgePoint
#   5 DependencyInjection
#   6 the facade
# A source may include a header of its own folder or of a lower level; on its
# own level only Article may read Ad. A folder of core that is not in the
# order is reported too, so a new one is placed before it holds code. Tests
# (*_test.cpp) are built into the test program, not the library, and may read
# anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

found="$(find core -type f \( -name '*.h' -o -name '*.cpp' \) ! -name '*_test.cpp' -print0 | sort -z |
  xargs -0 awk '
    function level(folder) {
      if (folder == "Utils") return 0
      if (folder == "Models" || folder == "Network") return 1
      if (folder == "Lib") return 2
      if (folder == "Unit" || folder == "Auth" || folder == "Ad" || folder == "Article") return 3
      if (folder == "Launcher" || folder == "Inquiry" || folder == "BridgePoint") return 4
      if (folder == "DependencyInjection") return 5
      if (folder == "the facade") return 6
      return -1
    }
    function folderOf(path,   parts, n) {
      n = split(path, parts, "/")
      return n > 2 ? parts[2] : "the facade"
    }
    FNR == 1 {
      from = folderOf(FILENAME)
      if (level(from) < 0) print FILENAME ": in core/" from ", a folder that core'"'"'s order does not place"
    }
    /^[ \t]*#[ \t]*include[ \t]*<velotra\/core\// {
      header = $0
      sub(/^[^<]*<velotra\//, "", header)
      sub(/>.*$/, "", header)
      to = folderOf(header)
      if (to == from || level(from) < 0) next
      if (level(to) < 0 || level(to) > level(from) ||
          (level(to) == level(from) && !(from == "Article" && to == "Ad")))
        print FILENAME ":" FNR ": " from " reads " header " (" to ")"
    }
  ')"

[ -n "$found" ] && printf '%s\n' "$found"
up="$(printf '%s' "$found" | grep -c ' reads ' || true)"
unplaced="$(printf '%s' "$found" | grep -c ', a folder that' || true)"
echo "check-core-order: $up include(s) in core/ read up its order; $unplaced source(s) in folders it does not place"
[ "$up" -eq 0 ] && [ "$unplaced" -eq 0 ]
