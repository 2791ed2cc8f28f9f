#!/usr/bin/env bash
# The main job: sets up and builds, then runs the reference host over the
# sample picture: lists the plug-in's filters and runs each of the six,
# writing one output image per filter into build/demo/. Message boxes that
# the plug-in shows are answered with OK and printed as [TITLE] TEXT.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

bin=build/mingw/bin
plugin=$bin/kelexample.dll
out=build/demo
mkdir -p "$out"
run() { echo "\$ kelhost $*"; ./scripts/wine-run "$bin/kelhost.exe" "$@"; }

run list "$plugin"
# Every pixel red: blue 0, red 255, green kept.
run run "$plugin" EXMPL_RAINT_RED samples/sample24.bmp -o "$out/red.bmp"
# The 8-bit version of the picture: palette index 60 over the F's middle bar.
run run "$plugin" EXMPL_RAINT_COLOR samples/sample8.bmp -o "$out/colour.bmp" --select 10,20,30,10 --param 0=60
# Shows the file name, then replaces the picture by a 256 x 256 ramp of blue.
run run "$plugin" EXMPL_NEW_PAL_IMG samples/sample24.bmp -o "$out/new_paletted.bmp"
# Shows the word chosen in the plug-in's combo box ("ONE" without a dialog); the picture stays.
run run "$plugin" EXMPL_CREATE_CNTRL samples/sample24.bmp -o "$out/custom_controls.bmp"
# A quarter turn to the left.
run run "$plugin" EXMPL_ROT_90_DEG samples/sample24.bmp -o "$out/rotated.bmp"
# Shows the width, then paints the F's bounding box red through the bitmap object.
run run "$plugin" EXMPL_VCL_TBITMAP samples/sample24.bmp -o "$out/bitmap_object.bmp" --select 12,8,34,30
echo "wrote $out/red.bmp, colour.bmp, new_paletted.bmp, custom_controls.bmp, rotated.bmp, bitmap_object.bmp"
