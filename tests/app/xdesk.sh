#!/usr/bin/env bash
# Runs a command on an X display of its own, as a desk shows windows: Xvfb with a screen of the size
# given, and openbox, which frames, places and focuses them. Usage: xdesk.sh WIDTHxHEIGHT COMMAND...
# Exits 77 (CTest's skip) with the reason where Xvfb or openbox is missing.
set -euo pipefail
size=$1
shift
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh --test installs it)"
    exit 77
  fi
done
fifo=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$fifo"
  return 0
}
trap cleanup EXIT
mkfifo "$fifo/display"
# Xvfb names the display it found free.
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$fifo/display" 2>"$fifo/xvfb.log" &
xvfb=$!
read -r -t 30 number <"$fifo/display" || { echo "Xvfb did not start"; cat "$fifo/xvfb.log"; exit 1; }
export DISPLAY=:$number
export QT_QPA_PLATFORM=xcb
# openbox runs its start-up command once it manages the display.
mkfifo "$fifo/ready"
openbox --sm-disable --startup "sh -c 'echo >$fifo/ready'" >"$fifo/wm.log" 2>&1 &
wm=$!
read -r -t 30 _ <"$fifo/ready" || { echo "openbox did not start"; cat "$fifo/wm.log"; exit 1; }
set +e
"$@"
exit $?
