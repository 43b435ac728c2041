#!/usr/bin/env bash
# Configures and builds into build/<type> (type: Release or Debug).
# Usage: scripts/build.sh [Release|Debug] [extra cmake args...]
# SARVINEL_BUILD_TARGET names one target to build instead of all of them;
# SARVINEL_BUILD_JOBS caps the parallel compiler runs (default: one per core).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"
shift || true
build_dir="${SARVINEL_BUILD_DIR:-$root/build/$type}"

# Share compiler-cache hits between checkouts in different folders.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true

werror=OFF
if [ "${CI:-}" = "true" ]; then
  werror=ON
fi

target_args=()
if [ -n "${SARVINEL_BUILD_TARGET:-}" ]; then
  target_args=(--target "$SARVINEL_BUILD_TARGET")
fi

cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="$type" -DSARVINEL_WERROR="$werror" "$@" >/dev/null
cmake --build "$build_dir" --parallel "${SARVINEL_BUILD_JOBS:-$(nproc)}" "${target_args[@]}"
