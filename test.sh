#!/usr/bin/env bash
# Builds VYRA and runs every test: database tests on SQLite and on a throwaway PostgreSQL server,
# window tests on Qt's offscreen platform. Extra arguments go to ctest (for example -R core).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh" --test
"$root/scripts/build.sh"

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found"; exit 1; }
pgdir=$(mktemp -d /tmp/vyra-pg.XXXXXX)
chmod 755 "$pgdir"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres: "$pgdir"
stop_pg() {
  as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_pg EXIT

port=""
for p in $(seq 55432 55532); do
  if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "No free port for PostgreSQL"; exit 1; }
as_pg "$pgbin/initdb" -D "$pgdir/data" -A trust -U vyra --encoding=UTF8 --locale=C.UTF-8 \
  --locale-provider=icu --icu-locale=nb-NO >"$pgdir/initdb.log" 2>&1 || { cat "$pgdir/initdb.log"; exit 1; }
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  start >/dev/null || { cat "$pgdir/server.log"; exit 1; }
echo "PostgreSQL test server on 127.0.0.1:$port"

export VYRA_TEST_PG="host=127.0.0.1;port=$port;user=vyra"
export QT_QPA_PLATFORM=offscreen
export VYRA_TEST_OUTPUT="$root/build/test-output"
mkdir -p "$VYRA_TEST_OUTPUT"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
