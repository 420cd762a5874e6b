#!/usr/bin/env bash
# Builds the program and starts it. Arguments are passed to the program ("/Local", "/Server=...").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAYLOOM_TESTS=OFF
exec build/run/bin/Grayloom "$@"
