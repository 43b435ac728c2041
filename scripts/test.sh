#!/usr/bin/env bash
# Installs what is missing, checks that the src/ folders include each other
# without a cycle and that no view touches files, builds and runs every test headless, including a tiny
# smoke run of each benchmark.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
python3 "$root/scripts/check-folder-cycles.py"
python3 "$root/scripts/check-views-touch-no-files.py" "$root/src"
"$root/scripts/build.sh" Debug
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${SARVINEL_BUILD_DIR:-$root/build/Debug}" --output-on-failure --parallel "$(nproc)" "$@"
