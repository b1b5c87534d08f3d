#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmor need.
# Only missing packages are installed, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  p7zip-full
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  gettext libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev liblzma-dev nettle-dev libcurl4-openssl-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  xvfb xauth xdg-utils desktop-file-utils shared-mime-info file fonts-nanum
  bc time ccache
  dbus-daemon  # a session bus of the tests' own, for the desktop notifications
  libnautilus-extension-dev
  desktop-file-utils librsvg2-bin dpkg-dev shared-mime-info file libxml2-utils man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
