#!/usr/bin/env bash
# Runs the same jobs through kelhost and through the two tools people would
# pick instead, ImageMagick and libvips, by turns, and prints each job's
# median wall time per tool, kelhost's ratio to each, and each tool's peak
# resident memory (the largest of its runs, from /usr/bin/time). Asserts
# nothing. Installs what is missing first (Debian's packages: imagemagick,
# libvips-tools, time; root or sudo needed), and builds kelhost.
#
# The jobs, each on a PNG of each size in SIZES:
#   rotate     a quarter turn to the left, PNG to PNG
#   rectangle  the middle quarter painted, PNG to PNG
#   jpeg       PNG to JPEG at quality 90, nothing else changed
# and a batch: BATCH_FILES PNG files of BATCH_SIZE rotated, JOBS at a time
# (kelhost -j JOBS, the others through xargs -P JOBS).
#
#   scripts/compare-tools.sh
#   RUNS=5 SIZES="4000x3000" JOBS=8 scripts/compare-tools.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

runs="${RUNS:-3}"
sizes="${SIZES:-4000x3000 8192x8192}"
batch_size="${BATCH_SIZE:-1920x1080}"
batch_files="${BATCH_FILES:-50}"
jobs="${JOBS:-$(nproc)}"

# ---- what the jobs need ----------------------------------------------------

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
[ -x /usr/bin/convert ] || missing+=(imagemagick)
command -v vips >/dev/null || missing+=(libvips-tools)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}" >&2
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# A prefix of its own, whose Wine server this script may keep up and end.
export WINEPREFIX="$here/build/compare-wineprefix" WINEARCH=win32 WINEDEBUG=-all
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target kelhost kelexample >/dev/null

# ImageMagick as its package installs it: the first `convert` on the path
# may be something else.
magick=/usr/bin/convert
bin="$here/build/mingw/bin"
kelhost=(wine "$bin/kelhost.exe" run "$bin/kelexample.dll")
# The Wine server stays up between runs, so that no run pays for starting
# it (kelhost's start-up is timed once the server is up).
wineserver -p
wine "$bin/kelhost.exe" --version >/dev/null

work=$(mktemp -d)
trap 'wineserver -k; rm -rf "$work"' EXIT

# Debian's policy for ImageMagick holds a run to 256 MiB of memory and 1 GiB
# of disk, which refuses a picture of 8192 x 8192; a policy found first
# lifts that, as anyone working on such pictures does.
mkdir -p "$work/magick"
cat >"$work/magick/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$work/magick"

# ---- inputs ----------------------------------------------------------------

# A PNG of WIDTHxHEIGHT: a gradient with some noise, so that it neither
# compresses to nothing nor is pure noise.
make_png() {
  "$magick" -size "$1" gradient:navy-orange -attenuate 0.1 +noise Gaussian -depth 8 "$2"
}

for size in $sizes; do
  make_png "$size" "$work/in-$size.png"
done
mkdir -p "$work/batch"
make_png "$batch_size" "$work/batch/0.png"
for n in $(seq 1 $((batch_files - 1))); do
  cp "$work/batch/0.png" "$work/batch/$n.png"
done

# ---- one job through one tool ----------------------------------------------

# The middle quarter of a WIDTHxHEIGHT picture: left, top, width, height.
middle_quarter() {
  local width=${1%x*} height=${1#*x}
  echo $((width / 4)) $((height / 4)) $((width / 2)) $((height / 2))
}

# A solid red picture of the rectangle's size, for libvips to insert: its
# drawing operations change an image in memory, which its command line
# cannot save.
red_patches() {
  local size x y w h
  for size in $sizes; do
    read -r x y w h < <(middle_quarter "$size")
    vips black "$work/black-$size.v" "$w" "$h" --bands 3
    vips linear "$work/black-$size.v" "$work/red-$size.v" "1 1 1" "255 0 0" --uchar
  done
}
red_patches

# Runs JOB at SIZE through TOOL once.
run_job() {
  local tool=$1 job=$2 size=$3 in="$work/in-$3.png" out="$work/out"
  local x=0 y=0 w=0 h=0
  [ "$job" = batch ] || read -r x y w h < <(middle_quarter "$size")
  rm -rf "$out" && mkdir -p "$out"
  case "$tool/$job" in
    kelhost/rotate)    "${kelhost[@]}" EXMPL_ROT_90_DEG "$in" -o "$out/out.png" ;;
    kelhost/rectangle) "${kelhost[@]}" EXMPL_VCL_TBITMAP "$in" --select "$x,$y,$w,$h" -o "$out/out.png" ;;
    kelhost/jpeg)      "${kelhost[@]}" EXMPL_RAINT_COLOR "$in" --quality 90 -o "$out/out.jpg" ;;
    kelhost/batch)     "${kelhost[@]}" EXMPL_ROT_90_DEG "$work"/batch/*.png -O "$out" -j "$jobs" ;;
    magick/rotate)     "$magick" "$in" -rotate -90 "$out/out.png" ;;
    magick/rectangle)  "$magick" "$in" -fill red -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" "$out/out.png" ;;
    magick/jpeg)       "$magick" "$in" -quality 90 "$out/out.jpg" ;;
    magick/batch)      ls "$work"/batch/*.png | xargs -P "$jobs" -I{} sh -c '"$0" "$1" -rotate -90 "$2/$(basename "$1")"' "$magick" {} "$out" ;;
    vips/rotate)       vips rot "$in" "$out/out.png" d270 ;;
    vips/rectangle)    vips insert "$in" "$work/red-$size.v" "$out/out.png" "$x" "$y" ;;
    vips/jpeg)         vips copy "$in" "$out/out.jpg[Q=90]" ;;
    vips/batch)        ls "$work"/batch/*.png | xargs -P "$jobs" -I{} sh -c 'vips rot "$1" "$2/$(basename "$1")" d270' sh {} "$out" ;;
  esac
}

# "SECONDS KILOBYTES" of one run: wall time and the peak resident memory of
# the largest process of the run.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" bash -c "$(declare -f run_job middle_quarter); $(declare -p work jobs magick kelhost); run_job $*" >"$work/log" 2>&1 \
    || { echo "compare-tools: $* failed:" >&2; cat "$work/log" >&2; exit 1; }
  cat "$work/time"
}

# The middle one of its arguments, as numbers (the lower middle of an even count).
middle() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

largest() {
  printf '%s\n' "$@" | sort -n | tail -1
}

# ---- the table ---------------------------------------------------------------

cases=()
for size in $sizes; do
  for job in rotate rectangle jpeg; do
    cases+=("$job $size")
  done
done
cases+=("batch $batch_size")

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')), load average $(cut -d' ' -f1 /proc/loadavg), medians of $runs runs by turns"
echo "ImageMagick $("$magick" -version | sed -n '1s/Version: ImageMagick \([^ ]*\).*/\1/p'), $(vips --version), kelhost under $(wine --version)"
echo
echo "| job | size | kelhost s | ImageMagick s | libvips s | kelhost / ImageMagick | kelhost / libvips | peak MB: kelhost | ImageMagick | libvips |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for entry in "${cases[@]}"; do
  read -r job size <<<"$entry"
  label=$size
  [ "$job" = batch ] && label="$batch_files of $size, -j $jobs"
  declare -A seconds=() memory=()
  for _ in $(seq "$runs"); do
    for tool in kelhost magick vips; do
      read -r s kb < <(measure "$tool" "$job" "$size")
      seconds[$tool]+="$s "
      memory[$tool]+="$kb "
    done
  done
  # shellcheck disable=SC2086
  {
    k=$(middle ${seconds[kelhost]}) m=$(middle ${seconds[magick]}) v=$(middle ${seconds[vips]})
    km=$(largest ${memory[kelhost]}) mm=$(largest ${memory[magick]}) vm=$(largest ${memory[vips]})
  }
  printf '| %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f | %d | %d | %d |\n' "$job" "$label" "$k" "$m" "$v" \
    "$(echo "$k / $m" | bc -l)" "$(echo "$k / $v" | bc -l)" $((km / 1024)) $((mm / 1024)) $((vm / 1024))
  unset seconds memory
done
