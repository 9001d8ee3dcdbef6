#!/usr/bin/env bash
# One command to test: installs what is missing, checks the format, builds,
# runs the whole suite, then the unit and harness tests under AddressSanitizer
# and UndefinedBehaviorSanitizer and the threaded ones under ThreadSanitizer.
# ARENA_JOBS sets the parallelism (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ARENA_BUILD_DIR:-$root/build}"
jobs="${ARENA_JOBS:-$(nproc)}"
export ARENA_JOBS="$jobs"

# Each step says how long it took, so a slow CI run shows where it went.
step_start=$SECONDS
step() {
  echo "test.sh: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

bash "$root/scripts/install-deps.sh"
step "installing dependencies"
# A misformatted tree fails first, with the files and the command that fixes them.
bash "$root/tools/format.sh" --check
step "the format check"

# The test build keeps line tables only (-g1), like the sanitizer builds
# below: enough for a failing test's stack trace, and full debug info costs a
# third of the compile time. ARENA_FULL_DEBUG_INFO=1 keeps full debug info.
main_options=()
if [ "${ARENA_FULL_DEBUG_INFO:-0}" != 1 ]; then
  main_options=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
bash "$root/scripts/build.sh" "${main_options[@]}"
step "the build"

# The game for the browser builds in the background at the lowest priority
# while the tests below run (they leave much of the machine idle, waiting on
# real-time matches); the browser tests run on its page at the end
# (ARENA_WEB_TESTS=0 skips both). Its libraries are cached outside the clone.
web_page="$root/build-web/page"
web_log="$build/build-web.log"
web_pid=""
if [ "${ARENA_WEB_TESTS:-1}" != 0 ]; then
  nice -n 19 bash "$root/scripts/build-web.sh" "$web_page" >"$web_log" 2>&1 &
  web_pid=$!
fi
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
step "the test suite"

# The sanitizer builds keep line tables only (-g1): enough for their reports'
# stack traces, and much quicker to compile than full debug info. The
# AddressSanitizer build is not optimised (-O0): on 2 cores it builds in 503 s
# against 1081 s at -O2 and its tests take 78 s against 52 s; the
# ThreadSanitizer one compiles at -O1.
asan_flags="-O0 -g1 -DNDEBUG"
tsan_flags="-O1 -g1 -DNDEBUG"

# The unit and harness tests again (not the ones over real processes and the
# window), built with AddressSanitizer and UndefinedBehaviorSanitizer
# (ARENA_SANITIZE_TESTS=0 skips this step and the next).
if [ "${ARENA_SANITIZE_TESTS:-1}" != 0 ]; then
  asan="${ARENA_ASAN_BUILD_DIR:-$root/build-asan}"
  ARENA_BUILD_DIR="$asan" bash "$root/scripts/build.sh" -DARENA_SANITIZE=address,undefined -DARENA_BUILD_BENCH=OFF \
    -DARENA_SYSTEM_TESTS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$asan_flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$asan_flags"
  step "the AddressSanitizer build"
  (cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" --timeout 900)
  step "the AddressSanitizer tests"

  # The tests with threads under ThreadSanitizer: the service on a thread
  # beside its clients and over ENet in one process (net_tests), whole
  # matches with a lossy link's thread (integration_tests) and the game with
  # its embedded service (label arena). Only those targets are built.
  tsan="${ARENA_TSAN_BUILD_DIR:-$root/build-tsan}"
  ARENA_BUILD_DIR="$tsan" ARENA_TARGETS="net_tests integration_tests arena arena-server" \
    bash "$root/scripts/build.sh" -DARENA_SANITIZE=thread -DARENA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$tsan_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$tsan_flags"
  step "the ThreadSanitizer build"
  (cd "$tsan" && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --output-on-failure -j "$jobs" --timeout 900 -L '^(net_tests|integration_tests|arena)$')
  step "the ThreadSanitizer tests"
fi

if [ -n "$web_pid" ]; then
  if ! wait "$web_pid"; then
    tail -n 40 "$web_log" >&2
    echo "test.sh: the web build failed (its log: $web_log)" >&2
    exit 1
  fi
  step "waiting for the web build"
  bash "$root/scripts/build.sh" -DARENA_WEB_PAGE="$web_page" >/dev/null
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 -L '^browser$')
  step "the browser tests"
fi
