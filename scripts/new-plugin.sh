#!/usr/bin/env bash
# Makes a new plug-in from template/: new-plugin.sh NAME DIR
#
# DIR (new, or empty) gets the template with NAME as the DLL's name and
# NAME_INVERT and NAME_FILL (upper case) as its filters' ids, and kelpo/, a
# copy of the SDK (sdk/kelpo/ of this tree, and nothing else of it): the
# interface header, the plug-in glue (header, table of filters, entry
# points), the boundary and descriptor helpers, the selection, column-span
# and parameter helpers, the build function with its export file, and the
# cross toolchain. DIR then builds on its own, outside this tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: new-plugin.sh NAME DIR   (NAME: a letter, then letters, digits or _)" >&2; exit 2; }
[ $# -eq 2 ] || usage
name=$1
dir=$2
[[ $name =~ ^[A-Za-z][A-Za-z0-9_]*$ ]] || usage
if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "new-plugin.sh: $dir exists and is not empty" >&2
  exit 2
fi
upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")

mkdir -p "$dir/kelpo" "$dir/filters"
dir=$(cd "$dir" && pwd)
# Every filter of the template comes along, whatever their number.
cd "$here/template"
for file in CMakeLists.txt CMakePresets.json README.md .gitignore plugin.cpp filter_list.h filters/*.cpp; do
  sed -e "s/kelpo_template/$name/g" -e "s/KELPO_TEMPLATE/$upper/g" "$file" >"$dir/$file"
done
cp -R "$here/sdk/kelpo/." "$dir/kelpo/"
echo "made $dir: build it with  cd $dir && cmake --preset mingw && cmake --build --preset mingw"
