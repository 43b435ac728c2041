#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the application.
# Arguments are passed through, for example: scripts/run.sh --vault ~/MyVault
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Release
exec "$root/build/Release/sarvinel" "$@"
