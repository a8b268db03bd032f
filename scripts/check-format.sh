#!/usr/bin/env bash
# Checks that the tracked C++ files of src, tests and bench are formatted as .clang-format
# says; prints each place that is not and fails. The include fixtures of tests/check are
# written oddly on purpose and left out. Usage: scripts/check-format.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh installs it)." >&2; exit 1; }
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    ':!:tests/check/fixtures' \
  | xargs -0 -r clang-format --dry-run --Werror
