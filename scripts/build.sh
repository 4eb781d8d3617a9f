#!/usr/bin/env bash
# Configures and builds VYRA in build/ (Ninja, ccache).
# Usage: scripts/build.sh [--target NAME]... [build-dir]   (no target: everything, tests included)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = "--target" ]; do
  targets+=(--target "$2")
  shift 2
done
dir=${1:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vyra-ccache}
# Paths inside the tree are hashed relative to it, so another checkout of the same sources (a CI
# clone, a second work tree) finds the objects this one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
if [ ! -f "$dir/build.ninja" ]; then
  # Line tables only (-g1): a crash's backtrace still names file and line, and every object and test
  # program is a good deal cheaper to compile and link than with full debug information.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
fi
cmake --build "$dir" -j "${VYRA_JOBS:-$(nproc)}" "${targets[@]}"
