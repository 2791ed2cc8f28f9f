#!/usr/bin/env bash
# Makes docs/dialog.png: the reference host's parameter dialog for
# "EXMPL_CREATE_CNTRL", with the plug-in's drop-down list on it, captured
# from the real window. The host runs under Wine's X11 driver on a virtual X
# display, in a Wine prefix of its own (the project's prefix uses the null
# driver, which draws nothing). Not part of the test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

# Xvfb, ImageMagick's import and xwininfo, installed when missing.
missing=()
for p in xvfb imagemagick x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_if_needed apt-get update -q
  DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

bin=build/mingw/bin
work=build/screenshot
mkdir -p "$work" docs
title="Create custom controls"

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
export WINEPREFIX="$here/build/wineprefix-x11"
export WINEARCH=win32
export WINEDEBUG=-all

Xvfb "$DISPLAY" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
host_pid=
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; fi
  timeout 30 wineserver -w 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
if [ ! -f "$WINEPREFIX/.kelpo-ready" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
  # No window manager runs on the virtual display: Wine draws the frames
  # and captions itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w || true
  touch "$WINEPREFIX/.kelpo-ready"
fi

# The dialog is left to the user, so it stays open until this script ends it.
wine "$bin/kelhost.exe" run "$bin/kelexample.dll" EXMPL_CREATE_CNTRL samples/sample24.bmp \
  -o "$work/out.bmp" --dialog --interactive >"$work/host.log" 2>&1 &
host_pid=$!

window=
for _ in $(seq 600); do
  window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" 'index($0, t) { print $1; exit }')
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot-dialog: the dialog did not appear; host output:" >&2
  cat "$work/host.log" >&2
  exit 1
fi
sleep 2 # let the dialog and its controls finish painting
import -window "$window" docs/dialog.png
echo "wrote docs/dialog.png"
