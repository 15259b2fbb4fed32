#!/usr/bin/env bash
# Adds the printer queue "Quillon Sendwell" (queue name Quillon_Sendwell): whatever a program
# prints there opens as fax pages in the printing user's running Sendwell. Run as root after
# the build:   sudo ./scripts/add-printer-queue.sh [path of sendwell-cups-backend]
# CUPS_SERVER names another CUPS than this machine's; SENDWELL_CUPS_BACKEND_DIR its backend folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
backend="${1:-$here/../build/bin/sendwell-cups-backend}"
backend_dir="${SENDWELL_CUPS_BACKEND_DIR:-/usr/lib/cups/backend}"

# Mode 0700 and owned by root: CUPS then starts it as root, and it becomes the job's owner.
install -m 0700 -o root -g root "$backend" "$backend_dir/sendwell"
lpadmin -p Quillon_Sendwell -D "Quillon Sendwell" -E -v sendwell:/ -m raw
