#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) and puts its page in one
# folder that arena-server's server.webRoot can point at:
#   index.html, arena.js, arena.wasm, arena.data (the content, preloaded)
#   and a .gz sibling of each.
# Everything comes from Debian: emscripten, and the libraries built for the
# web from their Debian source packages (apt-get source). The built libraries
# are cached outside the build tree ($ARENA_WEB_CACHE, default
# ~/.cache/arena-web), one folder per package version, so a second build only
# compiles the game (and ccache keeps that quick too).
#
# Usage: scripts/build-web.sh [OUT_DIR]   (default: build-web/page)
# ARENA_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${ARENA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/arena-web}"
build="${ARENA_WEB_BUILD_DIR:-$root/build-web}"
out="${1:-$build/page}"
jobs="${ARENA_JOBS:-$(nproc)}"
log() { echo "build-web: $*" >&2; }

# --- What the build needs from Debian --------------------------------------
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=()
for p in emscripten dpkg-dev autoconf automake libtool pkg-config cmake ninja-build ccache \
  nlohmann-json3-dev libmsgpack-cxx-dev fonts-dejavu-core fonts-noto-core fonts-noto-cjk python3-fonttools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# apt-get source wants a deb-src entry for the suites the system uses.
src_list=/etc/apt/sources.list.d/arena-web-src.sources
have_src=0
if grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ || grep -qs "^deb-src" /etc/apt/sources.list; then have_src=1; fi
if [ $have_src -eq 0 ]; then
  log "adding a deb-src entry ($src_list)"
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  $SUDO tee "$src_list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
if [ ${#need[@]} -gt 0 ] || [ $have_src -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  [ ${#need[@]} -gt 0 ] && { log "installing ${need[*]}"; $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null; }
fi

# --- The libraries, from their Debian sources ------------------------------
mkdir -p "$cache/src" "$cache/lib"
# emscripten's JS tools load Debian's node modules (acorn), which a node not
# from Debian does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emver="$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\).*/\1/p')"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CFLAGS="-O2" CXXFLAGS="-O2"

version_of() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }
roots=()  # every library's install folder, for the game's find_package
pcpath=()

# fetch PKG: unpacks the source package into $cache/src (once per version)
# and prints its folder.
fetch() {
  local pkg="$1" ver="$2" dir="$cache/src/$1_$2"
  if [ ! -f "$dir/.unpacked" ]; then
    log "fetching the source of $pkg $ver"
    rm -rf "$dir" "$dir.tmp" && mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -qq --only-source "$pkg=$ver" >/dev/null)
    mv "$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# library PKG KEY RECIPE: builds PKG with RECIPE (a function given the
# source and install folders) into $cache/lib/PKG-KEY unless it is there
# already. KEY carries the package's version, emscripten's and those of the
# libraries it builds against. Each build runs in the background;
# `wait_libraries` waits for them (libraries built against others come after).
declare -A job_of=()
library() {
  local pkg="$1" key="$2" recipe="$3"
  local prefix="$cache/lib/$pkg-$key"
  roots+=("$prefix")
  (
    exec 9>"$prefix.lock"
    flock 9  # another build of the same library finishes first
    [ -f "$prefix/.built" ] && exit 0
    local src start=$SECONDS ver="${key%%@*}"
    src="$(fetch "$pkg" "$ver")"
    log "building $pkg $ver for the web"
    rm -rf "$prefix" "$src/.web-build"
    set +e
    (
      set -e
      "$recipe" "$src" "$prefix"
    ) >"$cache/lib/$pkg.log" 2>&1
    local rc=$?
    set -e
    if [ $rc -ne 0 ]; then
      log "$pkg failed; see $cache/lib/$pkg.log"
      tail -30 "$cache/lib/$pkg.log" >&2
      exit 1
    fi
    touch "$prefix/.built"
    log "$pkg built in $((SECONDS - start)) s"
  ) &
  job_of[$pkg]=$!
}
wait_libraries() {
  local failed=0
  for pkg in "${!job_of[@]}"; do wait "${job_of[$pkg]}" || failed=1; done
  job_of=()
  [ $failed -eq 0 ] || { log "a library failed to build"; exit 1; }
  pcpath=()
  for prefix in "${roots[@]}"; do
    [ -d "$prefix/lib/pkgconfig" ] && pcpath+=("$prefix/lib/pkgconfig")
  done
  # pkg-config sees the web libraries only, never the system's (emconfigure
  # takes EM_PKG_CONFIG_PATH; emcmake leaves pkg-config as it is).
  EM_PKG_CONFIG_PATH="$(IFS=:; echo "${pcpath[*]}")"
  export EM_PKG_CONFIG_PATH PKG_CONFIG_LIBDIR="$EM_PKG_CONFIG_PATH" PKG_CONFIG_PATH=""
  return 0
}

joined_roots() { local IFS=';'; echo "${roots[*]}"; }

cmake_lib() {  # SRC PREFIX [cmake options...]
  local src="$1" prefix="$2"
  shift 2
  emcmake cmake -S "$src" -B "$src/.web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$(joined_roots)" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$src/.web-build" -j "$jobs"
  cmake --install "$src/.web-build"
}

recipe_sdl2() {
  cmake_lib "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}
recipe_freetype() {
  cmake_lib "$1" "$2" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
recipe_harfbuzz() {
  cmake_lib "$1" "$2" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_HAVE_GOBJECT=OFF
}
recipe_sdl2_image() {
  # PNG through the bundled stb_image and SVG through the bundled nanosvg:
  # no libpng or zlib to build; saving PNG uses the bundled miniz.
  cmake_lib "$1" "$2" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  # Its package file asks for libpng even when stb_image reads PNG.
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$2/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
}
recipe_sdl2_ttf() {
  cmake_lib "$1" "$2" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
}
recipe_sdl2_mixer() {
  # The game's sounds are WAV: every decoder library is left out.
  cmake_lib "$1" "$2" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON
}
recipe_box2d() {
  cmake_lib "$1" "$2" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
recipe_autotools() {  # SRC PREFIX [configure options...]
  local src="$1" prefix="$2"
  shift 2
  cd "$src"
  [ -x configure ] || autoreconf -fi
  # A release's own config.sub may predate emscripten: automake's knows it
  # (as Debian's own builds refresh it).
  cp "$(automake --print-libdir)"/config.{sub,guess} .
  mkdir -p .web-build && cd .web-build
  emconfigure ../configure --prefix="$prefix" --host=wasm32-unknown-emscripten --disable-shared --enable-static "$@"
  emmake make -j "$jobs"
  emmake make install
}
recipe_libsodium() {
  recipe_autotools "$1" "$2" --disable-asm --disable-ssp --disable-pie --without-pthreads
}
recipe_fribidi() {
  recipe_autotools "$1" "$2"
}
recipe_headers() {  # the JSON and msgpack headers, as Debian installs them
  local prefix="$2"
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/include/msgpack.hpp /usr/include/msgpack "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

v_sdl2="$(version_of libsdl2)"
v_freetype="$(version_of freetype)"
v_harfbuzz="$(version_of harfbuzz)"
library libsdl2 "$v_sdl2@$emver" recipe_sdl2
library freetype "$v_freetype@$emver" recipe_freetype
library box2d "$(version_of box2d)@$emver" recipe_box2d
library libsodium "$(version_of libsodium)@$emver" recipe_libsodium
library fribidi "$(version_of fribidi)@$emver" recipe_fribidi
wait_libraries
library harfbuzz "$v_harfbuzz@$v_freetype@$emver" recipe_harfbuzz
library libsdl2-image "$(version_of libsdl2-image)@$v_sdl2@$emver" recipe_sdl2_image
library libsdl2-mixer "$(version_of libsdl2-mixer)@$v_sdl2@$emver" recipe_sdl2_mixer
wait_libraries
library libsdl2-ttf "$(version_of libsdl2-ttf)@$v_sdl2@$v_freetype@$v_harfbuzz@$emver" recipe_sdl2_ttf
headers_key="$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)+$(dpkg-query -W -f='${Version}' libmsgpack-cxx-dev)"
prefix="$cache/lib/headers-$headers_key"
if [ ! -f "$prefix/.built" ]; then recipe_headers "" "$prefix" && touch "$prefix/.built"; fi
roots+=("$prefix")
wait_libraries
log "libraries ready"

# --- The fonts of the game's font chain -------------------------------------
# DejaVu and Noto Arabic as they are; the CJK collection (about 20 MB) cut to
# the characters of the game's own texts, for each of its Japanese, Korean
# and Chinese faces, so the page stays light. Names or chat lines in other
# CJK characters show the fallback glyph.
fonts="$build/fonts"
cjk_key="$(dpkg-query -W -f='${Version}' fonts-noto-cjk)-$(cat "$root"/content/localization/*.txt | sha256sum | cut -c1-12)"
if [ ! -f "$fonts/.key" ] || [ "$(cat "$fonts/.key")" != "$cjk_key" ]; then
  log "preparing the page's fonts"
  rm -rf "$fonts" && mkdir -p "$fonts/truetype/dejavu" "$fonts/truetype/noto" "$fonts/opentype/noto"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/truetype/dejavu/"
  cp /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf "$fonts/truetype/noto/"
  /usr/bin/python3 - "$root/content/localization" "$fonts/opentype/noto/NotoSansCJK-Regular.ttc" <<'PY'
import pathlib, sys
from fontTools import subset
from fontTools.ttLib import TTCollection
texts = "".join(p.read_text(encoding="utf-8") for p in pathlib.Path(sys.argv[1]).glob("*.txt"))
wanted = {ord(c) for c in texts} | set(range(0x20, 0x7F)) | set(range(0x3000, 0x3040))
collection = TTCollection("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
options = subset.Options()
options.layout_features = ["*"]
options.name_IDs = ["*"]
collection.fonts = collection.fonts[:3]  # JP, KR, SC: the faces the game asks for (0-2)
for font in collection.fonts:
    s = subset.Subsetter(options)
    s.populate(unicodes=wanted)
    s.subset(font)
collection.save(sys.argv[2])
PY
  echo "$cjk_key" >"$fonts/.key"
fi

# --- The game ---------------------------------------------------------------
game="$build/game"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if [ ! -f "$game/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARENA_WEB=ON \
    -DARENA_WERROR="${ARENA_WERROR:-ON}" -DCMAKE_FIND_ROOT_PATH="$(joined_roots)" -DARENA_WEB_FONTS="$fonts" >/dev/null
fi
cmake --build "$game" -j "$jobs" --target arena

rm -rf "$out" && mkdir -p "$out"
cp "$game/apps/arena/index.html" "$game/apps/arena/arena.js" "$game/apps/arena/arena.wasm" \
  "$game/apps/arena/arena.data" "$out/"
for f in "$out"/*; do gzip -9 -k -n "$f"; done
log "page in $out ($(du -sh --apparent-size "$out" | cut -f1); compressed: $(cat "$out"/*.gz | wc -c) bytes)"
