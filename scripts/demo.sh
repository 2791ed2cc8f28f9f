#!/usr/bin/env bash
# The main job: sets up and builds, then runs the reference host over the
# sample picture: lists the plug-in's filters and runs each of the six,
# writing one output image per filter into build/demo/, as BMP and as PNG
# beside it (inputs too), for looking at. Message boxes that the plug-in
# shows are answered with OK and printed as [TITLE] TEXT.
#
#   demo.sh [--update-docs]   (also copies the PNGs into docs/demo/ for the README)
set -euo pipefail
cd "$(dirname "$0")/.."
update_docs=no
[ "${1:-}" = --update-docs ] && update_docs=yes
command -v python3 >/dev/null || { echo "demo.sh: python3 is needed for the PNG pictures (apt-get install python3)" >&2; exit 2; }
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

bin=build/mingw/bin
plugin=$bin/kelexample.dll
out=build/demo
mkdir -p "$out"
run() { echo "\$ kelhost $*"; ./scripts/wine-run "$bin/kelhost.exe" "$@"; }
# The host writes BMP only so far; until it writes PNG itself, the pictures
# are converted here, four times enlarged so that the 61 x 45 sample shows.
png() { python3 scripts/bmp-to-png.py --scale 4 "$1" "${2:-${1%.bmp}.png}"; }

png samples/sample24.bmp "$out/sample24.png"
png samples/sample8.bmp "$out/sample8.png"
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
for picture in red colour new_paletted custom_controls rotated bitmap_object; do
  png "$out/$picture.bmp"
done
echo "wrote $out/red.bmp, colour.bmp, new_paletted.bmp, custom_controls.bmp, rotated.bmp, bitmap_object.bmp, and a PNG of each"

if [ $update_docs = yes ]; then
  mkdir -p docs/demo
  cp "$out"/*.png docs/demo/
  echo "copied the PNGs into docs/demo/"
fi
