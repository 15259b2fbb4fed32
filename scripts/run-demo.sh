#!/usr/bin/env bash
# Sets up, builds and starts Sendwell in a demo data folder of its own (never the user's
# real one), on the built-in simulated fax lines.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_TESTS=OFF -DSENDWELL_BENCH=OFF
cmake --build "$build" --target sendwell

demo=$(pwd)/$build/demo-home
mkdir -p "$demo/data" "$demo/config" "$demo/etc-xdg"
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_CONFIG_DIRS="$demo/etc-xdg"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Sendwell is a desktop program. Run it under a virtual display with:" >&2
  echo "  xvfb-run -a $0" >&2
  exit 1
fi
exec "$build/bin/sendwell" "$@"
