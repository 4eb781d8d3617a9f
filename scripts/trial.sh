#!/usr/bin/env bash
# Tries VYRA on this machine with the sample ERP database the tests build, without touching the
# system's own settings: a trial folder holds the ERP database, an installation-wide settings file
# that points at it, and the home VYRA starts in (its stored connections, its program database).
#
# Usage: scripts/trial.sh [trial-folder]             installs what is missing, builds, prepares the
#                                                    folder (default build/trial) and starts VYRA in it
#        scripts/trial.sh --prepare trial-folder     only prepares the folder (the tests do this)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VYRA_BUILD_DIR:-$root/build}
prepare=0
if [ "${1:-}" = "--prepare" ]; then
  prepare=1
  shift
fi
trial=${1:-$root/build/trial}
if [ $prepare = 0 ]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" --target vyra --target vyra-erp-fixture "$build"
fi
mkdir -p "$trial"
trial=$(cd "$trial" && pwd)
mkdir -p "$trial/home/.config" "$trial/xdg/VYRA"
[ -f "$trial/erp.db" ] || "$build/tests/app/vyra-erp-fixture" "$trial/erp.db"
# The installation-wide settings VYRA reads (section and keys in lower case): the ERP database is
# the sample file.
cat >"$trial/xdg/VYRA/VYRA.ini" <<INI
[erp]
engine=sqlite
file=$trial/erp.db
INI
# The environment VYRA runs in: a home of its own, and the trial's installation settings in place
# of /etc/xdg.
cat >"$trial/trial.env" <<ENV
export HOME='$trial/home'
export XDG_CONFIG_HOME='$trial/home/.config'
export XDG_DATA_HOME='$trial/home/.local/share'
export XDG_CACHE_HOME='$trial/home/.cache'
export XDG_CONFIG_DIRS='$trial/xdg'
ENV
[ $prepare = 1 ] && exit 0
# shellcheck source=/dev/null
source "$trial/trial.env"
echo "VYRA trial in $trial: the ERP database is $trial/erp.db (employees AB, AK, BH)."
exec "$build/src/vyra"
