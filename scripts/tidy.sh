#!/usr/bin/env bash
# clang-tidy with the tree's .clang-tidy on the debug build's compile commands, over every source in src/,
# tools/, tests/, bench/, or over the files given (a header through the source of the same name):
# bash scripts/tidy.sh [FILE ...]. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tidy
cmake --preset debug >/dev/null

if [ $# -eq 0 ]; then
  pattern='/(src|tools|tests|bench)/.*\.cpp$'
else
  sources=()
  for f in "$@"; do
    case "$f" in
      src/*.cpp | tools/*.cpp | tests/*.cpp | bench/*.cpp) sources+=("$f") ;;
      src/*.h | tools/*.h | tests/*.h | bench/*.h) [ -f "${f%.h}.cpp" ] && sources+=("${f%.h}.cpp") ;;
    esac
  done
  [ ${#sources[@]} -gt 0 ] || exit 0
  pattern="/($(printf '%s|' "${sources[@]}" | sed 's/[.]/\\./g; s/|$//'))$"
fi
# The fuzz targets are built only by the fuzz preset, so the debug build has no commands for them.
run-clang-tidy -p build/debug -j "$(nproc)" -quiet "$pattern" >build/debug/tidy.log 2>&1 || {
  grep -E '(warning|error):' build/debug/tidy.log | sort -u
  echo "tidy: findings above (whole output in build/debug/tidy.log)"
  exit 1
}
echo "tidy: no findings"
