#!/bin/sh
# `capture cheque` prints a code line only when it holds a routing field, the transit symbol C, nine
# digits whose checksum by the weights 3, 7 and 1 holds, or 000067895, which the engine validates as
# read, and C again, followed by an on-us field, digits closed by the on-us symbol P; anything else
# it quotes and refuses with exit 1, saying which of these the line broke. So of small scans of
# cheques, trimmed, enlarged and cut as a user may hand them over, it prints no line that breaks
# these rules, and it refuses no line read right.
# Usage: code_line_parts.sh CAPTURE CHEQUE_PICTURE
set -eu
checks=$(cd "$(dirname "$0")" && pwd)/expect.sh
capture=$1
render=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

. "$checks"

# Whole lines, printed as they are: a personal cheque's, with a serial number after the on-us
# symbol; one whose on-us field holds a dash, with a routing number whose first two digits the
# engine's own check refuses, as a travellers cheque's; two with a field before the routing
# field, one of them with an on-us field that opens with its symbol; and one with the routing
# number that the engine validates at once although its checksum fails.
for line in "C123456780C 1234567P 0101" "C500000005C12-3456789012P" \
  "P0123456P C125107626C 3153-217017P" "P0123456P C125107626CP122226433P" \
  "C000067895C 1234567P 0101"; do
  "$render" whole.png 240 "$line"
  status=0
  "$capture" cheque whole.png >out 2>err || status=$?
  [ $status -eq 0 ] && [ "$(cat out)" = "$line" ] && [ ! -s err ] ||
    fail "capture cheque, line $line: exit $status, said: $(cat out err)"
done

# Lines that break a rule, rendered at DPI, each with what capture reads and says of it (patterns):
# a routing field with a dash, as other countries' cheques have; the shorter forms that open with
# the on-us symbol, which the engine reads without it; routing fields of ten digits, a digit read
# twice, also of the number that the engine validates as read; a routing number whose checksum
# fails; a line without its on-us symbol; one whose on-us field the symbol only opens; and, in a
# picture small enough for the hint, a line read right but for one digit of its routing number.
part="only part of a code line read:"
untrusted="a code line read that cannot be trusted:"
no_routing="no routing field of nine digits between transit symbols C"
no_on_us="no on-us field closed by its symbol P after the routing field"
checksum="a routing number whose checksum does not hold"
hint=" \\(in a picture of 1200 x 550 pixels, a code line's characters may be narrower than the 8"
hint="$hint pixels searched: enlarge it 1.1 to 2 times \\(bicubic\\) and try again\\)"
for case in \
  "240|C12345-678C 1234567P 0101|$part C12345-678C 1234567P 0101 \\($no_routing\\)" \
  "240|P123-4567C 7654321P|$part 123-4567C 7654321P \\($no_routing\\)" \
  "240|P123-456C 7654321P|$part 123-456C 7654321P \\($no_routing\\)" \
  "240|C0210000021C 03692581P|$part C0210000021C 03692581P \\($no_routing\\)" \
  "240|C0000678955C 1234567P 0101|$part C0000678955C 1234567P 0101 \\($no_routing\\)" \
  "240|C123456789C 1234567P 0101|$untrusted C123456789C 1234567P 0101 \\($checksum\\)" \
  "240|C123456780C 1234567 0101|$part C123456780C 1234567 0101 \\($no_on_us\\)" \
  "240|C123456780CP1234|$part C123456780CP1234 \\($no_on_us\\)" \
  "200|C123456781C 1234567P 0101|$untrusted C123456781C 1234567P 0101 \\($checksum\\)$hint"; do
  dpi=${case%%|*}
  line=${case#*|}
  "$render" broken.png "$dpi" "${line%%|*}"
  expect "capture: ${case##*|}" "$capture" cheque broken.png
done

# Whether a line holds its first routing field and an on-us field after it, worked out here on
# its own: the weighted sum of the routing number's digits a multiple of 10, or the number that the
# engine validates as read, and, before any amount symbol, a digit and then P.
holds() {
  echo "$1" | awk '{
    if (!match($0, /C[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]C/)) exit 1
    split("3 7 1", weight)
    sum = 0
    for (i = 1; i <= 9; i++) sum += weight[(i - 1) % 3 + 1] * substr($0, RSTART + i, 1)
    valid = sum % 10 == 0 || substr($0, RSTART + 1, 9) == "000067895"
    rest = substr($0, RSTART + RLENGTH)
    sub(/\/.*/, "", rest)
    exit !(valid && rest ~ /[0-9].*P/)
  }'
}

# Pictures of two lines, each as a clean small scan and as a soft one, given as a camera would
# deliver them: enlarged to 1,400 pixels and framed by a dark border, then trimmed of some of that
# border left or right; the scan enlarged 2.5 times instead; and the framed scan cut from each side
# to 50 to 95 % of its width or height.
edits="enlarged:2.5"
for pixels in 0 16 32 48 64 80; do
  edits="$edits prepared:trimmed:left:$pixels prepared:trimmed:right:$pixels"
done
for percent in 50 55 60 65 70 75 80 85 90 95; do
  for side in left right top bottom; do edits="$edits prepared:cut:$side:$percent"; done
done
pictures=0
right=0
for line in "C123456780C 1234567P 0101" "P621767P C125107626C 3153-217017P"; do
  for scan in "100" "90 softened 0.8 compressed 50"; do
    dpi=${scan%% *}
    softening=${scan#"$dpi"}
    for edit in $edits; do
      # shellcheck disable=SC2046,SC2086 # The scan's and the edit's words.
      "$render" picture.png "$dpi" "$line" $softening $(echo "$edit" | tr : ' ')
      pictures=$((pictures + 1))
      status=0
      "$capture" cheque picture.png >out 2>err || status=$?
      what="line $line, scan $scan, $edit: exit $status, said: $(cat out err)"
      if [ $status -eq 0 ]; then
        [ "$(wc -l <out)" -eq 1 ] && [ ! -s err ] && holds "$(cat out)" ||
          fail "printed what breaks the rules, $what"
        [ "$(cat out)" != "$line" ] || right=$((right + 1))
      elif [ $status -ne 1 ] || [ "$(wc -l <err)" -ne 1 ] || grep -qF ": $line (" err; then
        fail "refused a line read right, or not in one line, $what"
      fi
    done
  done
done
# Most of the clean scan's pictures are read right.
[ $right -ge $((pictures / 4)) ] || fail "only $right of $pictures pictures printed right"

[ $failures -eq 0 ]
