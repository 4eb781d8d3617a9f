#!/usr/bin/env bash
# A throwaway PostgreSQL server for tests and benchmarks. Source this file, then call vyra_pg_start:
# it starts a server on a free port of 127.0.0.1 in a temp folder, exports VYRA_TEST_PG, and stops
# and removes the server when the calling shell exits. With VYRA_PG_KEEP naming a folder, the server's
# data lives there instead and is kept from one run to the next (the benchmarks' generated firm).
# Only the throwaway server trades durability for speed (no fsync, synchronous commit or full-page
# writes) and compiles no query: a test's fresh database has tables never analysed, whose guessed
# sizes send a join of a few empty tables to the JIT compiler, whose start took half a second in
# every session. The kept one runs as PostgreSQL ships, as a firm's server does, so that benchmarks
# show what a firm would see.

vyra_pg_stop() {
  if [ -n "${VYRA_PG_DIR:-}" ]; then
    local mode=immediate
    [ -n "${VYRA_PG_KEEP:-}" ] && mode=fast
    vyra_as_pg "$VYRA_PG_BIN/pg_ctl" -D "$VYRA_PG_DIR/data" -m $mode stop >/dev/null 2>&1 || true
    [ -n "${VYRA_PG_KEEP:-}" ] || rm -rf "$VYRA_PG_DIR"
    VYRA_PG_DIR=""
  fi
}

vyra_as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

vyra_pg_start() {
  VYRA_PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$VYRA_PG_BIN/initdb" ] || { echo "PostgreSQL server binaries not found"; return 1; }
  if [ -n "${VYRA_PG_KEEP:-}" ]; then
    VYRA_PG_DIR=$VYRA_PG_KEEP
    mkdir -p "$VYRA_PG_DIR"
  else
    VYRA_PG_DIR=$(mktemp -d /tmp/vyra-pg.XXXXXX)
  fi
  chmod 755 "$VYRA_PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$VYRA_PG_DIR"
  trap vyra_pg_stop EXIT

  if [ ! -f "$VYRA_PG_DIR/data/PG_VERSION" ]; then
    # VYRA_PG_LOCALE replaces the locale options: a test makes a server as a minimal installation
    # has it (--locale=C, whose databases are SQL_ASCII).
    # shellcheck disable=SC2086
    vyra_as_pg "$VYRA_PG_BIN/initdb" -D "$VYRA_PG_DIR/data" -A trust -U vyra \
      ${VYRA_PG_LOCALE:---encoding=UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=nb-NO} \
      >"$VYRA_PG_DIR/initdb.log" 2>&1 || { cat "$VYRA_PG_DIR/initdb.log"; return 1; }
  fi
  local opts="-c listen_addresses=127.0.0.1 -c max_connections=200"
  [ -n "${VYRA_PG_KEEP:-}" ] || opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c jit=off"
  # Other runs on this machine look for a port at the same moment: a port taken in between is
  # passed over and the next free one tried.
  local port="" p
  for p in $(seq $((55432 + RANDOM % 50)) 55532); do
    (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null && continue
    if vyra_as_pg "$VYRA_PG_BIN/pg_ctl" -D "$VYRA_PG_DIR/data" -l "$VYRA_PG_DIR/server.log" -w \
      -o "-p $p -k $VYRA_PG_DIR $opts" \
      start >/dev/null; then
      port=$p
      break
    fi
  done
  [ -n "$port" ] || { echo "No free port for PostgreSQL"; cat "$VYRA_PG_DIR/server.log"; return 1; }
  echo "PostgreSQL test server on 127.0.0.1:$port"
  export VYRA_TEST_PG="host=127.0.0.1;port=$port;user=vyra"
}
