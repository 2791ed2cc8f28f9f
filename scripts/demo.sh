#!/usr/bin/env bash
# The main job: sets up and builds, then runs the reference host over the
# sample picture: lists the filters of the plug-in and of the probe, runs
# each of the six, writing one output image per filter into build/demo/ as
# PNG, for looking at. Message boxes that the plug-in shows are answered
# with OK and printed as [TITLE] TEXT.
#
#   demo.sh [--update-docs]   (also copies the outputs and the samples' PNGs
#                              into docs/demo/ for the README)
#   demo.sh --workbench [--update-docs]   (the workbench on the sample picture
#                              instead: see scripts/workbench-demo.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
update_docs=no
[ "${1:-}" = --update-docs ] && update_docs=yes
./scripts/setup.sh
cmake --preset mingw >/dev/null
# A fresh checkout takes a few minutes to build: say so, and let the build
# show how far it is rather than sit silent.
echo "building (a few minutes on a fresh checkout, seconds after that)..."
# Ninja's "[N/M] ..." lines become one count redrawn in place; anything
# else (a compiler's error) is printed as it comes.
cmake --build --preset mingw |
  awk '/^\[[0-9]+\/[0-9]+\]/ { printf "\r%s", $1; counted = 1; fflush(); next } { if (counted) print ""; counted = 0; print } END { if (counted) print "" }'
if [ "${1:-}" = --workbench ]; then
  exec ./scripts/workbench-demo.sh "${@:2}"
fi

bin=build/mingw/bin
plugin=$bin/kelexample.dll
out=build/demo
mkdir -p "$out"
run() { echo "\$ kelhost $*"; ./scripts/wine-run "$bin/kelhost.exe" "$@"; }
run list "$plugin"
# The filters of kelprobe, the plug-in that checks a host (see "Checking a host").
run list "$bin/kelprobe.dll"
# Every pixel red: blue 0, red 255, green kept.
run run "$plugin" EXMPL_RAINT_RED samples/sample24.bmp -o "$out/red.png"
# The 8-bit version of the picture: palette index 60 over the F's middle bar.
run run "$plugin" EXMPL_RAINT_COLOR samples/sample8.bmp -o "$out/colour.png" --select 10,20,30,10 --param 0=60
# Shows the file name, then replaces the picture by a 256 x 256 ramp of blue.
run run "$plugin" EXMPL_NEW_PAL_IMG samples/sample24.bmp -o "$out/new_paletted.png"
# Shows the word chosen in the plug-in's combo box ("ONE" without a dialog); the picture stays.
run run "$plugin" EXMPL_CREATE_CNTRL samples/sample24.bmp -o "$out/custom_controls.png"
# A quarter turn to the left.
run run "$plugin" EXMPL_ROT_90_DEG samples/sample24.bmp -o "$out/rotated.png"
# Shows the width, then paints the F's bounding box red through the bitmap object.
run run "$plugin" EXMPL_VCL_TBITMAP samples/sample24.bmp -o "$out/bitmap_object.png" --select 12,8,34,30
echo "wrote $out/red.png, colour.png, new_paletted.png, custom_controls.png, rotated.png, bitmap_object.png"

if [ $update_docs = yes ]; then
  mkdir -p docs/demo
  cp "$out"/*.png samples/sample24.png samples/sample8.png docs/demo/
  echo "copied the outputs and the samples' PNGs into docs/demo/"
fi
