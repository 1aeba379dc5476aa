#!/usr/bin/env bash
# Installs the Debian 12 packages the terminal, its tools and its tests need.
# Safe to run again: apt skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev libgl-dev
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev nlohmann-json3-dev libhowardhinnant-date-dev tzdata
  libxml2-dev libxml2-utils libxmlsec1-dev libssl-dev xmlsec1 openssl
  libzip-dev zlib1g-dev libqrencode-dev libcups2-dev libcairo2-dev libmariadb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-aiosmtpd python3-pyftpdlib python3-openssl mariadb-server python3-lxml python3-xmlsec python3-cryptography
  cups cups-client socat espeak-ng poppler-utils
  dpkg-dev desktop-file-utils
  fonts-dejavu-core
  xvfb xdotool
  clang-14 libclang-rt-14-dev clang-format-14
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
