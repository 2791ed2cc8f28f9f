#!/usr/bin/env bash
# Measures kelhost's peak resident memory, reading and writing each format,
# against the size of the picture: the peak of the Wine process that runs
# kelhost.exe, from /usr/bin/time (the Wine server is started beforehand, so
# that its own memory is not counted). Prints a table; asserts nothing.
#
# For each format: `convert` from a BMP (the format written), `convert` to a
# BMP (the format read), and `run EXMPL_RAINT_RED` from and to the format.
# The base line is kelhost's own peak on a 1 x 1 picture, which is Wine's
# and kelhost's code rather than the picture's.
#
#   scripts/measure-memory.sh                 # 8192 x 8192
#   SIZE=20000 FORMATS="bmp png jpg" scripts/measure-memory.sh
#
# The inputs are made in a temporary folder and removed at the end (at
# 20000 x 20000 about 1.2 GB each for BMP and TIFF). Needs a built tree. A
# GIF is written from an 8-bit BMP, a WebP lossy at the default quality.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}" WINEARCH=win32 WINEDEBUG=-all
bin="${KELHOST_BIN:-$here/build/mingw/bin}"
size="${SIZE:-8192}"
formats="${FORMATS:-bmp png jpg tif gif webp}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A BMP of SIZE x SIZE at 24 bits, or at 8 with a grey palette: a gradient
# with some noise, so that PNG and JPEG compress it as they would a photo.
make_bmp() {
  python3 - "$1" "$2" "$3" <<'PY'
import random, struct, sys
path, side, bits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row_bytes = side * bits // 8
stride = (row_bytes + 3) // 4 * 4
table = b''.join(bytes((i, i, i, 0)) for i in range(256)) if bits == 8 else b''
start = 54 + len(table)
random.seed(1)
gradient = bytes((i * 256 // row_bytes) & 255 for i in range(row_bytes))
rows = [bytes((g + random.randrange(8)) & 255 for g in gradient) + bytes(stride - row_bytes) for _ in range(16)]
with open(path, 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', start + stride * side, 0, 0, start))
    f.write(struct.pack('<IiiHHIIiiII', 40, side, side, 1, bits, 0, stride * side, 0, 0, len(table) // 4, 0))
    f.write(table)
    for y in range(side):
        f.write(rows[(y * 7) % len(rows)])
PY
}

# The peak resident memory of one kelhost run in kilobytes, or "failed".
peak_kb() {
  if /usr/bin/time -f %M -o "$work/time" wine "$bin/kelhost.exe" "$@" >"$work/log" 2>&1; then
    cat "$work/time"
  else
    echo failed
    sed 's/^/    /' "$work/log" >&2
  fi
}

ratio() {
  case "$1" in
    failed) echo "failed" ;;
    *) awk -v peak="$1" -v base="$2" -v picture="$3" \
         'BEGIN { printf "%.0f MB, %.2fx (%.2fx past the base)", peak / 1024, peak * 1024 / picture, (peak - base) * 1024 / picture }' ;;
  esac
}

# The server stays up between runs (and 10 s after), so that no run starts
# it and counts it; one already up is left as it is.
wineserver -p10 2>/dev/null || true
wine "$bin/kelhost.exe" --version >/dev/null
make_bmp "$work/one.bmp" 1 24
base=$(peak_kb convert "$work/one.bmp" -o "$work/one-out.bmp")
echo "base line (a 1 x 1 picture): $((base / 1024)) MB"

make_bmp "$work/in24.bmp" "$size" 24
for format in $formats; do
  input="$work/in.$format"
  bits=24
  [ "$format" = gif ] && bits=8
  picture=$(( (size * bits / 8 + 3) / 4 * 4 * size ))
  echo "$format: picture $((picture >> 20)) MB"
  from="$work/in24.bmp"
  if [ "$format" = gif ]; then
    from="$work/in8.bmp"
    make_bmp "$from" "$size" 8
  fi
  echo "  write (convert from BMP): $(ratio "$(peak_kb convert "$from" -o "$input")" "$base" "$picture")"
  [ "$format" = gif ] && rm "$from"
  [ -f "$input" ] || continue
  echo "  file: $(( $(stat -c %s "$input") >> 20 )) MB"
  echo "  read (convert to BMP):    $(ratio "$(peak_kb convert "$input" -o "$work/out.bmp")" "$base" "$picture")"
  out="$work/out.$format"
  echo "  run EXMPL_RAINT_RED:      $(ratio "$(peak_kb run "$bin/kelexample.dll" EXMPL_RAINT_RED "$input" -o "$out")" "$base" "$picture")"
  rm -f "$input" "$work"/out.*
done
