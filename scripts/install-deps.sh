#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Qarvelion needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation
  libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libxlsxwriter-dev libfreexl-dev libminizip-dev libexpat1-dev libpugixml-dev zlib1g-dev
  clang clang-format libclang-rt-14-dev
  fp-utils libchm-bin libxml2-utils desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev
  lintian appstream man-db bash-completion
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
