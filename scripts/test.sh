#!/usr/bin/env bash
# Sets up the machine, builds and runs every test, as many at a time as there are processors, and says how
# long it all took: bash scripts/test.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
started=$SECONDS
trap 'echo "test: $preset: set-up, build and tests took $((SECONDS - started)) s"' EXIT
bash scripts/setup.sh "$preset"
bash scripts/build.sh "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
