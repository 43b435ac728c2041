#!/usr/bin/env bash
# Installs what is missing; checks that the src/ folders include only their
# own rank and those below, that no view touches files or makes what does,
# and that threads and pools are made in src/platform/ only (each check
# first shows that it catches planted offences); builds and runs every test
# headless, including a tiny smoke run of each benchmark. Arguments are
# passed to ctest (for example -L e2e).
#
# SARVINEL_SANITIZE=address,undefined (any -fsanitize= list) builds every
# test with clang and those sanitizers into build/Sanitize instead, and runs
# them there: a sanitizer report fails the test that caused it. CI leaves it
# unset.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
python3 "$root/scripts/check-folder-cycles.py" --self-test
python3 "$root/scripts/check-folder-cycles.py"
python3 "$root/scripts/check-views-touch-no-files.py" --self-test
python3 "$root/scripts/check-views-touch-no-files.py" "$root/src"
python3 "$root/scripts/check-threads-in-platform.py" --self-test
python3 "$root/scripts/check-threads-in-platform.py" "$root/src"

if [ -n "${SARVINEL_SANITIZE:-}" ]; then
  export SARVINEL_BUILD_DIR="${SARVINEL_BUILD_DIR:-$root/build/Sanitize}"
  # -O1 keeps the run bearable; every finding stops the process with an error.
  # Warnings stay warnings here: this run looks for faults at run time.
  flags="-O1 -g -fno-omit-frame-pointer -fsanitize=$SARVINEL_SANITIZE -fno-sanitize-recover=all"
  "$root/scripts/build.sh" Debug -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$SARVINEL_SANITIZE" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=$SARVINEL_SANITIZE" -DSARVINEL_WERROR=OFF
  # Qt and the font libraries keep caches alive until exit: leak reports
  # would be about them, not about us.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  # The sanitized program is several times slower: the end-to-end cases
  # wait longer for each state (they still send every key once).
  export SARVINEL_E2E_TIMEOUT_SCALE="${SARVINEL_E2E_TIMEOUT_SCALE:-3}"
else
  "$root/scripts/build.sh" Debug
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${SARVINEL_BUILD_DIR:-$root/build/Debug}" --output-on-failure --parallel "$(nproc)" "$@"
