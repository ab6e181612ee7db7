#!/bin/sh
# Draws the library's item pictures from the dinosaur models with the app's own renderer:
# content/Resources/Models/<id>.glb -> content/Resources/Library/Items/<id>.png.
#   tools/thumbnails/make_thumbnails.sh [path/to/kestrel]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
kestrel=${1:-"$here/build/relwithdebinfo/src/app/kestrel"}
[ -x "$kestrel" ] || { echo "make_thumbnails: build kestrel first (scripts/build) or name it" >&2; exit 2; }
exec "$kestrel" thumbnails --models "$here/content/Resources/Models" --out "$here/content/Resources/Library/Items" --size 192
