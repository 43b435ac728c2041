#!/usr/bin/env bash
# Installs what is missing, builds the application alone in Release (no
# tests, no benchmarks) and starts it. Arguments are passed through, for
# example: scripts/run.sh --vault ~/MyVault
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
SARVINEL_BUILD_TARGET=sarvinel "$root/scripts/build.sh" Release
exec "$root/build/Release/sarvinel" "$@"
