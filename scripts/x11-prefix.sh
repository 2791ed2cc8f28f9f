#!/usr/bin/env bash
# Prepares the Wine prefix that shows windows on an X display (the
# workbench's tests, its demo and screenshots), build/wineprefix-x11, and
# prints its path. Everything else runs in build/wineprefix with the null
# driver, which draws nothing. DISPLAY must name a running X server.
#
# No window manager runs on a virtual display: Wine draws the frames and
# captions itself. A crashing program reports and ends rather than waiting
# in the debugger, as in the other prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$here/build/wineprefix-x11"
export WINEARCH=win32
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.kelpo-x11-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
  add() { wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1; }
  add 'HKCU\Software\Wine\X11 Driver' Managed N
  add 'HKCU\Software\Wine\X11 Driver' Decorated N
  add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' Auto 1
  add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' Debugger ''
  wineserver -w || true
  touch "$WINEPREFIX/.kelpo-x11-ready"
fi
echo "$WINEPREFIX"
