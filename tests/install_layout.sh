#!/bin/sh
# Installs the build in BUILD_DIR/install-check and checks the layout: the program, its icon,
# and a desktop entry that opens a file given to it and names every image type Pavimo reads.
set -eu
cd "$1"
rm -rf install-check
cmake --install . --prefix install-check >/dev/null
test -x install-check/bin/pavimo || { echo "no executable bin/pavimo"; exit 1; }
entry=install-check/share/applications/pavimo.desktop
grep -q '^Exec=pavimo %f$' "$entry" || { echo "Exec is not 'pavimo %f': $(grep '^Exec=' "$entry")"; exit 1; }
types=$(sed -n 's/^MimeType=//p' "$entry")
for t in image/png image/jpeg image/bmp image/x-tga image/x-pcx; do
  case ";$types" in *";$t;"*) ;; *) echo "MimeType lacks $t: '$types'"; exit 1 ;; esac
done
grep -q '<svg' install-check/share/icons/hicolor/scalable/apps/pavimo.svg || { echo "no SVG icon"; exit 1; }
