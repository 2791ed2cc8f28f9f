#!/usr/bin/env bash
# The workbench on the sample picture. On a display, it opens there for you
# to use. Without one (a server, CI), it runs on a virtual display (Xvfb):
# a script selects a rectangle, works the dialog of EXMPL_CREATE_CNTRL and
# cancels a rotation halfway, and the window is captured at each of those
# moments into build/demo/workbench/ (selection.png, dialog.png,
# progress.png). Called by `demo.sh --workbench`; expects the build done.
#
#   workbench-demo.sh [--update-docs]   (also copies the captures into docs/workbench/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bin=build/mingw/bin
out=build/demo/workbench

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != --update-docs ]; then
  WINEPREFIX=$(./scripts/x11-prefix.sh) WINEARCH=win32 WINEDEBUG=-all exec wine "$bin/kelworkbench.exe" samples/sample24.bmp
fi

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
workbench_pid=
cleanup() {
  if [ -n "$workbench_pid" ]; then kill "$workbench_pid" 2>/dev/null || true; fi
  WINEPREFIX="$here/build/wineprefix-x11" timeout 30 wineserver -w 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
export WINEPREFIX
WINEPREFIX=$(./scripts/x11-prefix.sh)
export WINEARCH=win32 WINEDEBUG=-all

mkdir -p "$out"
cat >"$out/demo.txt" <<'SCRIPT'
open samples/sample24.bmp
select 10,8,30,20
wait 3
linger 3
choose TWO
filter kelexample EXMPL_CREATE_CNTRL
cancel at 20
filter kelexample EXMPL_ROT_90_DEG
filter kelexample EXMPL_VCL_TBITMAP
wait 2
SCRIPT
wine "$bin/kelworkbench.exe" --script "$out/demo.txt" >"$out/demo.log" 2>&1 &
workbench_pid=$!

# Waits for the workbench to print LINE, then for the window to settle.
wait_for_line() {
  for _ in $(seq 600); do
    grep -qxF "$1" "$out/demo.log" && { sleep "$2"; return 0; }
    sleep 0.1
  done
  echo "workbench-demo: the workbench never printed '$1'; it printed:" >&2
  cat "$out/demo.log" >&2
  exit 1
}
# The main window, with whatever is over it.
capture() {
  local geometry
  geometry=$(xwininfo -root -tree | awk '/"sample24.bmp - KELPO Workbench"/ { print $(NF-1); exit }')
  import -window root -crop "$geometry" +repage "$out/$1"
  echo "wrote $out/$1"
}
wait_for_line "> wait 3" 1.5
capture selection.png
wait_for_line "> filter kelexample EXMPL_CREATE_CNTRL" 1.5
capture dialog.png
wait_for_line "> filter kelexample EXMPL_ROT_90_DEG" 1.5
capture progress.png
wait "$workbench_pid" || true
workbench_pid=
cat "$out/demo.log"

if [ "${1:-}" = --update-docs ]; then
  mkdir -p docs/workbench
  cp "$out"/selection.png "$out"/dialog.png "$out"/progress.png docs/workbench/
  echo "copied the captures into docs/workbench/"
fi
