#!/usr/bin/env bash
# Measures what kelhost costs where a test cannot time it: a rotation of a
# 4000 x 3000 picture with its progress bar drawn on a terminal against the
# same run with stderr redirected (a pseudo-terminal from `script`), and the
# read of a large BMP against a plain copy of the file, and a whole run of a
# filter that changes nothing against the same copy. Prints the figures;
# asserts nothing. Needs a built tree (scripts/test.sh or demo.sh first).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}" WINEARCH=win32 WINEDEBUG=-all
bin="${KELHOST_BIN:-$here/build/mingw/bin}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs="${RUNS:-5}"

# A BMP of WIDTH x HEIGHT at 24 bits, or at 8 with a grey palette, with
# varied (not sparse) pixels.
make_bmp() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import struct, sys
path, w, h, bits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
stride = (w * bits // 8 + 3) // 4 * 4
size = stride * h
table = b''.join(bytes((i, i, i, 0)) for i in range(256)) if bits == 8 else b''
start = 54 + len(table)
with open(path, 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', start + size, 0, 0, start))
    f.write(struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, size, 0, 0, len(table) // 4, 0))
    f.write(table)
    block = bytes((i * 7) & 255 for i in range(1 << 20))
    for _ in range(size // len(block)):
        f.write(block)
    f.write(block[: size % len(block)])
PY
}

# The middle one of its arguments, as numbers (the lower middle of an even
# count).
middle() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

# The median wall times of two commands run by turns $runs times each, so
# that a machine busy with other work slows both alike.
alternate() {
  local a=() b=()
  for _ in $(seq "$runs"); do
    a+=("$(seconds_of sh -c "$1")")
    b+=("$(seconds_of sh -c "$2")")
  done
  echo "$(middle "${a[@]}")" "$(middle "${b[@]}")"
}

# Wall time in seconds of one run of "$@", its output dropped.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# Median wall time in seconds of running "$@" $runs times.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    times+=("$(seconds_of "$@")")
  done
  middle "${times[@]}"
}

# The issue's 4000 x 3000 (too short a run for the bar to appear) and a
# run long enough to draw it many times.
for size in "4000 3000" "10000 8000"; do
  read -r width height <<<"$size"
  make_bmp "$work/rot.bmp" "$width" "$height" 24
  rotate="wine '$bin/kelhost.exe' run '$bin/kelexample.dll' EXMPL_ROT_90_DEG '$work/rot.bmp' -o '$work/out.bmp'"
  read -r terminal redirected < <(alternate "script -qec \"$rotate\" /dev/null" \
                                           "script -qec \"$rotate 2>/dev/null\" /dev/null")
  script -qec "$rotate" "$work/typescript" >/dev/null
  echo "rotate $width x $height, progress on a terminal: ${terminal} s; stderr redirected: ${redirected} s;" \
       "ratio $(echo "scale=3; $terminal / $redirected" | bc); $(wc -c <"$work/typescript") bytes to the terminal"
done

# 16000 x 12000 at 8 bits: 192 MB. EXMPL_VCL_TBITMAP refuses a paletted
# picture without touching it, so the run is start-up plus the read.
make_bmp "$work/big.bmp" 16000 12000 8
size_mb=$(( $(stat -c %s "$work/big.bmp") >> 20 ))
refuse="wine '$bin/kelhost.exe' run '$bin/kelexample.dll' EXMPL_VCL_TBITMAP '$work/big.bmp' -o '$work/big-out.bmp'"
cat "$work/big.bmp" >/dev/null # from the page cache, for every contender alike
read_run=$(median sh -c "$refuse")
startup=$(median sh -c "wine '$bin/kelhost.exe' list '$bin/kelexample.dll'")
copy=$(median cp "$work/big.bmp" "$work/copy.bmp")
echo "a ${size_mb} MB BMP: kelhost run that only reads it ${read_run} s; kelhost start-up ('list') ${startup} s;" \
     "so the read takes about $(echo "$read_run - $startup" | bc) s"
echo "a plain copy of the file (cp): ${copy} s"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$work/peak" sh -c "$refuse" >/dev/null 2>&1 || true
  peak=$(tail -1 "$work/peak")
  echo "kelhost's peak resident memory on that read: $(( peak / 1024 )) MB"
fi

# 8192 x 8192 at 24 bits, through a filter that leaves it as it is
# (EXMPL_RAINT_COLOR paints only paletted pictures): into a new file, and
# over an existing one, which the host first writes through to the disk;
# each against cp doing the same.
make_bmp "$work/square.bmp" 8192 8192 24
cat "$work/square.bmp" >/dev/null
keep="wine '$bin/kelhost.exe' run '$bin/kelexample.dll' EXMPL_RAINT_COLOR '$work/square.bmp'"
read -r host_new copy_new < <(alternate "rm -f '$work/new.bmp'; $keep -o '$work/new.bmp'" \
                                        "rm -f '$work/new-copy.bmp'; cp '$work/square.bmp' '$work/new-copy.bmp'")
read -r host_over copy_over < <(alternate "$keep -o '$work/new.bmp'" "cp '$work/square.bmp' '$work/new-copy.bmp'")
echo "kelhost run end to end, 8192 x 8192 24-bit, into a new file: ${host_new} s against cp ${copy_new} s;" \
     "over an existing file: ${host_over} s against cp ${copy_over} s"
