#!/usr/bin/env bash
# Fails, naming each file, when C++ in src/, tools/, tests/, bench/ or fuzz/ is not as .clang-format has it,
# or a layout not as tools/layout_format.py writes it: bash scripts/check-format.sh [FILE ...]
# Without files it looks at every one. To mend: clang-format -i FILE; python3 tools/layout_format.py FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh format

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*' 'tools/*' 'tests/*' 'bench/*' 'fuzz/*' 'assets/layouts/*')
fi
sources=() layouts=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  case "$f" in
    assets/layouts/*.json) layouts+=("$f") ;;
    src/* | tools/* | tests/* | bench/* | fuzz/*)
      case "$f" in *.cpp | *.h) sources+=("$f") ;; esac ;;
  esac
done

failed=0
if [ ${#sources[@]} -gt 0 ]; then
  clang-format --dry-run -Werror "${sources[@]}" || failed=1
fi
if [ ${#layouts[@]} -gt 0 ]; then
  python3 tools/layout_format.py --check "${layouts[@]}" || failed=1
fi
exit $failed
