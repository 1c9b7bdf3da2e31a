#!/bin/sh
# A zone whose capitals are too small to be searched is not found, and in a small picture the hosts
# say, in one line, that this may be why; the same page enlarged is read. So are a cheque's marks,
# of which capture says the same.
# Usage: small_zone.sh CAPTURE CAPTURE_JAVA DEMO_PICTURES CHEQUE_PICTURE
set -eu
checks=$(cd "$(dirname "$0")" && pwd)/expect.sh
capture=$1
capture_java=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$3" photograph photo.jpg
# A cheque of 6 x 2.75 inches at 70 dpi, whose marks are 6 pixels wide.
"$4" cheque.png 70 "C123456780C 1234567P 0101"
# The passport page, cropped from the photograph at two sizes of its longer side.
for size in 500 1400; do
  "$capture" page photo.jpg -o "page$size.png" \
    --ops "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage__FinalImageLargerPixelDim_$size" \
    >/dev/null
done
# Grey pictures without a zone: a square of the size below which the hint is given, and one whose
# short side is below it.
printf 'P5 600 600 255\n' >grey.pgm
head -c 360000 /dev/zero | tr '\0' '\200' >>grey.pgm
printf 'P5 800 500 255\n' >wide.pgm
head -c 400000 /dev/zero | tr '\0' '\200' >>wide.pgm

. "$checks"

# The message for a picture of SIZE pixels (a pattern) in which no zone is found.
small() {
  printf '%s' "no machine-readable zone found \\(in a picture of $1 pixels, a zone's characters"
  printf '%s' " may be narrower than the 8 pixels searched: enlarge it 1.1 to 2 times \\(bicubic\\)"
  printf '%s' " and try again\\)"
}
for case in "page500.png:500 x [0-9]+" "wide.pgm:800 x 500"; do
  expect "capture: $(small "${case#*:}")" "$capture" mrz "${case%%:*}"
  expect "capture-java: $(small "${case#*:}")" "$capture_java" fields "${case%%:*}"
done
expect "capture: no machine-readable zone found" "$capture" mrz grey.pgm
line="no code line found \\(in a picture of 420 x 192 pixels, a code line's characters may be"
line="$line narrower than the 8 pixels searched: enlarge it 1.1 to 2 times \\(bicubic\\) and try again\\)"
expect "capture: $line" "$capture" cheque cheque.png
expect "capture: no code line found" "$capture" cheque grey.pgm
expect "capture-java: no machine-readable zone found" "$capture_java" fields grey.pgm

[ "$("$capture" mrz page1400.png | wc -l)" -eq 2 ] || fail "capture read no zone at 1400 pixels"
"$capture_java" fields page1400.png | grep -q '^MRZCheckDigitsVerification	true	' ||
  fail "capture-java read no zone at 1400 pixels"

[ $failures -eq 0 ]
