#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (only what is missing) and configures and builds one tree.
# Usage: scripts/setup.sh <build dir> <cmake options...>
#        scripts/setup.sh --packages-only      (installs, and configures nothing)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ ccache qt6-base-dev qt6-serialport-dev libgl-dev dbus libgtest-dev libgmock-dev libbenchmark-dev
          fonts-dejavu-core xvfb xauth xdotool imagemagick pkg-config libsm-dev libice-dev libxcb1-dev libxcb-xinput-dev clang-14 libclang-rt-14-dev llvm-14)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = --packages-only ]; then
    exit 0
fi

build_dir=$1
shift
cmake -S . -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir"
