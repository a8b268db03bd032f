#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (as root, or through sudo) and configures a
# build folder. Usage: scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev libqt6multimediawidgets6
  gstreamer1.0-plugins-good gstreamer1.0-tools libsqlite3-dev zlib1g-dev libsodium-dev fonts-liberation fonts-liberation2
  fonts-wine xdg-utils poppler-utils zip unzip sqlite3 xvfb xauth clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing needs root: run as root or install sudo." >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
