#!/usr/bin/env bash
# Builds the project four times and runs the test suite on the builds:
#   build/werror: optimised (Release, as users build it) and every warning is an error, so that warnings the
#                 optimiser alone finds fail here too;
#   build/asan:   a debug build (assertions on) with AddressSanitizer and UndefinedBehaviorSanitizer, stopping at
#                 the first report;
#   build/tsan:   the threaded tests only (the instance registry under several threads), with ThreadSanitizer;
# the package is installed from build/werror into a temporary prefix and checked from there (scripts/check_install.sh);
# then builds the fuzz targets with clang and replays their corpora. ctest runs every test in a process of its own;
# the test programs of build/werror also run once each as one process, as a developer runs them, so that a test
# leaving state behind for the tests after it fails here too.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

# JOBS=N runs N jobs (the core count unless told). On a machine shared with other builds, ninja starts no further job
# while the load is above LOAD_LIMIT (JOBS unless told); LOAD_LIMIT=none lifts the limit.
jobs=${JOBS:-$(nproc)}
load_limit=${LOAD_LIMIT:-$jobs}
if [ "$load_limit" = none ]; then
  load_args=()
  echo "== $jobs jobs, no load limit"
else
  load_args=(-l "$load_limit")
  echo "== $jobs jobs, none started while the load is above $load_limit (LOAD_LIMIT=none lifts this)"
fi
build() { cmake --build "$1" -j "$jobs" "${@:2}" -- "${load_args[@]}"; }

configure_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  build "$dir"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

# Runs each test program of the build whole, from where ctest runs them; a failing one's output is shown. The
# programs are those the build file names, so a stale one left in bin/ by an older tree is not run.
run_whole_programs() {
  local dir=$1 failed=0 program name
  for name in $(sed -n 's|^build bin/\([A-Za-z0-9_]*_tests\):.*|\1|p' "$dir/build.ninja"); do
    program="$PWD/$dir/bin/$name"
    if ! (cd "$dir/tests" && "$program" --gtest_color=no) >"$dir/$name.whole.log" 2>&1; then
      echo "$name failed when run as one process:"
      cat "$dir/$name.whole.log"
      failed=1
    fi
  done
  return $failed
}

echo "== warnings-as-errors build (optimised)"
configure_and_test build/werror -DCMAKE_BUILD_TYPE=Release -DZELTO_WERROR=ON
echo "== each test program of build/werror as one process"
run_whole_programs build/werror
echo "== the package installed from build/werror into a temporary prefix, and the embedding example built on it"
./scripts/check_install.sh build/werror

echo "== sanitizer build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
configure_and_test build/asan -DCMAKE_BUILD_TYPE=Debug -DZELTO_WERROR=ON -DZELTO_SANITIZE=ON -DZELTO_BUILD_BENCH=OFF

echo "== threaded tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELTO_WERROR=ON -DZELTO_TSAN=ON -DZELTO_BUILD_BENCH=OFF >/dev/null
build build/tsan --target system_tests
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} build/tsan/bin/system_tests --gtest_filter='*Thread*'

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (clang, corpus replay)"
  CC=clang CXX=clang++ configure_and_test build/fuzz -DCMAKE_BUILD_TYPE=Debug -DZELTO_WERROR=ON -DZELTO_SANITIZE=ON -DZELTO_BUILD_FUZZ=ON \
    -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF
fi
echo "== all tests passed"
