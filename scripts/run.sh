#!/usr/bin/env bash
# Builds the program and starts it on the sample library, with a settings folder of its
# own inside the build tree (the user's own settings are never touched).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
"$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF
cmake --build "$build"
config="$build/run-config"
mkdir -p "$config/Corvane"
# The medium folder of the build stands for the CD.
if [ ! -f "$config/Corvane/Corvane.conf" ]; then
  printf '[Options]\nCDRom%%20Drive=%s\n' "$build/medium" > "$config/Corvane/Corvane.conf"
fi
export XDG_CONFIG_HOME="$config"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$build/program/corvane" "$@"
fi
exec "$build/program/corvane" "$@"
