#!/usr/bin/env bash
# Installs the Debian packages of the whole stack. Idempotent: does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-translations-l10n
  libqt6sql6 libqt6printsupport6 libqt6svg6
  libgl-dev libxkbcommon-dev
  libpq-dev postgresql postgresql-contrib
  libcurl4-openssl-dev libssl-dev libzip-dev libxlsxwriter-dev libfreexl-dev
  libgtest-dev libgmock-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2 poppler-utils
  python3-aiosmtpd
  freetds-dev
  python3-pyftpdlib
  openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: instale como root: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
