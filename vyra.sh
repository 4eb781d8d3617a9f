#!/usr/bin/env bash
# Builds the program (not the tests) and starts it on its embedded SQLite default.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target vyra
exec "$root/build/src/vyra" "$@"
