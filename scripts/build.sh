#!/usr/bin/env bash
# Configures and builds one preset (debug, clang, asan-ubsan, tsan, release, or fuzz for the fuzz targets): bash scripts/build.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
