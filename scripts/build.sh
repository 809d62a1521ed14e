#!/usr/bin/env bash
# Configures and builds one preset (debug, asan-ubsan, tsan, release or web): bash scripts/build.sh PRESET
# The web preset packs the release build's generated assets and links libraries built for the browser, so
# it builds those first (after bash scripts/setup.sh web).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
if [ "$preset" = web ]; then
  # Of the release build only what the page packs and what serves it: the generated assets and the server.
  cmake --preset release >/dev/null
  cmake --build --preset release --target assets bubblequiz-server
  bash scripts/web-deps.sh
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
