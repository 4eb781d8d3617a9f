#!/usr/bin/env bash
# Builds VYRA and runs every test: database tests on SQLite and on a throwaway PostgreSQL server,
# window tests on Qt's offscreen platform. Extra arguments go to ctest (for example -R core).
# With --sanitize first: the same run on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/, every finding fatal. VYRA_JOBS caps the parallel compiles and test runs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$root/build
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=$root/build-sanitize
  if [ ! -f "$build/build.ninja" ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    # -O1 and line tables only: a third less to compile than -O2 with full debug information, the
    # tests run as fast, and a finding's stack still names file and line.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
  fi
  # Freed memory is filled, so that a library without the sanitizer (SQLite, Qt) that reads a
  # pointer out of a freed structure crashes at once instead of now and then.
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:max_free_fill_size=4096
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  # The parsers' random input gets more rounds where the sanitizers watch every byte.
  export VYRA_FUZZ_ROUNDS=4
fi
"$root/scripts/deps.sh" --test
"$root/scripts/build.sh" "$build"

source "$root/scripts/pg.sh"
vyra_pg_start
# The tests' throwaway files (database copies, ERP fixtures, settings) live in memory where the
# machine has a tmpfs: on disk, SQLite's sync of every commit took most of a database test's time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/vyra-test.XXXXXX)
  export TMPDIR
  trap 'vyra_pg_stop; rm -rf "$TMPDIR"' EXIT
fi
export QT_QPA_PLATFORM=offscreen
export VYRA_TEST_OUTPUT="$build/test-output"
mkdir -p "$VYRA_TEST_OUTPUT"
cd "$build"
ctest --output-on-failure -j "${VYRA_JOBS:-$(nproc)}" --timeout 600 "$@"
