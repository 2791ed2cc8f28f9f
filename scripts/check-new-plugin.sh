#!/usr/bin/env bash
# Makes a plug-in from the template with new-plugin.sh in a temporary
# folder, sees that it holds the template's files and a copy of the SDK
# (sdk/kelpo/) and nothing else of this tree, builds it there as an author
# would, checks its boundary (three exports at ordinals 1 to 3, system
# imports only), puts it through
# `kelhost check`, runs its two filters through the reference host on the
# 24-bit sample, and checks every pixel byte of the outputs: the inverse of
# the input's, and the parameter's grey level inside the selected rectangle
# with the rest unchanged.
#   check-new-plugin.sh KELHOST.exe
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kelhost=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/scripts/new-plugin.sh" ciplugin "$work/ciplugin" >/dev/null

# The made tree is the template's files, named for the plug-in, and kelpo/,
# the SDK byte for byte: a file the template needs from anywhere else in
# this tree would be missing for an author, who has the SDK alone.
expected=$( (cd "$here/template" && find . -path ./build -prune -o -type f -print | sed 's|^\./||');
            (cd "$here/sdk" && find kelpo -type f) )
made=$(cd "$work/ciplugin" && find . -type f | sed 's|^\./||')
if [ "$(sort <<<"$made")" != "$(sort <<<"$expected")" ]; then
  echo "FAIL: the made plug-in's files are not the template's and the SDK's:"
  diff <(sort <<<"$expected") <(sort <<<"$made") || true
  exit 1
fi
diff -r "$here/sdk/kelpo" "$work/ciplugin/kelpo" || { echo "FAIL: the made plug-in's kelpo/ is not the SDK as it stands"; exit 1; }

if ! (cd "$work/ciplugin" && cmake --preset mingw && cmake --build --preset mingw) >"$work/build.log" 2>&1; then
  echo "FAIL: the made plug-in does not build on its own:"; cat "$work/build.log"; exit 1
fi
dll="$work/ciplugin/build/mingw/ciplugin.dll"
[ -f "$dll" ] || { echo "FAIL: the made plug-in did not build $dll"; exit 1; }
"$here/scripts/check-dll-boundary" i686-w64-mingw32-objdump "$dll"

# The made plug-in keeps the interface's rules as the checker judges them.
"$here/scripts/wine-run" "$kelhost" check "$dll" --runs 20 --strict >/dev/null ||
  { echo "FAIL: kelhost check found faults in the made plug-in"; "$here/scripts/wine-run" "$kelhost" check "$dll" --runs 20; exit 1; }

"$here/scripts/wine-run" "$kelhost" run "$dll" CIPLUGIN_INVERT "$here/samples/sample24.bmp" -o "$work/inverted.bmp"
"$here/scripts/wine-run" "$kelhost" run "$dll" CIPLUGIN_FILL "$here/samples/sample24.bmp" -o "$work/filled.bmp" \
  --select 10,20,30,10 --param 0=7

# Both files as one stream of byte values; awk finds each file's pixel rows
# from its own header and compares the pixel bytes (not the row padding).
# mode "invert": every byte 255 - input; mode "fill": bytes of the pixels in
# the rectangle (picture rows from the top) are 7, the others the input's.
compare() {
  od -An -v -tu1 -w1 "$here/samples/sample24.bmp" "$2" | awk -v mode="$1" -v inSize="$(stat -c %s "$here/samples/sample24.bmp")" '
  function word(base, at) { return b[base + at] + 256 * b[base + at + 1] + 65536 * b[base + at + 2] + 16777216 * b[base + at + 3] }
  function expected(was, x, row) {
    if (mode == "invert") return 255 - was
    pictureRow = height[0] - 1 - row; column = int(x / 3)
    return (column >= 10 && column < 40 && pictureRow >= 20 && pictureRow < 30) ? 7 : was
  }
  { b[NR - 1] = $1 + 0 }
  END {
    out = inSize
    for (f = 0; f <= out; f += out) {
      offset[f] = word(f, 10); width[f] = word(f, 18); height[f] = word(f, 22); bits[f] = b[f + 28] + 256 * b[f + 29]
    }
    if (bits[0] != 24 || bits[out] != 24 || width[0] != width[out] || height[0] != height[out]) {
      printf "FAIL: %s: output is %dx%d at %d bits, expected %dx%d at 24\n", mode, width[out], height[out], bits[out], width[0], height[0]
      exit 1
    }
    stride = int((width[0] * 24 + 31) / 32) * 4
    for (row = 0; row < height[0]; ++row)
      for (x = 0; x < 3 * width[0]; ++x) {
        got = b[out + offset[out] + row * stride + x]; was = b[offset[0] + row * stride + x]
        if (got != expected(was, x, row)) { printf "FAIL: %s: memory row %d byte %d is %d, expected %d (input %d)\n", mode, row, x, got, expected(was, x, row), was; exit 1 }
      }
    printf "ok: %s: %d x %d pixels\n", mode, width[0], height[0]
  }'
}
compare invert "$work/inverted.bmp"
compare fill "$work/filled.bmp"
