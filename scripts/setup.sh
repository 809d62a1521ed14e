#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, and what a preset or a check needs
# beside them: bash scripts/setup.sh [WHAT]. Safe to run again: it only calls apt-get when something is
# missing.
#   asan-ubsan, tsan, fuzz  clang, the sanitizer builds' compiler (and its libFuzzer, for scripts/fuzz.sh)
#   format, tidy      clang-format (scripts/check-format.sh), clang-tidy (scripts/tidy.sh)
#   web               the web build's compiler, the source packages of the libraries it compiles for the
#                     browser, and the browser its tests drive
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comfortaa fonts-noto-core fonts-noto-color-emoji fonts-wqy-microhei espeak-ng sox libsox-fmt-all
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file nginx
)
web=false
case "${1:-}" in
  asan-ubsan | tsan | fuzz) packages+=(clang libclang-rt-14-dev) ;;
  format) packages+=(clang-format) ;;
  tidy) packages+=(clang-tidy) ;;
  web)
    web=true
    packages+=(emscripten node-acorn chromium nodejs npm)
    ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A Node.js from outside Debian provides node and npm under other package names.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The web build compiles SDL2 and its companions from Debian's own source packages (apt-get source), so
# apt needs deb-src lines: a deb-src twin of each of the machine's Debian stanzas, from the same mirror.
if $web && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2$'; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  twin=/etc/apt/sources.list.d/bubblequiz-deb-src.sources
  echo "setup: enabling Debian source packages in $twin"
  awk -v codename="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
    /(^|\n)Types:[^\n]*deb/ && $0 ~ ("Suites:[^\n]*" codename) { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null | "${sudo_cmd[@]}" tee "$twin.new" >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n "s/^deb \(.* $codename[^ ]* .*\)/deb-src \1/p" /etc/apt/sources.list | "${sudo_cmd[@]}" tee "${twin%.sources}.list" >/dev/null
  fi
  "${sudo_cmd[@]}" mv "$twin.new" "$twin"
  "${sudo_cmd[@]}" apt-get update
fi
