#!/usr/bin/env bash
# Builds VYRA and runs every test: database tests on SQLite and on a throwaway PostgreSQL server,
# window tests on Qt's offscreen platform. Extra arguments go to ctest (for example -R core).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" --test
"$root/scripts/build.sh"

source "$root/scripts/pg.sh"
vyra_pg_start
export QT_QPA_PLATFORM=offscreen
export VYRA_TEST_OUTPUT="$root/build/test-output"
mkdir -p "$VYRA_TEST_OUTPUT"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
