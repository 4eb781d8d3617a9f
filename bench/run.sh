#!/usr/bin/env bash
# Builds VYRA and runs the benchmarks (build/bench/bench_*) on SQLite and PostgreSQL. Each figure is
# one line on standard output: "<name> <engine> <value> <unit> ratio <x>" (a window's line names the
# time of its reads before the ratio); everything else goes to
# standard error. A benchmark that fails does not stop the others; the run then ends with status 1.
# The benchmark firm is generated at the first run and kept under bench/data/ (a SQLite file, and the
# PostgreSQL server's data in bench/data/pg).
# Usage: bench/run.sh [NAME]...   (NAME: mainwindow or bench_mainwindow; none: every benchmark)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

benches=()
for name in "$@"; do
  name=${name#bench_}
  [ -f "$root/bench/bench_$name.cpp" ] || {
    echo "No benchmark named $name; there are: $(cd "$root/bench" && ls bench_*.cpp | sed 's/^bench_//; s/\.cpp$//' | tr '\n' ' ')" >&2
    exit 2
  }
  benches+=("bench_$name")
done

"$root/scripts/deps.sh" --test >&2
if [ ${#benches[@]} -eq 0 ]; then
  "$root/scripts/build.sh" --target benchmarks >&2
  for b in "$root"/bench/bench_*.cpp; do
    b=$(basename "$b" .cpp)
    benches+=("$b")
  done
else
  targets=(--target generate)
  for b in "${benches[@]}"; do targets+=(--target "$b"); done
  "$root/scripts/build.sh" "${targets[@]}" >&2
fi

source "$root/scripts/pg.sh"
# The kept server runs with the durability a firm's server has (see pg.sh).
export VYRA_PG_KEEP="$root/bench/data/pg"
vyra_pg_start >&2
"$root/build/bench/generate" >&2
export QT_QPA_PLATFORM=offscreen

failed=()
for b in "${benches[@]}"; do
  echo "== $b" >&2
  if ! "$root/build/bench/$b"; then
    echo "== $b FAILED" >&2
    failed+=("$b")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
