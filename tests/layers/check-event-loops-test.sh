#!/usr/bin/env bash
# The build's check of event loops, run on scratch copies of the sources with one line planted in
# each: what lets events run outside core's wait fails the check, named by file and line; a modal
# box's exec, a comment and core's wait itself do not.
# Usage: check-event-loops-test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
check=$source_dir/check-event-loops.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$source_dir" "$scratch/src"
failed=0

# The sources as they are pass.
if ! out=$("$check" "$scratch/src" 2>&1); then
  echo "FAIL the sources as they are:"
  echo "$out"
  failed=1
fi

# name | file the line is appended to | the line | 1 when the check must find it
cases=(
  "a processEvents in a window|sites/frmAnlegg.cpp|void planted() { QCoreApplication::processEvents(); }|1"
  "a processEvents holding input back|admin/RettigheterFirma.cpp|void planted() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }|1"
  "an event loop of its own|core/ui/Network.cpp|void planted() { QEventLoop loop; loop.exec(); }|1"
  "posted events sent by hand|schema/Planted.cpp|void planted() { QCoreApplication::sendPostedEvents(); }|1"
  "in a header|output/Planted.h|inline void planted() { QCoreApplication::processEvents(); }|1"
  "code before a comment on its line|core/Wait.h|inline void planted() { qApp->processEvents(); } // lets events run|1"
  "a file named as the home in another folder|legacy/Wait.cpp|void planted() { QCoreApplication::processEvents(); }|1"
  "core's wait itself|core/Wait.cpp|void planted() { QCoreApplication::processEvents(); }|0"
  "a modal box's own exec|customers/FinnRecord.cpp|void planted(QDialog& d, QMessageBox& b, QMenu& m) { d.exec(); b.exec(); m.exec(QPoint()); }|0"
  "a comment|sites/frmAnlegg.cpp|// processEvents here would run a close in the middle of the save|0"
  "a block comment's line|sites/frmAnlegg.cpp| * a QEventLoop would do the same|0"
  "a longer name|startup/Connections.cpp|void planted() { QEventLoopLocker keep; }|0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file line found <<<"$row"
  before=$failed
  failed=0
  rm -rf "$scratch/src"
  cp -r "$source_dir" "$scratch/src"
  target=$scratch/src/$file
  printf '%s\n' "$line" >>"$target"
  at=$(wc -l <"$target")
  out=$("$check" "$scratch/src" 2>&1)
  rc=$?
  if [ "$found" = 1 ]; then
    if [ $rc -eq 0 ] || ! grep -qF "$file:$at: lets events run outside core's wait" <<<"$out"; then
      echo "FAIL $name: expected $file:$at to be refused (exit $rc):"
      echo "$out"
      failed=1
    fi
  elif [ $rc -ne 0 ] || grep -qF "$file:" <<<"$out"; then
    echo "FAIL $name: expected $file to pass (exit $rc):"
    echo "$out"
    failed=1
  fi
  [ $failed -eq 0 ] && echo "PASS $name"
  [ $before -eq 1 ] && failed=1
done
exit $failed
