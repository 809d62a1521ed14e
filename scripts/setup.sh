#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, and what a preset or a check needs
# beside them ("clang", "fuzz", "format", "tidy"): bash scripts/setup.sh [WHAT]. Safe to run again: it only
# calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comfortaa fonts-noto-color-emoji espeak-ng sox libsox-fmt-all
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file
)
# The clang build and the fuzz targets (scripts/fuzz.sh) need clang, the fuzz targets its libFuzzer too;
# scripts/check-format.sh needs clang-format, scripts/tidy.sh clang-tidy.
case "${1:-}" in
  clang | fuzz) packages+=(clang libclang-rt-14-dev) ;;
  format) packages+=(clang-format) ;;
  tidy) packages+=(clang-tidy) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
