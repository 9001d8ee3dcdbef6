#!/usr/bin/env bash
# One command to test: installs what is missing, builds, runs the whole suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ARENA_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "${ARENA_JOBS:-$(nproc)}" --timeout 600)

# The unit and harness tests again (not the ones over real processes and the
# window), built with AddressSanitizer and UndefinedBehaviorSanitizer
# (ARENA_SANITIZE_TESTS=0 skips this step).
if [ "${ARENA_SANITIZE_TESTS:-1}" != 0 ]; then
  asan="${ARENA_ASAN_BUILD_DIR:-$root/build-asan}"
  ARENA_BUILD_DIR="$asan" bash "$root/scripts/build.sh" -DARENA_SANITIZE=address,undefined -DARENA_BUILD_BENCH=OFF \
    -DARENA_SYSTEM_TESTS=OFF
  (cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "${ARENA_JOBS:-$(nproc)}" --timeout 900)
fi
