#!/usr/bin/env bash
# Builds the fuzz targets (they are part of the sanitizer preset "asan-ubsan", whose tree is compiled for
# coverage) and runs each for SECONDS over its seed corpus and dictionary, side by side:
# bash scripts/fuzz.sh SECONDS. Fails when any target finds a crash, a sanitizer report, a hang or a leak;
# the input that did it is left in build/asan-ubsan/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
bash scripts/setup.sh fuzz
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan --target fuzzers

tree=build/asan-ubsan
out=$tree/fuzz
mkdir -p "$out/artifacts" "$out/logs"
declare -A runs
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  # New finds go to a working corpus in the build folder; the committed seeds are only read.
  mkdir -p "$out/corpus/$target"
  cat fuzz/dict/"$target".dict >"$out/$target.dict"
  [ "$target" = settings ] || cat fuzz/dict/json.dict >>"$out/$target.dict"
  "$tree/bin/fuzz_$target" "$out/corpus/$target" "$seeds" -dict="$out/$target.dict" \
    -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" >"$out/logs/$target.log" 2>&1 &
  runs[$target]=$!
done

failed=0
for target in $(printf '%s\n' "${!runs[@]}" | sort); do
  if wait "${runs[$target]}"; then
    echo "fuzz: $target: $(grep -o 'number_of_executed_units: [0-9]*' "$out/logs/$target.log" | cut -d' ' -f2) runs, no crash"
  else
    failed=1
    echo "fuzz: $target FOUND A FAULT ($out/logs/$target.log):"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$out/logs/$target.log" | head -20
  fi
done
exit $failed
