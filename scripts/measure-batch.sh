#!/usr/bin/env bash
# Times a batch where a test cannot: EXMPL_ROT_90_DEG over 50 PNG files of
# 1920 x 1080 with `-j 15`, and `convert` of the same files to JPEG (with
# the processor count's workers, its default), the median of RUNS runs
# (default 5) each, taken by turns so that the machine's load falls on both
# alike, with the Wine server kept up between them. KELHOST_BIN picks another build's bin folder,
# for a before and after. Prints the figures; asserts nothing. Needs a built
# tree (scripts/test.sh first).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}" WINEARCH=win32 WINEDEBUG=-all
bin="${KELHOST_BIN:-$here/build/mingw/bin}"
runs="${RUNS:-5}"
files="${FILES:-50}"
jobs="${JOBS:-15}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 24-bit BMP with varied pixels, made into a PNG by kelhost itself (a
# filter that leaves the picture as it is), then copied.
python3 - "$work/picture.bmp" 1920 1080 <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stride = (w * 3 + 3) // 4 * 4
size = stride * h
with open(path, 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', 54 + size, 0, 0, 54))
    f.write(struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, size, 0, 0, 0, 0))
    row = bytes((x * 7 + (x >> 5)) & 255 for x in range(stride))
    for y in range(h):
        f.write(row[y % 97:] + row[:y % 97])
PY
wineserver -p 60 || true # kept up a minute after the last run, then it ends alone (fails when already up)
wine "$bin/kelhost.exe" run "$bin/kelexample.dll" EXMPL_CREATE_CNTRL "$work/picture.bmp" -o "$work/picture.png" >/dev/null
mkdir "$work/in"
for i in $(seq -w 1 "$files"); do cp "$work/picture.png" "$work/in/photo$i.png"; done

# The files are named one by one for convert, as a shell expands them.
inputs=("$work"/in/*.png)
run_times=()
convert_times=()
timed() { # NAME COMMAND...: runs it into a fresh out/, adds its seconds to NAME
  local -n into=$1
  shift
  rm -rf "$work/out"
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/lines" 2>&1 || { cat "$work/lines"; exit 1; }
  end=$(date +%s.%N)
  into+=("$(echo "$end - $start" | bc)")
}
median() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}
for _ in $(seq "$runs"); do
  timed run_times wine "$bin/kelhost.exe" run "$bin/kelexample.dll" EXMPL_ROT_90_DEG "$work/in/*.png" -O "$work/out" -j "$jobs"
  timed convert_times wine "$bin/kelhost.exe" convert "${inputs[@]}" -O "$work/out" --format jpg
done
echo "$files PNG files of 1920 x 1080, EXMPL_ROT_90_DEG, -j $jobs: median $(median "${run_times[@]}") s of $runs runs (${run_times[*]})"
echo "the same files, convert --format jpg: median $(median "${convert_times[@]}") s of $runs runs (${convert_times[*]})"
tail -1 "$work/lines"
