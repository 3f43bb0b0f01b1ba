#!/usr/bin/env bash
# Rewrites includes of the kit's own headers to name the kit:
#
#   #include "core/Velotra.h"          ->  #include <velotra/core/Velotra.h>
#   #include <platform/RunLoop/X.h>    ->  #include <velotra/platform/RunLoop/X.h>
#   #include <VelotraExport.h>         ->  #include <velotra/VelotraExport.h>
#
# A kit folder is any top-level folder of the repository that holds tracked
# files (core, platform, native, feed, ..., testing, bench, fuzz; found from
# the tree, so a folder a branch adds is covered). The generated export
# headers (<Library>Export.h, written into the build tree) count as the
# kit's too. A quoted include of a file that lies beside the including file
# (or below it) in a kit folder is rewritten to its full kit path as well;
# the example hosts under examples/ keep their quoted includes of their own
# files, as a host would. Third-party and system includes (<gtest/...>,
# <nlohmann/...>, <sqlite3.h>, ...) are left alone, as is an angle include
# whose file the tree does not hold.
#
# Usage:
#   bash scripts/rewrite-includes.sh            every tracked .h .hpp .cpp .cc
#                                               .ipp .inl file, *.h.in/*.cpp.in
#                                               templates and the .md docs
#   bash scripts/rewrite-includes.sh FILE...    only the files given
#
# It is idempotent: a rewritten include names velotra/ and is not touched
# again. It prints each file it changed.
#
# Rerunning it on another branch (after this script has landed on main):
#   git checkout main -- scripts/rewrite-includes.sh   # if the branch lacks it
#   bash scripts/rewrite-includes.sh
#   git commit -am "Includes of the kit's headers name the kit"
#   git merge main
# The build puts only <build>/include on the include path, where velotra/
# leads to the source folders, so an include written the old way fails to
# compile.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

files=()
if [ "$#" -gt 0 ]; then
  for f in "$@"; do files+=("$(realpath --relative-to="$root" "$f")"); done
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.ipp' '*.inl' \
                        '*.h.in' '*.hpp.in' '*.cpp.in' '*.md')
fi
[ "${#files[@]}" -gt 0 ] || exit 0

rewrite=$(cat <<'PY'
import os
import re
import sys

tracked = set(sys.stdin.read().split("\0")) - {""}
kit_folders = {p.split("/", 1)[0] for p in tracked if "/" in p}
kit_folders = {d for d in kit_folders if not d.startswith(".") and d != "velotra"}
# Folders whose sources are hosts of the kit: their own headers stay quoted.
host_folders = {"examples"}

include = re.compile(r'^(?P<lead>\s*#\s*include\s*)(?P<open>["<])(?P<path>[^">]+)(?P<close>[">])')
export_header = re.compile(r"Velotra[A-Za-z]*Export\.h")


def exists(path):
    return path in tracked or os.path.isfile(path)


def kit_path(source, open_, path):
    """The path below velotra/ that the include names, or None to leave it."""
    if path.startswith("velotra/"):
        return None
    if export_header.fullmatch(path):
        return path
    top = path.split("/", 1)[0]
    if top in kit_folders and "/" in path:
        # A quoted kit path is the kit's even if the file is gone (the
        # compiler then says so); an angle one only if the tree holds it.
        return path if open_ == '"' or exists(path) else None
    if open_ == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(source), path))
        top = beside.split("/", 1)[0]
        if top in kit_folders and top not in host_folders and exists(beside):
            return beside
    return None


for source in sys.argv[1:]:
    try:
        with open(source, encoding="utf-8") as f:
            lines = f.readlines()
    except (FileNotFoundError, IsADirectoryError):
        continue
    changed = False
    for i, line in enumerate(lines):
        m = include.match(line)
        if not m:
            continue
        if m["open"] == '"' and m["close"] != '"' or m["open"] == "<" and m["close"] != ">":
            continue
        target = kit_path(source, m["open"], m["path"])
        if target is None:
            continue
        lines[i] = f'{m["lead"]}<velotra/{target}>{line[m.end():]}'
        changed = True
    if changed:
        with open(source, "w", encoding="utf-8") as f:
            f.writelines(lines)
        print(source)
PY
)
git ls-files -z | python3 -c "$rewrite" "${files[@]}"
