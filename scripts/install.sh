#!/usr/bin/env bash
# Installs kelhost and the plug-ins the build makes (kelexample.dll,
# kelprobe.dll) under PREFIX (default ~/.local): the programs in
# PREFIX/lib/kelpo/, and PREFIX/bin/kelhost, a launcher that runs
# kelhost.exe under Wine, so that with PREFIX/bin on the PATH
#
#     kelhost run kelexample EXMPL_ROT_90_DEG photo.jpg -o turned.jpg
#
# works like any other command. Builds first when needed.
#
#   install.sh [PREFIX]
#
# The launcher uses a Wine prefix of its own, PREFIX/lib/kelpo/wineprefix
# (or $WINEPREFIX at install time), set up here once with the null graphics
# driver, and keeps the Wine server running for 10 minutes after the last
# run (KELHOST_SERVER_SECONDS sets another time; 0 ends it with the run),
# so that later runs skip its start-up.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$HOME/.local}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
lib=$prefix/lib/kelpo
wine_prefix=${WINEPREFIX:-$lib/wineprefix}

step() { echo "install: $*"; }

cd "$here"
step "the tools the build needs (scripts/setup.sh installs what is missing)"
./scripts/setup.sh
step "configuring the build in build/mingw"
cmake --preset mingw >/dev/null
# Only what is installed: the tests and their faulty plug-ins are the
# test suite's to build.
step "building kelhost, kelexample.dll and kelprobe.dll"
cmake --build --preset mingw --target kelhost kelexample kelprobe >/dev/null
step "copying them into $lib"
cmake --install build/mingw --prefix "$prefix" >/dev/null
# The prefix the launcher runs in, prepared the way the project's own is,
# and the script that makes it, for the launcher to make it again where it
# is missing.
step "preparing the Wine prefix $wine_prefix"
WINEPREFIX=$wine_prefix ./scripts/setup.sh
install -m 755 scripts/make-wineprefix "$lib/make-wineprefix"

mkdir -p "$prefix/bin"
launcher=$prefix/bin/kelhost
step "writing the launcher $launcher"
cat > "$launcher" <<LAUNCHER
#!/usr/bin/env bash
# kelhost, installed by scripts/install.sh: runs kelhost.exe under Wine.
export WINEPREFIX=$(printf '%q' "$wine_prefix")
export WINEARCH=win32
export WINEDEBUG=\${WINEDEBUG:--all}
# A prefix removed since the install is made again as the install made it;
# tasks that start together make it once (see the script).
[ -f "\$WINEPREFIX/.kelpo-ready" ] || $(printf '%q' "$lib/make-wineprefix") >&2 || exit 2
# In a Slurm job, the tasks on a node share one Wine server, which stays in
# the job of the task that started it; a scheduler that ends each job's
# processes with it would end the server under the other tasks' runs. So
# there the server ends with its last run, and each task waits for it.
if [ -n "\${SLURM_JOB_ID:-}" ]; then
  : "\${KELHOST_SERVER_SECONDS:=0}"
  wait_for_server=1
fi
# A Wine server that outlives this run, so the next one starts at once;
# when one is already up for this prefix this returns straight away (status 2).
# The first program under a fresh server starts Wine's service processes
# (services.exe and the services it runs), which keep that program's
# standard streams for as long as the server lives: with the caller's, they
# would hold a pipe the caller reads (\$(kelhost ...), | tee) open long
# after kelhost.exe ended. So a fresh server's services are started here,
# on /dev/null, before kelhost.exe runs with the caller's streams.
if wineserver -p\${KELHOST_SERVER_SECONDS:-600} </dev/null >/dev/null 2>&1; then
  wine $(printf '%q' "$lib/kelhost.exe") --version </dev/null >/dev/null 2>&1 || true
fi
# A plug-in path list in Unix form (a:b) becomes the Windows form (a;b).
if [ -n "\${KELPO_PLUGIN_PATH:-}" ] && [[ \$KELPO_PLUGIN_PATH != *\\;* ]]; then
  export KELPO_PLUGIN_PATH=\${KELPO_PLUGIN_PATH//:/;}
fi
[ -n "\${wait_for_server:-}" ] || exec wine $(printf '%q' "$lib/kelhost.exe") "\$@"
status=0
wine $(printf '%q' "$lib/kelhost.exe") "\$@" || status=\$?
wineserver -w
exit \$status
LAUNCHER
chmod +x "$launcher"
echo "installed kelhost and its plug-ins in $lib, and the launcher $launcher"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "add $prefix/bin to your PATH to run 'kelhost' by name" ;;
esac
