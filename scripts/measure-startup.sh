#!/usr/bin/env bash
# How long the installed kelhost takes to start: installs it into a
# temporary prefix (with a Wine prefix of its own), stops that prefix's Wine
# server, then times `kelhost --version` once cold (the server starts) and
# then RUNS more times with the server kept up, printing each and the median
# of the later ones.
#   measure-startup.sh [RUNS]   (default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix/lib/kelpo/wineprefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

"$here/scripts/install.sh" "$work/prefix" >/dev/null
export WINEPREFIX=$work/prefix/lib/kelpo/wineprefix
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

seconds() {
  local start end
  start=$(date +%s.%N)
  "$work/prefix/bin/kelhost" --version >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }' 
}

echo "first run (Wine server started): $(seconds) s"
later=()
for _ in $(seq "$runs"); do later+=("$(seconds)"); done
echo "later runs: ${later[*]}"
printf '%s\n' "${later[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "median of the later runs: %.3f s\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
