#!/usr/bin/env bash
# The main job: sets up and builds, then runs the reference host over the
# sample image: lists the plug-in's filters and paints the sample red.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

bin=build/mingw/bin
out=build/demo
mkdir -p "$out"
run() { echo "\$ kelhost $*"; ./scripts/wine-run "$bin/kelhost.exe" "$@"; }

run list "$bin/kelexample.dll"
run run "$bin/kelexample.dll" EXMPL_RAINT_RED samples/sample24.bmp -o "$out/red.bmp"
echo "wrote $out/red.bmp"
