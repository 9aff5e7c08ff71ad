#!/bin/sh
# A window's state record is its own: no source file outside its folder includes the
# window's *_state.h. Prints the offending files and fails when one does.
cd "$(dirname "$0")/../src" || exit 1
status=0
for w in memory editor tiled palette; do
  if grep -rl "\"$w/${w}_state.h\"" . | grep -v "^\./$w/"; then status=1; fi
done
exit $status
