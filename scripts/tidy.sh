#!/usr/bin/env bash
# clang-tidy with the tree's .clang-tidy on the debug build's compile commands. Fails on any finding.
#   bash scripts/tidy.sh              every source in src/, tools/, tests/, bench/
#   bash scripts/tidy.sh FILE ...     the files given (a header through the source of the same name)
#   bash scripts/tidy.sh --since REV  the files changed since commit REV; everything when REV is not in the
#                                     history or .clang-tidy itself changed since
# A whole run takes about 100 processor-minutes, too long for CI on a small machine: CI tidies what changed
# since .ci/tidy-base, the last commit on which a whole run found nothing (after a whole run that passes,
# write that commit there).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tidy
cmake --preset debug >/dev/null

files=("$@")
if [ "${1:-}" = --since ]; then
  base=${2:?usage: scripts/tidy.sh --since REV}
  if git cat-file -e "$base^{commit}" 2>/dev/null && git diff --quiet "$base" HEAD -- .clang-tidy; then
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" HEAD)
    echo "tidy: the ${#files[@]} files changed since ${base:0:12}"
    [ ${#files[@]} -gt 0 ] || { echo "tidy: no findings"; exit 0; }
  else
    echo "tidy: ${base:0:12} is not a commit of this history, or .clang-tidy changed since: every source"
    files=()
  fi
fi

if [ ${#files[@]} -eq 0 ]; then
  pattern='/(src|tools|tests|bench)/.*\.cpp$'
else
  sources=()
  for f in "${files[@]}"; do
    case "$f" in
      src/*.cpp | tools/*.cpp | tests/*.cpp | bench/*.cpp) sources+=("$f") ;;
      src/*.h | tools/*.h | tests/*.h | bench/*.h) [ -f "${f%.h}.cpp" ] && sources+=("${f%.h}.cpp") ;;
    esac
  done
  [ ${#sources[@]} -gt 0 ] || { echo "tidy: no C++ sources among them"; exit 0; }
  pattern="/($(printf '%s|' "${sources[@]}" | sed 's/[.]/\\./g; s/|$//'))$"
fi
# The fuzz targets are built only by the asan-ubsan preset, so the debug build has no commands for them.
run-clang-tidy -p build/debug -j "$(nproc)" -quiet "$pattern" >build/debug/tidy.log 2>&1 || {
  grep -E '(warning|error):' build/debug/tidy.log | sort -u
  echo "tidy: findings above (whole output in build/debug/tidy.log)"
  exit 1
}
echo "tidy: no findings"
