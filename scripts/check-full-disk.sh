#!/usr/bin/env bash
# Writes each output format onto a full disk: a small file system made for
# the test, holding the previous outputs, filled up to its last pages. Each
# run must fail with status 2 and a line that says the disk is full, leave
# the previous output byte for byte and no temporary file behind. Needs the
# right to mount a tmpfs (root); without it the test is skipped (status 77).
#   check-full-disk.sh KELHOST.exe PLUGIN.dll
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kelhost=$1
plugin=$2
disk=$(mktemp -d)
cleanup() { umount "$disk" 2>/dev/null || true; rm -rf "$disk"; }
trap cleanup EXIT
mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null || { echo "SKIP: cannot mount a small file system here"; exit 77; }

# 128 x 128 pixels of noise: no format packs it into the one free page.
python3 - "$disk/in.bmp" <<'PY'
import os, struct, sys
pixels = os.urandom(128 * 128 * 3)
header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(pixels), 0, 0, 54, 40, 128, 128, 1, 24, 0, len(pixels), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header + pixels)
PY
for ext in bmp png jpg tif; do
  "$here/scripts/wine-run" "$kelhost" run "$plugin" TEST_FILTER "$disk/in.bmp" -o "$disk/out.$ext"
  cp "$disk/out.$ext" "$disk/out.$ext.before"
done
# Every page but the last is taken: too little for any output of the noise.
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
truncate -s -4k "$disk/filler"

failed=0
for ext in bmp png jpg tif; do
  status=0
  err=$("$here/scripts/wine-run" "$kelhost" run "$plugin" TEST_FILTER "$disk/in.bmp" -o "$disk/out.$ext" 2>&1 >/dev/null) || status=$?
  # One line of failure; the test plug-in's unchanged picture has a note of its own.
  lines=$(printf '%s\n' "$err" | grep -v '^kelhost: note: ' | grep -c . || true)
  if [ "$status" != 2 ] || [ "$lines" != 1 ] || ! grep -q "the disk is full" <<<"$err"; then
    echo "FAIL: .$ext on a full disk: status $status, said: $err"; failed=1
  fi
  cmp -s "$disk/out.$ext" "$disk/out.$ext.before" || { echo "FAIL: .$ext: the previous output was changed"; failed=1; }
done
leftovers=$(find "$disk" -name '*.tmp' | wc -l)
[ "$leftovers" = 0 ] || { echo "FAIL: $leftovers temporary files were left"; failed=1; }
[ "$failed" = 0 ] && echo "every format failed cleanly on a full disk"
exit "$failed"
