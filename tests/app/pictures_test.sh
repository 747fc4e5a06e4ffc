#!/usr/bin/env bash
# The documentation's pictures are what the build draws: every window zvonar-render draws
# equals, byte for byte, the committed picture of the same name, and every committed picture
# (the Windows ones aside, which the Windows leg checks) is still drawn. The drawn ones stay
# in pictures-drawn/ of the test's folder, to be looked at and copied when a change is right.
# Usage: pictures_test.sh ZVONAR-RENDER IMAGES-FOLDER
set -uo pipefail
render=$1
images=$2
drawn=$PWD/pictures-drawn
rm -rf "$drawn"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

if ! "$render" "$drawn" >/dev/null 2>"$drawn.err"; then
  echo "zvonar-render failed:" >&2
  cat "$drawn.err" >&2
  exit 1
fi
failed=0
shopt -s nullglob
pictures=("$drawn"/*.png)
[ "${#pictures[@]}" -gt 0 ] || { echo "zvonar-render drew no picture" >&2; exit 1; }
for picture in "${pictures[@]}"; do
  name=$(basename "$picture")
  if [ ! -e "$images/$name" ]; then
    echo "$name is drawn but not committed in docs/images" >&2
    failed=1
  elif ! cmp -s "$picture" "$images/$name"; then
    echo "docs/images/$name differs from what the build draws ($picture)" >&2
    failed=1
  fi
done
for committed in "$images"/*.png; do
  name=$(basename "$committed")
  [[ $name == windows-* ]] && continue
  [ -e "$drawn/$name" ] || {
    echo "docs/images/$name is not drawn any more" >&2
    failed=1
  }
done
[ "$failed" -eq 0 ] && echo "every picture is what the build draws"
exit "$failed"
