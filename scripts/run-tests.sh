#!/usr/bin/env bash
# Sets up, builds and runs every test. Exits non-zero on any failure, or when no test ran.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build=${BUILD_DIR:-build-tests}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_WERROR=ON
cmake --build "$build"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
(cd "$build" && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log"
status=${PIPESTATUS[0]}
set -e
summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || true)
total=$(sed -nE 's/.* out of ([0-9]+).*/\1/p' <<<"$summary")
if [ "$status" -ne 0 ] || [ -z "$total" ] || [ "$total" -eq 0 ]; then
  echo "Tests failed or none ran: ${summary:-no ctest summary}" >&2
  exit 1
fi
echo "All $total tests passed."

# The thread-heavy test programs once more under AddressSanitizer and UBSan.
asan_targets=(test_platform test_faxline test_faxline_stress test_ports broadcast_dispatch_test test_listdb)
asan=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSENDWELL_WERROR=ON -DSENDWELL_ASAN=ON -DSENDWELL_BENCH=OFF
cmake --build "$asan" --target "${asan_targets[@]}"
labels=$(IFS='|'; echo "^(${asan_targets[*]})\$")
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)" -L "$labels")
echo "Sanitizer pass clean: ${asan_targets[*]}"
