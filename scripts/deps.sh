#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VYRA need, when any is missing.
#   scripts/deps.sh          what building and running need
#   scripts/deps.sh --test   and what the tests need besides
#   scripts/deps.sh --run    only what a desk needs to run a program file built elsewhere (or
#                            brought by the live update), without building anything
set -euo pipefail
pkgs=(cmake ninja-build ccache g++ lld pkg-config
      qt6-base-dev qt6-base-dev-tools libgl-dev
      libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc
      libsqlite3-dev libpq-dev libssl-dev libsodium-dev qtkeychain-qt6-dev mdbtools-dev libxcb1-dev
      fonts-liberation qt6-translations-l10n)
if [ "${1:-}" = "--run" ]; then
  pkgs=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6 libqt6dbus6 libqt6sql6
        libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc qt6-qpa-plugins libqt6keychain1
        libsqlite3-0 libpq5 libssl3 libsodium23 libmdb3
        fonts-liberation qt6-translations-l10n)
fi
if [ "${1:-}" = "--test" ]; then
  pkgs+=(postgresql postgresql-contrib poppler-utils xvfb libxcb1-dev openssl binutils-mingw-w64-x86-64
            openbox xdotool x11-xkb-utils x11-utils gnome-keyring dbus)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
