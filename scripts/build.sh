#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ARENA_BUILD_DIR).
# ccache keeps rebuilds of a fresh clone fast: paths are hashed relative to
# the source tree so every clone shares one cache.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ARENA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="${ARENA_JOBS:-$(nproc)}"
# Warnings are errors unless ARENA_WERROR=OFF; extra arguments are CMake
# options (-DARENA_SANITIZE=address,undefined, ...). ARENA_TARGETS, when set,
# names the only targets to build (space-separated).
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ARENA_BUILD_TYPE:-RelWithDebInfo}" \
    -DARENA_WERROR="${ARENA_WERROR:-ON}" "$@"
elif [ "$(sed -n 's/^ARENA_WERROR:BOOL=//p' "$build/CMakeCache.txt")" != "${ARENA_WERROR:-ON}" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -DARENA_WERROR="${ARENA_WERROR:-ON}" "$@" >/dev/null
fi
targets=()
for t in ${ARENA_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
