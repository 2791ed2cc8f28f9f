#!/usr/bin/env bash
# Makes a plug-in from the template with new-plugin.sh in a temporary
# folder, builds it there as an author would, checks its boundary (three
# exports at ordinals 1 to 3, system imports only), runs its filter through
# the reference host on the 24-bit sample, and checks that every pixel byte
# of the output is the inverse of the input's.
#   check-new-plugin.sh KELHOST.exe
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kelhost=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/scripts/new-plugin.sh" ciplugin "$work/ciplugin" >/dev/null
(cd "$work/ciplugin" && cmake --preset mingw >/dev/null && cmake --build --preset mingw >/dev/null)
dll="$work/ciplugin/build/mingw/ciplugin.dll"
[ -f "$dll" ] || { echo "FAIL: the made plug-in did not build $dll"; exit 1; }
"$here/scripts/check-dll-boundary" i686-w64-mingw32-objdump "$dll"

"$here/scripts/wine-run" "$kelhost" run "$dll" CIPLUGIN_INVERT "$here/samples/sample24.bmp" -o "$work/out.bmp"

# Both files as one stream of byte values; awk finds each file's pixel rows
# from its own header and compares the pixel bytes (not the row padding).
if ! od -An -v -tu1 -w1 "$here/samples/sample24.bmp" "$work/out.bmp" | awk -v inSize="$(stat -c %s "$here/samples/sample24.bmp")" '
  function word(base, at) { return b[base + at] + 256 * b[base + at + 1] + 65536 * b[base + at + 2] + 16777216 * b[base + at + 3] }
  { b[NR - 1] = $1 + 0 }
  END {
    out = inSize
    for (f = 0; f <= out; f += out) {
      offset[f] = word(f, 10); width[f] = word(f, 18); height[f] = word(f, 22); bits[f] = b[f + 28] + 256 * b[f + 29]
    }
    if (bits[0] != 24 || bits[out] != 24 || width[0] != width[out] || height[0] != height[out]) {
      printf "FAIL: output is %dx%d at %d bits, expected %dx%d at 24\n", width[out], height[out], bits[out], width[0], height[0]
      exit 1
    }
    stride = int((width[0] * 24 + 31) / 32) * 4
    for (row = 0; row < height[0]; ++row)
      for (x = 0; x < 3 * width[0]; ++x) {
        got = b[out + offset[out] + row * stride + x]; was = b[offset[0] + row * stride + x]
        if (got != 255 - was) { printf "FAIL: memory row %d byte %d is %d, expected %d (input %d)\n", row, x, got, 255 - was, was; exit 1 }
      }
    printf "ok: %d x %d pixels inverted\n", width[0], height[0]
  }'; then
  exit 1
fi
