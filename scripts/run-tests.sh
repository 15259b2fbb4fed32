#!/usr/bin/env bash
# Sets up, builds and runs every test: once as built for use, once more under AddressSanitizer
# and UBSan, and the thread-heavy programs under ThreadSanitizer. Exits non-zero on any failure,
# any sanitizer report, or when no test ran.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)} # builds and test runs in parallel

# Runs ctest in a build folder (extra arguments go to ctest) and checks that tests ran and passed.
run_ctest() {
  local build=$1
  shift
  local log status summary total
  log=$(mktemp)
  set +e
  (cd "$build" && ctest --output-on-failure -j"$jobs" "$@" 2>&1) | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || true)
  rm -f "$log"
  total=$(sed -nE 's/.* out of ([0-9]+).*/\1/p' <<<"$summary")
  if [ "$status" -ne 0 ] || [ -z "$total" ] || [ "$total" -eq 0 ]; then
    echo "Tests failed or none ran in $build: ${summary:-no ctest summary}" >&2
    exit 1
  fi
  echo "All $total tests passed in $build."
}

build=${BUILD_DIR:-build-tests}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_WERROR=ON
cmake --build "$build" --parallel "$jobs"
run_ctest "$build"

# Every test program under AddressSanitizer and UBSan; any report fails its test.
asan=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_WERROR=ON -DSENDWELL_ASAN=ON \
  -DSENDWELL_BENCH=OFF
cmake --build "$asan" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$asan"

# The engine's thread-heavy programs (broadcast, fax line, ports, list database) under
# ThreadSanitizer. Qt is not instrumented: what it does inside itself (its image thread pool)
# is left out, races on our own data are not.
tsan_targets=(broadcast_saved_test broadcast_dispatch_test broadcast_crash_test broadcast_prep_test
  test_faxline test_faxline_stress test_faxline_modem test_faxline_modem_port test_ports test_listdb)
tsan=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_WERROR=ON -DSENDWELL_TSAN=ON \
  -DSENDWELL_BENCH=OFF -DSENDWELL_GUI=OFF
cmake --build "$tsan" --parallel "$jobs" --target "${tsan_targets[@]}"
labels=$(IFS='|'; echo "^(${tsan_targets[*]})\$")
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1 run_ctest "$tsan" -L "$labels"
echo "Sanitizer passes clean."
