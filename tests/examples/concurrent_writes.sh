#!/bin/sh
# Four `capture page` runs that write one file, each another page, leave it whole every time: as
# one of them wrote it.
# Usage: concurrent_writes.sh CAPTURE DEMO_PICTURES
set -eu
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$2" photograph photo.jpg
pages="640 600 560 520"
for size in $pages; do
  "$capture" page photo.jpg -o "page$size.png" \
    --ops "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage__FinalImageLargerPixelDim_$size" \
    >/dev/null
  "$capture" page "page$size.png" -o "expected$size.png" --ops '' >/dev/null
done

round=0
while [ $round -lt 100 ]; do
  round=$((round + 1))
  runs=
  for size in $pages; do
    "$capture" page "page$size.png" -o out.png --ops '' >/dev/null &
    runs="$runs $!"
  done
  for run in $runs; do wait "$run"; done
  whole=
  for size in $pages; do cmp -s "expected$size.png" out.png && whole=yes; done
  [ -n "$whole" ] || { echo "round $round left a torn file"; exit 1; }
done
leftovers=$(ls -A | grep -v -x -e photo.jpg -e 'page[0-9]*.png' -e 'expected[0-9]*.png' -e out.png ||
            true)
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }
