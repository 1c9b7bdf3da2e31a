#!/bin/sh
# `capture page` writes its page as any new file is written and byte for byte as the engine encodes
# it, says which operations it does not know, and says why a page could not be written.
# Usage: page.sh CAPTURE ENCODE_PAGE
set -eu
capture=$1
encode_page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A grey square, without a page; as a BMP file, 11078 bytes.
printf 'P5 100 100 255\n' >grey.pgm
head -c 10000 /dev/zero | tr '\0' '\200' >>grey.pgm

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# encoded PAGE: the page that capture wrote holds exactly the bytes that the engine encodes for it,
# and nothing after them.
encoded() {
  "$encode_page" "$1" "engine-$1" && cmp -s "$1" "engine-$1" ||
    fail "$1 holds $(wc -c <"$1") bytes, the engine encodes $(wc -c <"engine-$1" || echo none)"
}

for case in 022:644 002:664; do
  mask=${case%:*}
  (umask "$mask" && "$capture" page grey.pgm -o "mode$mask.png" --ops '' >/dev/null)
  mode=$(stat -c %a "mode$mask.png")
  [ "$mode" = "${case#*:}" ] || fail "with umask $mask the page has mode $mode"
done

# A misspelt token is named once, and the page is processed all the same.
status=0
"$capture" page grey.pgm -o misspelt.png \
  --ops '_DoCropCorection__DoSkewCorrectionPage__DoCropCorection_2' >/dev/null 2>err || status=$?
encoded misspelt.png
[ $status -eq 0 ] &&
  [ "$(cat err)" = "capture: unknown operation DoCropCorection: ignored" ] ||
  fail "a misspelt token: exit $status, said: $(cat err)"

# Values, bracketed settings and a token whose name holds underscores are no operations of their
# own.
known='_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage__FinalImageLargerPixelDim_80'
known="${known}_LoadInlineSetting_[CBinarize.Contrast_Slider_Pos.Int=5]_DoDespeck_2"
known="${known}_Adjust_Metadata_for_Offset_X_3_MetadataFormat_Metadata_EQPX_SDK_2.0_JSON_Format"
status=0
"$capture" page grey.pgm -o known.png --ops "$known" >/dev/null 2>err || status=$?
encoded known.png
[ $status -eq 0 ] && [ ! -s err ] ||
  fail "known tokens: exit $status, said: $(cat err)"

# A write that fails is reported with the system's reason, and leaves nothing behind. The file
# size limit stands in for a full disk.
status=0
(trap '' XFSZ && ulimit -f 2 && "$capture" page grey.pgm -o big.bmp --ops '' >/dev/null 2>err) ||
  status=$?
[ $status -eq 1 ] && grep -qxF "capture: cannot write big.bmp: File too large" err ||
  fail "a write beyond the size limit: exit $status, said: $(cat err)"
leftovers=$(ls -A | grep -v -x -e grey.pgm -e 'mode[0-9]*.png' -e '\(engine-\)\?misspelt.png' \
  -e '\(engine-\)\?known.png' -e err || true)
[ -z "$leftovers" ] || fail "left behind: $leftovers"

[ $failures -eq 0 ]
