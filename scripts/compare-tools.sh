#!/usr/bin/env bash
# Runs the same jobs through kelhost and through the two tools people would
# pick instead, ImageMagick and libvips, by turns, and prints each job's
# median wall time per tool, kelhost's ratio to each, each tool's peak
# resident memory (the largest of its runs, from /usr/bin/time) and the
# bytes it wrote (all of a batch's files together). Asserts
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
# With --goals it runs kelhost's speed goals instead, each with the fastest,
# median and slowest of RUNS runs (default 5), since the machine may be
# shared, and says whether each goal is met:
#   jpegs   JPEG_FILES (1000) JPEGs of 640 x 480 rotated, JOBS at a time:
#           at most 0.7 times ImageMagick's time and 0.4 times libvips's
#   batch   BATCH_FILES (50) PNGs of 1920 x 1080 rotated, JOBS at a time:
#           at most 1.0 times libvips's time, files at most 1.1 times
#           libvips's size, and faster than ImageMagick
#   single  one JPEG of 4000 x 3000 rotated, once the Wine server is up:
#           at most 1.0 times ImageMagick's time
# GOALS names some of the three (default all). KELHOST_BIN runs another
# build's kelhost (its bin folder), for a before and after.
#
#   scripts/compare-tools.sh
#   RUNS=5 SIZES="4000x3000" JOBS=8 scripts/compare-tools.sh
#   RUNS=7 scripts/compare-tools.sh --goals
#   GOALS=jpegs KELHOST_BIN=/elsewhere/build/mingw/bin scripts/compare-tools.sh --goals
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

goals=false
[ "${1:-}" = --goals ] && goals=true
runs="${RUNS:-$($goals && echo 5 || echo 3)}"
sizes="${SIZES:-4000x3000 8192x8192}"
batch_size="${BATCH_SIZE:-1920x1080}"
batch_files="${BATCH_FILES:-50}"
jpeg_files="${JPEG_FILES:-1000}"
jobs="${JOBS:-$(nproc)}"
goal_jobs="${GOALS:-jpegs batch single}"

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
bin="${KELHOST_BIN:-$here/build/mingw/bin}"
kelhost=(wine "$bin/kelhost.exe" run "$bin/kelexample.dll")
# The Wine server stays up between runs, so that no run pays for starting
# it (kelhost's start-up is timed once the server is up).
wineserver -p
wine "$bin/kelhost.exe" --version >/dev/null

work=$(mktemp -d)
# Ends with how long the whole comparison took, on standard error.
finish() {
  local status=$?
  wineserver -k || true
  rm -rf "$work"
  [ "$status" -ne 0 ] || echo "compare-tools: took $((SECONDS / 60)) min $((SECONDS % 60)) s" >&2
}
trap finish EXIT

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

# FOLDER filled with COUNT copies of one picture.
copies() {
  local folder=$1 count=$2 first=$3 n
  mkdir -p "$folder"
  for n in $(seq 1 $((count - 1))); do
    cp "$first" "$folder/$n.${first##*.}"
  done
}

if $goals; then
  sizes=4000x3000
  make_png 4000x3000 "$work/in-4000x3000.png"
  "$magick" "$work/in-4000x3000.png" -quality 90 "$work/in-4000x3000.jpg"
  mkdir -p "$work/jpegs"
  make_png 640x480 "$work/small.png"
  "$magick" "$work/small.png" -quality 90 "$work/jpegs/0.jpg"
  copies "$work/jpegs" "$jpeg_files" "$work/jpegs/0.jpg"
else
  for size in $sizes; do
    make_png "$size" "$work/in-$size.png"
  done
fi
mkdir -p "$work/batch"
make_png "$batch_size" "$work/batch/0.png"
copies "$work/batch" "$batch_files" "$work/batch/0.png"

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
$goals || red_patches

# The names of a folder's files, one a line, for xargs to start a tool on
# each without a shell of its own.
each() {
  ls "$work/$1"
}

# Runs JOB at SIZE through TOOL once.
run_job() {
  local tool=$1 job=$2 size=$3 in="$work/in-$3.png" out="$work/out"
  local x=0 y=0 w=0 h=0
  case "$job" in rotate | rectangle | jpeg) read -r x y w h < <(middle_quarter "$size") ;; esac
  rm -rf "$out" && mkdir -p "$out"
  case "$tool/$job" in
    kelhost/rotate)    "${kelhost[@]}" EXMPL_ROT_90_DEG "$in" -o "$out/out.png" ;;
    kelhost/rectangle) "${kelhost[@]}" EXMPL_VCL_TBITMAP "$in" --select "$x,$y,$w,$h" -o "$out/out.png" ;;
    kelhost/jpeg)      "${kelhost[@]}" EXMPL_RAINT_COLOR "$in" --quality 90 -o "$out/out.jpg" ;;
    kelhost/batch)     "${kelhost[@]}" EXMPL_ROT_90_DEG "$work/batch/*.png" -O "$out" -j "$jobs" ;;
    kelhost/jpegs)     "${kelhost[@]}" EXMPL_ROT_90_DEG "$work/jpegs/*.jpg" -O "$out" -j "$jobs" ;;
    kelhost/single)    "${kelhost[@]}" EXMPL_ROT_90_DEG "$work/in-$size.jpg" -o "$out/out.jpg" ;;
    magick/rotate)     "$magick" "$in" -rotate -90 "$out/out.png" ;;
    magick/rectangle)  "$magick" "$in" -fill red -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" "$out/out.png" ;;
    magick/jpeg)       "$magick" "$in" -quality 90 "$out/out.jpg" ;;
    magick/batch)      each batch | xargs -P "$jobs" -I{} "$magick" "$work/batch/{}" -rotate -90 "$out/{}" ;;
    magick/jpegs)      each jpegs | xargs -P "$jobs" -I{} "$magick" "$work/jpegs/{}" -rotate -90 "$out/{}" ;;
    magick/single)     "$magick" "$work/in-$size.jpg" -rotate -90 "$out/out.jpg" ;;
    vips/rotate)       vips rot "$in" "$out/out.png" d270 ;;
    vips/rectangle)    vips insert "$in" "$work/red-$size.v" "$out/out.png" "$x" "$y" ;;
    vips/jpeg)         vips copy "$in" "$out/out.jpg[Q=90]" ;;
    vips/batch)        each batch | xargs -P "$jobs" -I{} vips rot "$work/batch/{}" "$out/{}" d270 ;;
    vips/jpegs)        each jpegs | xargs -P "$jobs" -I{} vips rot "$work/jpegs/{}" "$out/{}" d270 ;;
    vips/single)       vips rot "$work/in-$size.jpg" "$out/out.jpg" d270 ;;
  esac
}

# "SECONDS KILOBYTES BYTES" of one run: wall time, the peak resident memory
# of the largest process of the run, and the size of all it wrote.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" bash -c "$(declare -f run_job middle_quarter each); $(declare -p work jobs magick kelhost); run_job $*" >"$work/log" 2>&1 \
    || { echo "compare-tools: $* failed:" >&2; cat "$work/log" >&2; exit 1; }
  echo "$(cat "$work/time") $(find "$work/out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')"
}

# The middle one of its arguments, as numbers (the lower middle of an even count).
middle() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

largest() {
  printf '%s\n' "$@" | sort -n | tail -1
}

smallest() {
  printf '%s\n' "$@" | sort -n | head -1
}

# Times JOB at SIZE through each tool RUNS times, by turns, into the
# arrays seconds and memory (each run's figures, by tool) and bytes (what
# the tool wrote, the same every run).
time_case() {
  local job=$1 size=$2 tool s kb written
  seconds=() memory=() bytes=()
  for _ in $(seq "$runs"); do
    for tool in kelhost magick vips; do
      read -r s kb written < <(measure "$tool" "$job" "$size")
      seconds[$tool]+="$s "
      memory[$tool]+="$kb "
      bytes[$tool]=$written
    done
  done
}

# BYTES as megabytes, to two places.
megabytes() {
  printf '%.2f' "$(echo "$1 / 1000000" | bc -l)"
}

ratio() {
  printf '%.2f' "$(echo "$1 / $2" | bc -l)"
}

# "met" when A / B is at most LIMIT, else "missed".
verdict() {
  if [ "$(echo "$1 / $2 <= $3" | bc -l)" = 1 ]; then echo met; else echo missed; fi
}

# ---- the table ---------------------------------------------------------------

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')), load average $(cut -d' ' -f1 /proc/loadavg), medians of $runs runs by turns"
echo "ImageMagick $("$magick" -version | sed -n '1s/Version: ImageMagick \([^ ]*\).*/\1/p'), $(vips --version), kelhost under $(wine --version)"
echo
declare -A seconds=() memory=() bytes=()

if $goals; then
  echo "| job | goal | kelhost s | ImageMagick s | libvips s | kelhost / ImageMagick | kelhost / libvips | MB written: kelhost | ImageMagick | libvips | kelhost / libvips | peak MB: kelhost | ImageMagick | libvips | met |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for entry in "jpegs 640x480 $jpeg_files" "batch $batch_size $batch_files" "single 4000x3000 1"; do
    read -r job size count <<<"$entry"
    [[ " $goal_jobs " == *" $job "* ]] || continue
    time_case "$job" "$size"
    declare -A median=() spread=()
    # Seconds as the median, with the fastest and slowest run after it.
    for tool in kelhost magick vips; do
      # shellcheck disable=SC2086
      median[$tool]=$(middle ${seconds[$tool]})
      # shellcheck disable=SC2086
      spread[$tool]="$(printf '%.2f (%.2f to %.2f)' "${median[$tool]}" "$(smallest ${seconds[$tool]})" "$(largest ${seconds[$tool]})")"
    done
    k=${median[kelhost]} m=${median[magick]} v=${median[vips]}
    case "$job" in
      jpegs)
        label="$count JPEGs of $size, -j $jobs"
        goal="at most 0.7 x ImageMagick and 0.4 x libvips"
        met="$(verdict "$k" "$m" 0.7); $(verdict "$k" "$v" 0.4)"
        ;;
      batch)
        label="$count PNGs of $size, -j $jobs"
        goal="at most 1.0 x libvips, files at most 1.1 x libvips's; below ImageMagick"
        met="$(verdict "$k" "$v" 1); $(verdict "${bytes[kelhost]}" "${bytes[vips]}" 1.1); $(verdict "$k" "$m" 1)"
        ;;
      single)
        label="one JPEG of $size"
        goal="at most 1.0 x ImageMagick"
        met="$(verdict "$k" "$m" 1)"
        ;;
    esac
    # shellcheck disable=SC2086
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d | %d | %d | %s |\n' "$label" "$goal" \
      "${spread[kelhost]}" "${spread[magick]}" "${spread[vips]}" "$(ratio "$k" "$m")" "$(ratio "$k" "$v")" \
      "$(megabytes "${bytes[kelhost]}")" "$(megabytes "${bytes[magick]}")" "$(megabytes "${bytes[vips]}")" \
      "$(ratio "${bytes[kelhost]}" "${bytes[vips]}")" \
      $(($(largest ${memory[kelhost]}) / 1024)) $(($(largest ${memory[magick]}) / 1024)) \
      $(($(largest ${memory[vips]}) / 1024)) "$met"
    unset median spread
  done
  exit 0
fi

cases=()
for size in $sizes; do
  for job in rotate rectangle jpeg; do
    cases+=("$job $size")
  done
done
cases+=("batch $batch_size")

echo "| job | size | kelhost s | ImageMagick s | libvips s | kelhost / ImageMagick | kelhost / libvips | MB written: kelhost | ImageMagick | libvips | peak MB: kelhost | ImageMagick | libvips |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for entry in "${cases[@]}"; do
  read -r job size <<<"$entry"
  label=$size
  [ "$job" = batch ] && label="$batch_files of $size, -j $jobs"
  time_case "$job" "$size"
  # shellcheck disable=SC2086
  {
    k=$(middle ${seconds[kelhost]}) m=$(middle ${seconds[magick]}) v=$(middle ${seconds[vips]})
    km=$(largest ${memory[kelhost]}) mm=$(largest ${memory[magick]}) vm=$(largest ${memory[vips]})
  }
  printf '| %s | %s | %.2f | %.2f | %.2f | %s | %s | %s | %s | %s | %d | %d | %d |\n' "$job" "$label" "$k" "$m" "$v" \
    "$(ratio "$k" "$m")" "$(ratio "$k" "$v")" "$(megabytes "${bytes[kelhost]}")" "$(megabytes "${bytes[magick]}")" \
    "$(megabytes "${bytes[vips]}")" $((km / 1024)) $((mm / 1024)) $((vm / 1024))
done
