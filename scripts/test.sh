#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs the whole test suite
# under Wine. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
ctest --preset mingw "$@"
