#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one
# is missing. Uses sudo when not run as root. SARVINEL_SANITIZE (see
# scripts/test.sh) adds clang with its sanitizer runtimes and symbolizer.
set -euo pipefail

packages=(
  cmake ninja-build g++ lld pkg-config ccache python3
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  qt6-image-formats-plugins
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libicu-dev libzip-dev libbenchmark-dev
  python3 xvfb xdotool x11-apps xclip
  libreoffice-writer-nogui
  qt6ct
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
)
if [ -n "${SARVINEL_SANITIZE:-}" ]; then
  packages+=(clang libclang-rt-dev llvm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing the missing Debian packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  echo "(through sudo, which may ask for your password)"
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# When another package manager holds the lock (an automatic update, say),
# wait for it for up to five minutes instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=300)
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -q
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
