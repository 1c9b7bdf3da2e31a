#!/bin/sh
# `capture page` writes its page through the engine's writer: as any new file is written, byte for
# byte as the engine encodes it, and over a page that stands as the engine replaces one. It says
# which operations it does not know, and why a page could not be written, before the encoder is
# asked where it can.
# Usage: page.sh CAPTURE ENCODE_PAGE REFUSE_CALL
set -eu
capture=$1
encode_page=$2
refuse_call=$3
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
# skip_part PART REASON: says that the part of the checks that PART names did not run, in the form
# in which ./dev test lists it with the tests that skipped.
skip_part() {
  echo "Skipped part \"$1\": $2"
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
# size limit stands in for a full disk; the signal that it sends does not end the host.
status=0
(ulimit -f 2 && "$capture" page grey.pgm -o big.bmp --ops '' >/dev/null 2>err) || status=$?
[ $status -eq 1 ] && grep -qxF "capture: cannot write big.bmp: File too large" err ||
  fail "a write beyond the size limit: exit $status, said: $(cat err)"
status=0
"$capture" page grey.pgm -o missing/page.png --ops '' >/dev/null 2>err || status=$?
[ $status -eq 1 ] &&
  [ "$(cat err)" = "capture: cannot write missing/page.png: No such file or directory" ] ||
  fail "a page into a missing folder: exit $status, said: $(cat err)"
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
(ulimit -f 2 && "$capture" page grey.pgm -o failed.bmp --ops '' >/dev/null 2>err) || status=$?
[ $status -eq 1 ] && grep -qxF "capture: cannot write failed.bmp: File too large" err &&
  [ "$(cat failed.bmp)" = old ] && [ "$(stat -c %a failed.bmp)" = 600 ] ||
  fail "a failed write over failed.bmp: exit $status, said: $(cat err), left $(ls -l failed.bmp)"

# Over a file with a second name, and in a folder where no file can be made, the page is written in
# place; a write that would not fit leaves the old bytes under every name, whatever the type, over
# an old file shorter than the page and over one longer, with room reserved for the page and where
# the file system reserves none, as it tells by its answer to fallocate: the size limit stands
# inside both files, or just short of the new page. Noise, so that each type takes several blocks
# of the limit's 512 bytes. The superuser makes files in any folder.
python3 -c 'import random, sys
chance = random.Random(7)
sys.stdout.buffer.write(b"P5 200 200 255\n" + bytes(chance.randrange(256) for _ in range(40000)))' \
  >noise.pgm
cp grey.pgm short.old
# Longer than the page of any type.
cat noise.pgm noise.pgm >long.old
mkdir locked
places="linked"
if [ "$(id -u)" -ne 0 ]; then
  places="$places locked/page"
else
  skip_part "a failed write in place in a read-only folder" "run by the superuser"
fi
reservations=reserved
if "$refuse_call" fallocate ENOSYS true; then
  reservations="$reservations EOPNOTSUPP ENOSYS"
else
  skip_part "writes without a reservation" "the kernel filters no system calls here"
fi
# launch RESERVATION COMMAND [ARGUMENT...]: runs the command with room reserved, or with fallocate
# answered by the error that RESERVATION names.
launch() {
  reservation=$1
  shift
  if [ "$reservation" = reserved ]; then
    "$@"
  else
    "$refuse_call" fallocate "$reservation" "$@"
  fi
}
for type in png jpg tif; do
  "$capture" page noise.pgm -o "whole.$type" --ops '' >/dev/null
  just_short=$((($(wc -c <"whole.$type") - 1) / 512))
  for reservation in $reservations; do
    for old in short long; do
      for place in $places; do
        out=$place.$type
        chmod 755 locked
        rm -f "$out"
        cp "$old.old" "$out"
        if [ "$place" = linked ]; then
          rm -f "other.$type"
          ln "$out" "other.$type"
        fi
        chmod 555 locked
        for blocks in 10 $just_short; do
          status=0
          (ulimit -f $blocks && launch $reservation "$capture" page noise.pgm -o "$out" --ops '' \
            >/dev/null 2>err) || status=$?
          [ $status -eq 1 ] && grep -qxF "capture: cannot write $out: File too large" err &&
            cmp -s "$out" "$old.old" && { [ "$place" != linked ] || {
            cmp -s "other.$type" "$old.old" &&
              [ "$(stat -c %i "$out")" = "$(stat -c %i "other.$type")" ]
          }; } ||
            fail "a failed write in place over $out ($reservation), $old old bytes, under a limit of \
$blocks blocks: exit $status, said: $(cat err), left $(wc -c <"$out") bytes"
        done
      done
    done
    # Over the longer file, which is cut to the page's length.
    status=0
    launch $reservation "$capture" page noise.pgm -o "linked.$type" --ops '' >/dev/null 2>err ||
      status=$?
    [ $status -eq 0 ] && cmp -s "linked.$type" "whole.$type" && cmp -s "other.$type" "whole.$type" ||
      fail "a write in place over linked.$type ($reservation): exit $status, said: $(cat err), \
left $(wc -c <"linked.$type") bytes"
  done
done
chmod 755 locked

# A call that a signal interrupts is made again, but not for ever: where each one is interrupted,
# the write fails soon with the system's reason, and leaves the old bytes. (Reads cannot be
# interrupted so: the program's loader reads its libraries with the same call.) The deadline is
# only there to end a writer that would try for ever.
if "$refuse_call" fallocate EINTR true; then
  for call in fallocate pwrite64; do
    rm -f linked.png other.png
    cp long.old linked.png
    ln linked.png other.png
    status=0
    timeout 120 "$refuse_call" $call EINTR "$capture" page noise.pgm -o linked.png --ops '' \
      >/dev/null 2>err || status=$?
    [ $status -eq 1 ] && grep -qxF "capture: cannot write linked.png: Interrupted system call" err &&
      cmp -s linked.png long.old && cmp -s other.png long.old ||
      fail "with each $call interrupted: exit $status, said: $(cat err), left \
$(wc -c <linked.png) bytes"
  done
else
  skip_part "interrupted writes" "the kernel filters no system calls here"
fi

# On a full disk of its own, which the superuser mounts where no other process sees it, a write in
# place for which some room is left, but too little, fails before any old byte changes and leaves
# the file at its old length, although the file system grew it for the room that there was.
on_a_full_disk='capture=$1
mkdir disk
mount -o loop disk.img disk 2>/dev/null || {
  rmdir disk
  exit 3
}
cp grey.pgm disk/page.png
ln disk/page.png disk/other.png
cat /dev/zero >disk/filler 2>/dev/null
sync -f disk/filler
truncate -s -16384 disk/filler
sync -f disk/filler
room=$(df -B1 --output=avail disk | tail -n 1)
growth=$(($(wc -c <whole.png) - $(wc -c <grey.pgm)))
[ "$room" -gt 0 ] && [ "$room" -lt "$growth" ] ||
  echo "the disk of its own has $room bytes of room, for a page that grows the file by $growth"
status=0
"$capture" page noise.pgm -o disk/page.png --ops "" >/dev/null 2>err || status=$?
[ $status -eq 1 ] && grep -qxF "capture: cannot write disk/page.png: No space left on device" err &&
  cmp -s disk/page.png grey.pgm && cmp -s disk/other.png grey.pgm ||
  echo "a failed write in place on a full disk: exit $status, said: $(cat err), left \
$(wc -c <disk/page.png) bytes"
umount disk
rmdir disk
exit 0'
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! command -v mkfs.ext4 >/dev/null
then
  skip_part "a write onto a full disk" "not run by the superuser, or no unshare or mkfs.ext4"
elif ! truncate -s 8M disk.img || ! mkfs.ext4 -q -F -m 0 disk.img >/dev/null 2>&1; then
  skip_part "a write onto a full disk" "no file system made for a disk of its own"
  rm -f disk.img
else
  status=0
  said=$(unshare --mount --propagation private sh -c "$on_a_full_disk" sh "$capture") || status=$?
  if [ $status -eq 0 ]; then
    [ -z "$said" ] || fail "$said"
  else
    skip_part "a write onto a full disk" "no mount namespace or loop device for a disk of its own"
  fi
  rm disk.img
fi

# A folder's default access list, which a new file there would take, does not reach a file that
# replaces one without a list.
mkdir listed
printf old >listed/page.png
chmod 600 listed/page.png
if python3 -c 'import os, struct, sys
# Read, write and search for its owner and for user 65534, as setfacl -d -m u:nobody:rwx gives it.
entries = [(0x01, 7, 0xFFFFFFFF), (0x02, 7, 65534), (0x04, 5, 0xFFFFFFFF), (0x10, 7, 0xFFFFFFFF),
           (0x20, 5, 0xFFFFFFFF)]
listed = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)
try:
    os.setxattr("listed", "system.posix_acl_default", listed)
except OSError:
    sys.exit(1)' 2>/dev/null; then
  "$capture" page grey.pgm -o listed/page.png --ops '' >/dev/null
  [ "$(stat -c %a listed/page.png)" = 600 ] && python3 -c 'import os, sys
sys.exit("system.posix_acl_access" in os.listxattr("listed/page.png"))' ||
    fail "over a file without an access list, in a folder with a default list: \
$(stat -c %a listed/page.png), $(python3 -c 'import os; print(os.listxattr("listed/page.png"))')"
else
  skip_part "a folder's default access list" "this file system keeps no access lists"
fi

# The JPEG encoder takes no side of more than 65,500 pixels, and a TIFF file's gray and colour
# pages, compressed as JPEG in strips, no width of more: refused before encoding. A 1-bit page is
# not JPEG in a TIFF file, and a tall one is written in strips. The engine enlarges the widest
# picture that it takes to one pixel more.
printf 'P5 32767 24 255\n' >wide.pgm
head -c $((32767 * 24)) /dev/zero | tr '\0' '\200' >>wide.pgm
printf 'P5 24 32767 255\n' >tall.pgm
head -c $((32767 * 24)) /dev/zero | tr '\0' '\200' >>tall.pgm
largest=_DeviceType_0_DoNoPageDetection__FinalImageLargerPixelDim_65501
jpeg="a JPEG file takes at most 65,500 pixels a side"
tiff="a TIFF file of a gray or colour page takes at most 65,500 pixels of width"
for case in "wide.pgm:wide.jpg:$jpeg:65501 x 48" "tall.pgm:tall.jpg:$jpeg:48 x 65501" \
  "wide.pgm:wide.tif:$tiff:65501 x 48"; do
  out=${case#*:}
  out=${out%%:*}
  reason=${case#*:*:}
  status=0
  "$capture" page "${case%%:*}" -o "$out" --ops $largest >/dev/null 2>err || status=$?
  [ $status -eq 1 ] && [ ! -e "$out" ] &&
    [ "$(cat err)" = "capture: cannot write $out: ${reason%:*}, and the page is ${reason##*:}" ] ||
    fail "$out: exit $status, said: $(cat err)"
done
# png_size PNG: its width, height and bits a pixel, from its header.
png_size() {
  python3 -c 'import struct, sys
width, height, bits = struct.unpack(">IIB", open(sys.argv[1], "rb").read()[16:25])
print(f"{width} x {height}, {bits}-bit")' "$1" 2>/dev/null || echo "no PNG"
}
for case in "wide.pgm:bits.tif:_DoBinarization_:65501 x 48, 1-bit" \
  "tall.pgm:tall.tif::48 x 65501, 8-bit"; do
  out=${case#*:}
  out=${out%%:*}
  ops=${case#*:*:}
  status=0
  "$capture" page "${case%%:*}" -o "$out" --ops "$largest${ops%%:*}" >/dev/null 2>err || status=$?
  "$encode_page" "$out" "$out.png" 2>>err || status=$?
  [ $status -eq 0 ] && [ "$(png_size "$out.png")" = "${ops#*:}" ] ||
    fail "$out: exit $status, said: $(cat err), wrote $(png_size "$out.png")"
done

leftovers=$(ls -A | grep -v -x -e grey.pgm -e wide.pgm -e tall.pgm -e noise.pgm -e listed \
  -e locked -e 'mode[0-9]*.png' -e err -e '\(whole\|linked\|other\)\.\(png\|jpg\|tif\)' \
  -e short.old -e long.old \
  -e 'bits.tif\(.png\)\?' -e 'tall.tif\(.png\)\?' \
  -e '\(engine-\)\?misspelt.png' -e '\(engine-\)\?known.png' -e '\(engine-\)\?private.bmp' \
  -e '\(engine-\)\?target.bmp' -e '\(engine-\)\?first.bmp' -e link.bmp -e second.bmp \
  -e failed.bmp || true)
[ -z "$leftovers" ] || fail "left behind: $leftovers"

[ $failures -eq 0 ]
