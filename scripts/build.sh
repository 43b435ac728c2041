#!/usr/bin/env bash
# Configures and builds into build/<type> (type: Release or Debug).
# Usage: scripts/build.sh [Release|Debug] [extra cmake args...]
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

cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="$type" -DSARVINEL_WERROR="$werror" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
