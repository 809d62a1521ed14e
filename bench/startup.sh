#!/usr/bin/env bash
# Start-up, memory and idle figures of a release build, over several runs, headless and in a window under
# one Xvfb (as ../shared/tools/peer-startup.sh, which compares with another program, runs it):
#   - process start to the first drawn frame (bench_startup), headless and windowed, with the resident
#     memory at that moment;
#   - resident memory of the game in its window 8 s after start;
#   - CPU time of an idle minute on the level screen in the window;
#   - the whole road (bench_road): peak resident memory, the longest frame after the first and that first
#     frame, in software at 600 x 960 and in the window.
# usage: bash bench/startup.sh [RUNS]     (after bash scripts/build.sh release; needs xvfb)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=build/release/bin
for program in "$bin/bubblequiz" "$bin/bench_startup" "$bin/bench_road"; do
  [ -x "$program" ] || { echo "no $program: run bash scripts/build.sh release first"; exit 1; }
done
command -v Xvfb >/dev/null || { echo "no Xvfb (bash scripts/setup.sh installs it)"; exit 1; }

display=:$((RANDOM % 400 + 500))
Xvfb "$display" -screen 0 800x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export SDL_AUDIODRIVER=dummy

# Prints "median (min-max)" of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3g (%.3g-%.3g)\n", m, v[1], v[NR] }'
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_of() { awk '/VmRSS/ { print $2 / 1024 }' "/proc/$1/status"; }

for run in $(seq "$runs"); do
  "$bin/bench_startup" "$(date +%s%N)" >>"$work/headless"
  DISPLAY=$display "$bin/bench_startup" "$(date +%s%N)" --window >>"$work/window"
  data=$(mktemp -d -p "$work")
  DISPLAY=$display "$bin/bubblequiz" --network off --data-dir "$data" >/dev/null 2>&1 &
  game=$!
  sleep 8
  rss_of $game >>"$work/rss8"
  kill $game; wait $game 2>/dev/null || true
done

echo "first drawn frame, headless (s):     $(field first_frame_s <"$work/headless" | summary)"
echo "first drawn frame, window (s):       $(field first_frame_s <"$work/window" | summary)"
echo "memory at the first frame, headless (MB): $(field rss_MB <"$work/headless" | summary)"
echo "memory at the first frame, window (MB):   $(field rss_MB <"$work/window" | summary)"
echo "memory 8 s after start, window (MB): $(summary <"$work/rss8")"

# The level screen, left alone for a minute once it has settled.
data=$(mktemp -d -p "$work")
DISPLAY=$display "$bin/bubblequiz" --network off --data-dir "$data" --scene 2 >/dev/null 2>&1 &
game=$!
sleep 5
before=$(ticks_of $game)
sleep 60
after=$(ticks_of $game)
kill $game; wait $game 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "CPU of an idle minute, level screen, window: %.2f s (%.1f%% of a core)\n", t / hz, 100 * t / hz / 60 }'

road() { # benchmark name, then environment
  local name=$1; shift
  env "$@" "$bin/bench_road" --benchmark_filter="$name" 2>/dev/null | grep "^$name" |
    tr ' ' '\n' | grep -E "^(peak_rss_MB|longest_frame_ms|first_frame_ms)" | tr '\n' ' '
  echo
}
for run in $(seq "$runs"); do road wholeRoadDrawnInSoftware >>"$work/road-software"; done
for run in $(seq "$runs"); do road wholeRoadInAWindow DISPLAY="$display" >>"$work/road-window"; done
for kind in software window; do
  echo "road, $kind: peak memory (MB) $(field peak_rss_MB <"$work/road-$kind" | summary)," \
    "longest frame (ms) $(field longest_frame_ms <"$work/road-$kind" | summary)," \
    "first frame (ms) $(field first_frame_ms <"$work/road-$kind" | summary)"
  for scene in 0 1 2 3 4; do
    echo "  screen $scene: longest frame (ms) $(field "longest_frame_ms_scene$scene" <"$work/road-$kind" | summary)"
  done
done
