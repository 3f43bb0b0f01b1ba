#!/usr/bin/env bash
# Lists every include that reads up one of the kit's written orders
# (docs/layout.md: "Core's order", "The platform's order" and "The top-level
# Lib's order"), prints how many there are, and fails when there is one.
#
# Each order places folders on levels, lowest first. A source may include a
# header of its own folder or of a lower level; folders on one level do not
# read each other, except where a level's exception says so. A source in a
# folder that its order does not place is reported too, so a new folder is
# placed before it holds code. Tests (*_test.cpp) are built into the test
# programs, not the libraries, and may read anything.
#
# core/ (a source's folder is its first folder under core/; a file directly
# in core/ is the facade; the top-level Lib/ stands on level 3 of this order):
#   0 Utils
#   1 Models, Network
#   2 Lib
#   3 Unit, Auth, Ad, Article, the top-level Lib   (Article may read Ad)
#   4 Launcher, Inquiry, BridgePoint
#   5 DependencyInjection
#   6 the facade
# platform/ (a source's folder is its first folder under platform/; the
# platform reads nothing of the kit but its own export header):
#   0 Foundation
#   1 RunLoop
#   2 Net, Services
#   3 UI
#   4 Web, Media
# Lib/ (a source's folder is its second folder, Lib/Ad/Data is Data; Lib/
# reads core only below core's level 3). Neither core/ nor Lib/ reads a
# library above Velotra (native/, feed/, ..., testing/).
#   0 Domain, Network
#   1 Data
#   2 DI
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

found="$(find core platform Lib -type f \( -name '*.h' -o -name '*.cpp' \) ! -name '*_test.cpp' -print0 | sort -z |
  xargs -0 awk '
    function level(tree, folder) {
      if (tree == "core") {
        if (folder == "Utils") return 0
        if (folder == "Models" || folder == "Network") return 1
        if (folder == "Lib") return 2
        if (folder == "Unit" || folder == "Auth" || folder == "Ad" || folder == "Article" || folder == "top-level Lib") return 3
        if (folder == "Launcher" || folder == "Inquiry" || folder == "BridgePoint") return 4
        if (folder == "DependencyInjection") return 5
        if (folder == "the facade") return 6
      } else if (tree == "platform") {
        if (folder == "Foundation") return 0
        if (folder == "RunLoop") return 1
        if (folder == "Net" || folder == "Services") return 2
        if (folder == "UI") return 3
        if (folder == "Web" || folder == "Media") return 4
      } else if (tree == "Lib") {
        if (folder == "Domain" || folder == "Network") return 0
        if (folder == "Data") return 1
        if (folder == "DI") return 2
      }
      return -1
    }
    function mayReadSideways(tree, from, to) {
      return tree == "core" && from == "Article" && to == "Ad"
    }
    # The folder of a path below velotra/ or the tree root: core/X/..., platform/X/..., Lib/Ad/X/...
    function folderOf(path,   parts, n) {
      n = split(path, parts, "/")
      if (parts[1] == "core") return n > 2 ? parts[2] : "the facade"
      if (parts[1] == "Lib") return n > 3 ? parts[3] : "(" parts[2] ")"
      return n > 2 ? parts[2] : "(top)"
    }
    function report(what) { print FILENAME ":" FNR ": " what }
    FNR == 1 {
      split(FILENAME, p, "/"); tree = p[1]
      from = folderOf(FILENAME)
      if (level(tree, from) < 0) print FILENAME ": in " tree "/" from ", a folder that " tree "'"'"'s order does not place"
    }
    /^[ \t]*#[ \t]*include[ \t]*<velotra\// {
      header = $0
      sub(/^[^<]*<velotra\//, "", header)
      sub(/>.*$/, "", header)
      split(header, h, "/"); htree = h[1]
      if (level(tree, from) < 0) next
      if (tree != "platform" && htree != "core" && htree != "Lib" && htree != "platform" &&
          header != "VelotraExport.h" && header != "VelotraPlatformExport.h") {
        report(tree "/" from " reads " header " (outside Velotra and the platform)"); next
      }
      if (tree == "platform") {
        if (header == "VelotraPlatformExport.h") next
        if (htree != "platform") { report("platform/" from " reads " header " (outside the platform)"); next }
      } else if (tree == "Lib") {
        if (htree == "core") {
          to = folderOf(header)
          if (level("core", to) >= 3) report("Lib/" from " reads " header " (core/" to ", not below its level 3)")
          next
        }
        if (htree != "Lib") next
      } else if (tree == "core") {
        if (htree == "Lib") { to = "top-level Lib" }
        else if (htree == "core") { to = folderOf(header) }
        else next
        if (to == from) next
        lf = level("core", from); lt = level("core", to)
        if (lt < 0 || lt > lf || (lt == lf && !mayReadSideways("core", from, to)))
          report(from " reads " header " (" to ")")
        next
      }
      to = folderOf(header)
      if (to == from) next
      lf = level(tree, from); lt = level(tree, to)
      if (lt < 0 || lt > lf || (lt == lf && !mayReadSideways(tree, from, to)))
        report(tree "/" from " reads " header " (" tree "/" to ")")
    }
  ')"

[ -n "$found" ] && printf '%s\n' "$found"
up="$(printf '%s' "$found" | grep -c ' reads ' || true)"
unplaced="$(printf '%s' "$found" | grep -c ', a folder that' || true)"
echo "check-order: $up include(s) read up an order; $unplaced source(s) in folders no order places"
[ "$up" -eq 0 ] && [ "$unplaced" -eq 0 ]
