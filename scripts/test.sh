#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: bash scripts/test.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
bash scripts/setup.sh "$preset"
bash scripts/build.sh "$preset"
ctest --preset "$preset"
