#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demo need. Idempotent;
# runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # tool bar pictures: the icon theme, and the plugins that draw our own SVG ones
  adwaita-icon-theme libqt6svg6
  # outside layers
  libtiff-dev libjpeg62-turbo-dev libpng-dev libspandsp-dev
  libturbojpeg0-dev libgraphicsmagick++1-dev
  libsodium-dev
  # e-mail broadcasts: MIME parsing
  libgmime-3.0-dev
  fonts-dejavu-core
  # the fax printer: office documents and PDF into fax pages
  ghostscript libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  libtiff-tools shapelib python3-dbfread libsqlite3-dev sqlite3 graphicsmagick
  poppler-utils
  dovecot-pop3d
  tesseract-ocr tesseract-ocr-eng
  # running the program without a desktop
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
