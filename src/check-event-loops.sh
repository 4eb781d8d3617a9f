#!/usr/bin/env bash
# The program lets events run in one place, core's wait, which holds the user's input and the
# window manager's closes while the caller works. Anywhere else a processEvents or an event loop of
# its own would run a close, a click or a key in the middle of the caller's work. A modal box's own
# exec() (QDialog, QMessageBox, QMenu) is no such loop and is not looked for.
# Usage: check-event-loops.sh SOURCE_DIR: prints every finding as file:line and fails when there is
# one.
set -euo pipefail
source_dir=$1
home=core/Wait.cpp
failures=0
# Comments are skipped: what follows "//", and a block comment's line that starts with "*".
while IFS=: read -r file line text; do
  relative=${file#"$source_dir"/}
  [ "$relative" = "$home" ] && continue
  echo "$relative:$line: lets events run outside core's wait: $text"
  failures=1
done < <(find "$source_dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
           | xargs -0 -r awk '{ code = $0; sub(/\/\/.*$/, "", code); sub(/^[[:space:]]*\*.*$/, "", code) }
               code ~ /(^|[^[:alnum:]_])(processEvents|sendPostedEvents|QEventLoop)([^[:alnum:]_]|$)/ {
                 sub(/^[[:space:]]+/, ""); print FILENAME ":" FNR ":" $0 }')
exit $failures
