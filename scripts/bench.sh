#!/usr/bin/env bash
# Builds kelbench and the plug-in, then runs kelbench pinned to one processor
# (KELPO_BENCH_CPU, default 0), so that the filter and the reference it is
# compared with run on the same core. Arguments go to kelbench, for example
#   scripts/bench.sh --sizes 2048 --repeat 3
#   scripts/bench.sh --json > bench.json
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target kelbench kelexample >/dev/null
cpu="${KELPO_BENCH_CPU:-0}"
echo "kelbench pinned to processor $cpu of $(nproc): $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')" >&2
# The large sizes take minutes under Wine; the usual limit of a run is lifted.
KELPO_RUN_TIMEOUT="${KELPO_RUN_TIMEOUT:-3600}" exec taskset -c "$cpu" ./scripts/wine-run build/mingw/bin/kelbench.exe "$@"
