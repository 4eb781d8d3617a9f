#!/usr/bin/env bash
# Builds VYRA and starts it on its embedded SQLite default.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "$root/build/src/vyra" "$@"
