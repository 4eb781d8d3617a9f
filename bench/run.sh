#!/usr/bin/env bash
# Builds VYRA and runs every benchmark (build/bench/bench_*) on SQLite and PostgreSQL. Each figure is
# one line on standard output: "<name> <engine> <value> <unit> ratio <x>". The benchmark firm is
# generated at the first run and kept under bench/data/ (a SQLite file, and the PostgreSQL server's
# data in bench/data/pg).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --test >&2
"$root/scripts/build.sh" >&2

source "$root/scripts/pg.sh"
export VYRA_PG_KEEP="$root/bench/data/pg"
vyra_pg_start >&2
"$root/build/bench/generate" >&2
export QT_QPA_PLATFORM=offscreen
for b in "$root"/build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  "$b"
done
