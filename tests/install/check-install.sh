#!/usr/bin/env bash
# Installs kelhost into a temporary prefix with scripts/install.sh and uses
# it as a user would: by name from the PATH, with plug-ins named by their
# bare names, found beside kelhost and through KELPO_PLUGIN_PATH; a folder
# of plug-ins listed; each format converted to each; a chain of two
# filters; batches over a pattern and over folders; hints; --interactive
# with no one to see its windows.
#   check-install.sh TEST_PLUGIN.dll FAULTY_PLUGIN.dll
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
test_plugin=$(realpath "$1")
faulty_plugin=$(realpath "$2")
work=$(mktemp -d)
# The Wine prefix of a second install, whose server the capture checks stop
# and start; ended here with whatever is left of it.
cold_prefix=$work/cold-wineprefix
trap 'WINEPREFIX=$cold_prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The build's own Wine prefix, so that no second one is made; its server
# ends with the runs, as in the other tests. A server kept up for the whole
# script made it no faster (11-12.5 s either way): Wine's own services keep
# it up between runs that follow one another.
export WINEPREFIX=$here/build/wineprefix KELHOST_SERVER_SECONDS=0
"$here/scripts/install.sh" "$work/prefix" >/dev/null
export PATH=$work/prefix/bin:$PATH
[ "$(command -v kelhost)" = "$work/prefix/bin/kelhost" ] || fail "kelhost is not the installed launcher"

kelhost --version | grep -q '^kelhost ' || fail "kelhost --version"
kelhost list kelexample | grep -q 'EXMPL_RAINT_RED' || fail "the example was not found beside kelhost by its bare name"
kelhost list kelprobe.dll | grep -q 'PROBE_CONTEXT' || fail "the probe was not installed beside kelhost"

mkdir "$work/plugins"
cp "$test_plugin" "$work/plugins/myplugin.dll"
KELPO_PLUGIN_PATH=$work/nothing-here:$work/plugins kelhost list myplugin | grep -q 'TEST_FILTER' ||
  fail "a plug-in in the second folder of KELPO_PLUGIN_PATH was not found"

cp "$here/samples/sample24.bmp" "$work/photo.bmp"
(cd "$work" && kelhost run kelexample EXMPL_ROT_90_DEG photo.bmp -o turned.png) || fail "kelhost run by name"
[ -s "$work/turned.png" ] || fail "no output written"

status=0
message=$(kelhost list no-such-plugin 2>&1) || status=$?
[ $status -eq 2 ] || fail "a plug-in found nowhere gave status $status"
[[ $message == *"cannot find plug-in 'no-such-plugin' in the current folder"* ]] || fail "message: $message"

cd "$work"
# A line-by-line match of what a command printed against glob patterns.
expect_lines() { # WHAT TEXT PATTERN...
  local what=$1 text=$2 i=0
  shift 2
  mapfile -t lines <<<"$text"
  [ ${#lines[@]} -eq $# ] || fail "$what: ${#lines[@]} lines, not $#: $text"
  for pattern in "$@"; do
    # shellcheck disable=SC2053 # the pattern is meant as one
    [[ ${lines[i]} == $pattern ]] || fail "$what: line $((i + 1)) is '${lines[i]}', not '$pattern'"
    i=$((i + 1))
  done
}

# A folder of plug-ins: each DLL listed in name order, the faulty one and
# the one that is no DLL at all on one line each; the status still 0.
mkdir folder
cp "$test_plugin" folder/good.dll
cp "$faulty_plugin" folder/faulty.dll
echo "not a DLL" > folder/notes.dll
listing=$(kelhost list folder) || fail "list FOLDER gave status $?"
expect_lines "list FOLDER" "$listing" \
  faulty.dll "not listed: *is not a KELPO filter plug-in: *" "" \
  good.dll "KELPO test plug-in" $'0\tTEST_FILTER\t*' "" \
  notes.dll "not listed: cannot load *: it is not a Windows DLL at all"

# Each format to each: every output decodes, and between lossless formats
# the picture comes back byte for byte, but for the resolution: a GIF gives
# none, which the system's TIFF codec writes as 96 dpi. The GIF comes from
# ImageMagick as its package installs it (scripts/setup.sh).
mkdir src
cp "$here/samples/sample8.bmp" src/bmp.bmp
/usr/bin/convert "$here/samples/sample8.png" src/gif.gif
for to in png jpg tif; do
  kelhost convert src/bmp.bmp -o "src/$to.$to" || fail "convert bmp to $to"
done
for to in bmp png jpg tif; do
  kelhost convert src/* -O "to-$to" --format $to 2>/dev/null || fail "convert to $to gave status $?"
done
for to in png jpg tif; do
  kelhost convert "to-$to"/* -O "back-$to" --format bmp 2>/dev/null || fail "the ${to}s written do not all decode"
done
for from in bmp png jpg tif gif; do
  for to in png jpg tif; do
    [[ $from == jpg || $to == jpg ]] && continue
    cmp -s -n 38 "to-bmp/$from.bmp" "back-$to/$from.bmp" && cmp -s -i 46 "to-bmp/$from.bmp" "back-$to/$from.bmp" ||
      fail "$from to $to changed the picture"
  done
done

# A chain is the filters run one after the other. The selection, off
# centre, makes their order show.
cp src/bmp.bmp in.bmp
select=(--select "10,20,30,10")
kelhost run kelexample EXMPL_RAINT_COLOR+EXMPL_ROT_90_DEG in.bmp -o chain.bmp --param 0=60 "${select[@]}" >/dev/null ||
  fail "the chain gave status $?"
kelhost run kelexample EXMPL_RAINT_COLOR in.bmp -o painted.bmp --param 0=60 "${select[@]}" >/dev/null
kelhost run kelexample EXMPL_ROT_90_DEG painted.bmp -o turned.bmp "${select[@]}" >/dev/null
cmp -s chain.bmp turned.bmp || fail "the chain's output is not the two filters' in turn"

# Batches keep the folders' layout and each file's format; --json is a
# line of JSON per file, each done, then the summary.
mkdir -p tree/sub/deeper
cp src/png.png tree/a.png
cp src/bmp.bmp tree/sub/b.bmp
cp src/png.png tree/sub/d.png
cp src/tif.tif tree/sub/deeper/c.tif
cp src/jpg.jpg tree/sub/deeper/e.jpg
declare -A magic=([bmp]='42 4d' [png]='89 50' [tif]='49 49' [jpg]='ff d8')
check_batch() { # NAME OUTDIR "EXPECTED FILES" ARGUMENTS...
  local name=$1 out=$2 expected=$3
  shift 3
  kelhost run kelexample EXMPL_ROT_90_DEG "$@" -O "$out" --json >"$out.json" || fail "$name: status $?"
  python3 -c '
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
assert all(line["statusName"] == "done" and line["output"] for line in lines[:-1]), lines
assert lines[-1]["summary"]["done"] == len(lines) - 1, lines[-1]' "$out.json" ||
    fail "$name: --json: $(cat "$out.json")"
  [ "$(cd "$out" && find . -type f | sort | tr '\n' ' ')" = "$expected" ] ||
    fail "$name: wrote $(cd "$out" && find . -type f | sort | tr '\n' ' ')"
  for file in $expected; do
    [ "$(head -c 2 "$out/$file" | od -An -tx1 | xargs)" = "${magic[${file##*.}]}" ] ||
      fail "$name: $file is not in its input's format"
  done
}
check_batch "-r" out-r "./a.png ./sub/b.bmp ./sub/d.png ./sub/deeper/c.tif ./sub/deeper/e.jpg " -r tree
check_batch "a pattern" out-g "./a.png ./sub/d.png " 'tree/**/*.png'

dry=$(kelhost run kelexample EXMPL_ROT_90_DEG -r tree -O out-dry --dry-run) || fail "--dry-run gave status $?"
[ ! -e out-dry ] || fail "--dry-run wrote into out-dry"
[ "$(grep -c ' -> out-dry' <<<"$dry")" -eq 5 ] || fail "--dry-run: $dry"

# Three shards of ten files run each file exactly once.
mkdir shards
for i in {0..9}; do cp src/bmp.bmp "shards/f$i.bmp"; done
for k in 1 2 3; do
  kelhost run kelexample EXMPL_ROT_90_DEG 'shards/*.bmp' -O out-shards --shard $k/3 --json >>shards.json ||
    fail "--shard $k/3 gave status $?"
done
ran=$(python3 -c '
import json, sys
entries = [json.loads(line) for line in open(sys.argv[1])]
print("\n".join(sorted(entry["input"] for entry in entries if "input" in entry)))' shards.json)
[ "$ran" = "$(printf 'shards/f%s.bmp\n' {0..9})" ] || fail "the three shards ran: $ran"
[ "$(find out-shards -type f | wc -l)" -eq 10 ] || fail "the three shards wrote $(find out-shards -type f)"

# Near misses get the nearest right word. NAME|HINT|ARGUMENTS
hint_cases=(
  "an option|did you mean --select?|run kelexample EXMPL_ROT_90_DEG in.bmp -o out.bmp --selct 1,1,2,2"
  "a verb|did you mean list?|lsit kelexample"
)
for hint_case in "${hint_cases[@]}"; do
  IFS='|' read -r name hint arguments <<<"$hint_case"
  status=0
  # shellcheck disable=SC2086 # the arguments are words
  message=$(kelhost $arguments 2>&1) || status=$?
  [[ $status -eq 2 && $message == *"$hint"* ]] || fail "$name typo: status $status, $message"
done

# --interactive where no one sees the windows (the null graphics driver):
# refused at once in one line, rather than waiting for ever.
for arguments in "about kelexample --interactive" "run kelexample EXMPL_CREATE_CNTRL in.bmp -o out.bmp --dialog --interactive"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are words
  message=$(timeout 20 kelhost $arguments 2>&1) || status=$?
  [ $status -eq 2 ] || fail "$arguments: status $status (124: it waited)"
  expect_lines "$arguments" "$message" "kelhost: --interactive needs someone to see its windows, but this Wine prefix uses the null graphics driver*; run where there is a display, or without --interactive"
done

# A picture piped through standard input and output, in binary, comes out
# as the very file that a run on files writes.
(cd "$work" && cat photo.bmp | kelhost convert - --format png -o - > piped.png) ||
  fail "kelhost convert - --format png -o - through pipes"
(cd "$work" && kelhost convert photo.bmp -o direct.png) || fail "kelhost convert photo.bmp -o direct.png"
cmp -s "$work/piped.png" "$work/direct.png" || fail "the picture piped through is not the file written directly"

# A script that captures kelhost's output gets it as soon as kelhost ends,
# also on the first run after the prefix's Wine server stopped, when Wine
# starts its service processes, which outlive the run. This needs a prefix
# whose server nothing else keeps up, so a second install with its own, and
# the server kept for its usual time afterwards, as a user has it. Each
# form runs under a limit far above its few seconds: a stream handed to the
# services is held for as long as the server lives, ten minutes.
WINEPREFIX=$cold_prefix "$here/scripts/install.sh" "$work/cold" >/dev/null
# Each case: its name, then a command run by bash with the launcher as $1
# and the file it leaves what it captured in as $2.
export CAPTURE_IN_PYTHON='import subprocess, sys
done = subprocess.run([sys.argv[1], "--version"], capture_output=True)
open(sys.argv[2], "wb").write(done.stdout + done.stderr)'
# shellcheck disable=SC2016 # expanded by the bash that runs each case
capture_cases=(
  'a pipe to tee|"$1" --version 2>&1 | tee "$2" >/dev/null'
  'a command substitution|out=$("$1" --version 2>&1); printf "%s\n" "$out" >"$2"'
  'Python subprocess.run with capture_output|python3 -c "$CAPTURE_IN_PYTHON" "$1" "$2"'
)
for capture_case in "${capture_cases[@]}"; do
  name=${capture_case%%|*}
  WINEPREFIX=$cold_prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$cold_prefix wineserver -w
  rm -f "$work/captured"
  status=0
  env -u KELHOST_SERVER_SECONDS timeout 60 bash -c "${capture_case#*|}" _ "$work/cold/bin/kelhost" "$work/captured" \
    </dev/null >/dev/null 2>&1 || status=$?
  [ $status -ne 124 ] || fail "$name on a stopped server had not returned after 60 s"
  [ $status -eq 0 ] || fail "$name gave status $status"
  grep -q '^kelhost ' "$work/captured" || fail "$name captured: $(cat "$work/captured" 2>/dev/null)"
done

echo "install: all checks passed"
