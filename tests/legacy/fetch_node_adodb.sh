#!/usr/bin/env bash
# Fetches the npm package node-adodb@5.0.3, which ships a small Jet 4 file (examples/node-adodb.mdb),
# into the given folder. Nothing of it is kept in the repository.
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
if [ ! -f package/examples/node-adodb.mdb ]; then
  tgz=$(npm pack --silent node-adodb@5.0.3)
  tar xzf "$tgz" package/examples/node-adodb.mdb
fi
test -f package/examples/node-adodb.mdb
