#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it beside the local content, media and market server.
# Extra arguments go to the game (for example --headless --seconds 12).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
bin=build/release/bin
"$bin/bubblequiz-server" --port 8765 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
"$bin/bubblequiz" "$@"
