#!/bin/sh
# The README's gallery is committed; this fails once scripts/demo would draw any of its pictures
# otherwise, so the gallery cannot go stale. Draws only the gallery's pictures, with the host
# under test:   gallery_test.sh VELA_HOST
set -eu
host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")/../.."
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
names=$(cd docs/gallery && find . -name '*.png' | sed 's|^\./||; s|\.png$||' | sort)
if [ -z "$names" ]; then
    echo "docs/gallery holds no picture"
    exit 1
fi
# shellcheck disable=SC2086  # picture names hold no blanks
scripts/demo --host "$host" --out "$drawn" $names >/dev/null
stale=0
for name in $names; do
    if ! cmp -s "docs/gallery/$name.png" "$drawn/$name.png"; then
        echo "docs/gallery/$name.png is not what scripts/demo draws now: run scripts/demo"
        stale=$((stale + 1))
    fi
done
echo "$(echo "$names" | wc -w) gallery pictures, $stale stale"
[ "$stale" -eq 0 ]
