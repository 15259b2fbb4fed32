#!/usr/bin/env bash
# Sets up, builds Sendwell and Titlor, and starts Sendwell in a demo data folder of its own
# (never the user's real one), on the built-in simulated fax lines: COM1-COM4 are simulated
# modems that open by themselves at start-up, and every fax they "send" lands as a TIFF file
# in the outbox.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENDWELL_TESTS=OFF -DSENDWELL_BENCH=OFF
cmake --build "$build" --target sendwell titlor sendwell_program_files starter_database make_demo_lists

case "$build" in /*) demo=$build/demo-home ;; *) demo=$(pwd)/$build/demo-home ;; esac
mkdir -p "$demo/data" "$demo/config" "$demo/etc-xdg/Sendwell"
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_CONFIG_DIRS="$demo/etc-xdg"

# The demo's all-users settings, copied into the demo user's Sendwell.ini on its first start.
seed="$demo/etc-xdg/Sendwell/Sendwell.ini"
if [ ! -f "$seed" ]; then
  cat >"$seed" <<INI
[Simulator]
Lines=4
DialSeconds=3
SecondsPerPage=2
Busy=\$0000
NoAnswer=\$9999
Outbox=$demo/outbox
[Fax]
Maximum Number Of COM Ports=8
Number Of Auto Ports=4
[Auto Ports]
PORTNAME0=COM1
PORTNAME1=COM2
PORTNAME2=COM3
PORTNAME3=COM4
[Port Scheduling]
WholeWeekdays=1
WholeWeekends=1
[Troubleshoot]
Type=2
INI
fi

# Demo lists on the first run: a fax list of a few hundred contacts, some busy, some not
# answering, and a remove list holding some of them.
if [ ! -d "$demo/data/Sendwell/Database" ]; then
  "$build/tools/make_demo_lists" "$demo/data/Sendwell/Database"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Sendwell is a desktop program. Run it under a virtual display with:" >&2
  echo "  xvfb-run -a $0" >&2
  exit 1
fi
echo "Demo data: $demo (received faxes in $demo/outbox)"
exec "$build/bin/sendwell" "$@"
