#!/bin/sh
# `capture page` writes its page as any new file is written and byte for byte as the engine encodes
# it, replaces a page that stands as the engine's writer does, says which operations it does not
# know, and says why a page could not be written.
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
# An output that stands is replaced by a file of its mode, through a link at the file that the link
# names, with its extended attributes where the file system keeps them; one of two names is written
# in place, so that both still name the page. A failed write leaves the old file as it was.
for name in private target first failed; do printf old >"$name.bmp"; done
chmod 600 private.bmp failed.bmp
chmod 640 target.bmp
ln -s target.bmp link.bmp
ln first.bmp second.bmp
# Only the superuser may give a file away.
owner=$(id -u):$(id -g)
[ "$(id -u)" -ne 0 ] || owner=1:1
chown "$owner" private.bmp
attributes=yes
python3 -c 'import os; os.setxattr("private.bmp", "user.note", b"kept")' 2>/dev/null ||
  attributes=no
inode=$(stat -c %i private.bmp)
for name in private link first; do "$capture" page grey.pgm -o "$name.bmp" --ops '' >/dev/null; done
encoded private.bmp
[ "$(stat -c %a:%u:%g private.bmp)" = "600:$owner" ] && [ "$(stat -c %i private.bmp)" != "$inode" ] ||
  fail "private.bmp was replaced by a file of $(stat -c %a:%u:%g private.bmp), or not replaced"
[ $attributes = no ] ||
  [ "$(python3 -c 'import os; print(os.getxattr("private.bmp", "user.note").decode())')" = kept ] ||
  fail "private.bmp lost its extended attribute"
encoded target.bmp
[ -L link.bmp ] && [ "$(stat -c %a target.bmp)" = 640 ] ||
  fail "the write through link.bmp left $(ls -l link.bmp target.bmp)"
encoded first.bmp
cmp -s first.bmp second.bmp || fail "a page written over first.bmp did not reach second.bmp"
status=0
(trap '' XFSZ && ulimit -f 2 && "$capture" page grey.pgm -o failed.bmp --ops '' >/dev/null 2>err) ||
  status=$?
[ $status -eq 1 ] && grep -qxF "capture: cannot write failed.bmp: File too large" err &&
  [ "$(cat failed.bmp)" = old ] && [ "$(stat -c %a failed.bmp)" = 600 ] ||
  fail "a failed write over failed.bmp: exit $status, said: $(cat err), left $(ls -l failed.bmp)"

# The JPEG encoder takes no side of more than 65,500 pixels; the engine enlarges the widest picture
# that it takes to one pixel more.
printf 'P5 32767 24 255\n' >wide.pgm
head -c $((32767 * 24)) /dev/zero | tr '\0' '\200' >>wide.pgm
status=0
"$capture" page wide.pgm -o wide.jpg \
  --ops _DeviceType_0_DoNoPageDetection__FinalImageLargerPixelDim_65501 >/dev/null 2>err || status=$?
[ $status -eq 1 ] && [ ! -e wide.jpg ] && grep -qxE "capture: cannot write wide.jpg: a JPEG file \
takes at most 65,500 pixels a side, and the page is 65501 x [0-9]+" err ||
  fail "a JPEG too wide: exit $status, said: $(cat err)"

leftovers=$(ls -A | grep -v -x -e grey.pgm -e wide.pgm -e 'mode[0-9]*.png' -e err \
  -e '\(engine-\)\?misspelt.png' -e '\(engine-\)\?known.png' -e '\(engine-\)\?private.bmp' \
  -e '\(engine-\)\?target.bmp' -e '\(engine-\)\?first.bmp' -e link.bmp -e second.bmp \
  -e failed.bmp || true)
[ -z "$leftovers" ] || fail "left behind: $leftovers"

[ $failures -eq 0 ]
