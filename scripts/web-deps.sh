#!/usr/bin/env bash
# Builds the libraries the web build links, for the browser, from Debian's own source packages: SDL2,
# SDL2_image, SDL2_ttf (with FreeType and HarfBuzz), SDL2_mixer, Box2D, zlib and libpng. Debian's emscripten
# has no SDL2 ports and cannot download any. Sources, builds and the installed libraries are kept outside the
# clone, in a cache folder named after the Debian versions they come from, so that a fresh clone on the same
# machine only checks that each library was built with today's settings; build/web-deps links to it:
# bash scripts/web-deps.sh (after bash scripts/setup.sh web).
set -euo pipefail
cd "$(dirname "$0")/.."
versions=$(dpkg-query -W -f='${Package}=${Version}\n' emscripten libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev \
  libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev libbox2d-dev zlib1g-dev libpng-dev 2>/dev/null || true)
key=$(echo "$versions" | sha256sum | cut -c1-16)
root=${BUBBLEQUIZ_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/bubblequiz}/web-deps/$key
prefix=$root/prefix
mkdir -p "$root/src" "$root/build" "$prefix" build
[ -L build/web-deps ] || rm -rf build/web-deps
ln -sfn "$root" build/web-deps
# Emscripten's JavaScript optimiser needs Debian's acorn module, which a Node.js from outside Debian
# does not search for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Optimised and without debug information whatever the game's build is: these are not ours to debug.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# The unpacked source package's folder: apt-get source unpacks it and applies Debian's patches.
source_of() {
  local package=$1
  local found
  found=$(find "$root/src" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  if [ -z "$found" ]; then
    echo "web-deps: fetching the source package $package" >&2
    # A security update's source can be missing from the mirror while the release's is there: then each
    # version apt knows of is tried in turn.
    (cd "$root/src" && apt-get source -q "$package" >&2) ||
      for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }'); do
        (cd "$root/src" && apt-get source -q "$package=$version" >&2) && break
      done
    found=$(find "$root/src" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  fi
  [ -n "$found" ] || { echo "web-deps: no source of $package" >&2; exit 1; }
  echo "$found"
}

# Configures, builds and installs one library, unless its stamp says it was done with the same settings.
build() {
  local name=$1 source=$2
  shift 2
  local stamp=$prefix/.built-$name settings
  settings="$source ${common[*]} $*"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$settings" ]; then return; fi
  echo "web-deps: building $name"
  emcmake cmake -S "$source" -B "$root/build/$name" "${common[@]}" "$@" >"$root/build/$name.log" 2>&1 ||
    { tail -n 30 "$root/build/$name.log"; exit 1; }
  cmake --build "$root/build/$name" -j "$jobs" >>"$root/build/$name.log" 2>&1 ||
    { tail -n 30 "$root/build/$name.log"; exit 1; }
  cmake --install "$root/build/$name" >>"$root/build/$name.log" 2>&1 || { tail -n 30 "$root/build/$name.log"; exit 1; }
  echo "$settings" >"$stamp"
}

sdl=$(source_of libsdl2)
image=$(source_of libsdl2-image)
ttf=$(source_of libsdl2-ttf)
mixer=$(source_of libsdl2-mixer)
freetype=$(source_of freetype)
harfbuzz=$(source_of harfbuzz)
box2d=$(source_of box2d)
zlib=$(source_of zlib)
png=$(source_of libpng1.6)

build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# stb_image reads PNG and JPEG, miniz writes PNG: both ship inside SDL2_image's source.
build sdl2-image "$image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# zlib, for the stored settings' CRC-32 and for FreeType, which would otherwise build its own copy with
# the same symbols. Its CMake file names Windows resources that Debian's source leaves out, so zlib's own
# configure builds it (in its source folder).
if [ "$(cat "$prefix/.built-zlib" 2>/dev/null)" != "$zlib --static" ]; then
  echo "web-deps: building zlib"
  (cd "$zlib" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" install) \
    >"$root/build/zlib.log" 2>&1 || { tail -n 30 "$root/build/zlib.log"; exit 1; }
  echo "$zlib --static" >"$prefix/.built-zlib"
fi
# libpng, for the colour emoji font's pictures, which FreeType reads through it.
build png "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF
# FreeType with the zlib and libpng above and without the other compressed formats the game's fonts do not
# need; HarfBuzz with FreeType's helpers, which SDL2_ttf shapes text through.
build freetype "$freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
build harfbuzz "$harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
build sdl2-ttf "$ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
# Only what the game plays: Ogg Vorbis (stb_vorbis, inside SDL2_mixer's source) and WAVE.
build sdl2-mixer "$mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF
build box2d "$box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
