#!/usr/bin/env bash
# Builds VYRA and runs every benchmark (build/bench/bench_*) on SQLite and, on a throwaway server,
# PostgreSQL. Each figure is one line on standard output: "<name> <engine> <value> <unit> ratio <x>".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --test >&2
"$root/scripts/build.sh" >&2

source "$root/scripts/pg.sh"
vyra_pg_start >&2
export QT_QPA_PLATFORM=offscreen
for b in "$root"/build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  "$b"
done
