#!/usr/bin/env bash
# Installs what the build and the tests need on Debian and prepares the
# project's Wine prefix. Safe to run again: it only does what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(cmake ninja-build g++-mingw-w64-i686-posix googletest libcli11-dev nlohmann-json3-dev wine wine32:i386)
# The workbench's tests: a virtual X display, screenshots (ImageMagick),
# window lookups (x11-utils), the mouse (xdotool), and their runner.
packages+=(xvfb imagemagick x11-utils xdotool python3)
# The imaging libraries are built from Debian's source packages: dpkg-source
# unpacks them, nasm assembles libjpeg-turbo's SIMD code, and zlib is
# Debian's own build for mingw-w64.
packages+=(dpkg-dev nasm libz-mingw-w64-dev)
# The codec tests make their pictures with Pillow and read metadata back
# with exiftool, both independent of the libraries under test.
packages+=(python3-pil libimage-exiftool-perl)
# The check of --shard on a real scheduler: a one-node Slurm cluster
# (controller, node daemon, sbatch and squeue) and its authentication.
packages+=(slurmctld slurmd slurm-client munge)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_if_needed dpkg --add-architecture i386
  fi
  sudo_if_needed apt-get update -q
  DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The imaging libraries' sources, once, into a cache under build/.
"$here/scripts/fetch-third-party.sh" >/dev/null

"$here/scripts/make-wineprefix"
