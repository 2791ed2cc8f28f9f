#!/usr/bin/env bash
# Installs kelhost into a temporary prefix with scripts/install.sh and uses
# it as a user would: by name from the PATH, with plug-ins named by their
# bare names, found beside kelhost and through KELPO_PLUGIN_PATH.
#   check-install.sh TEST_PLUGIN.dll
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
test_plugin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The build's own Wine prefix, so that no second one is made; its server
# ends with each run, as in the other tests.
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
# A picture piped through standard input and output, in binary, comes out
# as the very file that a run on files writes.
(cd "$work" && cat photo.bmp | kelhost convert - --format png -o - > piped.png) ||
  fail "kelhost convert - --format png -o - through pipes"
(cd "$work" && kelhost convert photo.bmp -o direct.png) || fail "kelhost convert photo.bmp -o direct.png"
cmp -s "$work/piped.png" "$work/direct.png" || fail "the picture piped through is not the file written directly"

echo "install: all checks passed"
