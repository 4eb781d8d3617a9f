#!/usr/bin/env bash
# Configures and builds VYRA in build/ (Ninja, ccache). Usage: scripts/build.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vyra-ccache}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cmake --build "$dir" -j "$(nproc)"
