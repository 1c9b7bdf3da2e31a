#!/bin/sh
# `capture mrz` prints a zone only when its lines make a whole layout, with a document code that the
# layout takes and no position that the engine filled in; anything else it quotes and refuses with
# exit 1, as `capture-java fields` refuses the same picture.
# Usage: zone_parts.sh CAPTURE CAPTURE_JAVA ZONE_PICTURE
set -eu
checks=$(cd "$(dirname "$0")" && pwd)/expect.sh
capture=$1
capture_java=$2
render=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

. "$checks"

passport="P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<< L898902C36UTO7408122F1204159ZE184226B<<<<<10"
card="I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<< D231458907UTO7408122F1204159<<<<<<<6"
fill="<<<<<<<<<"
# Whole zones of each layout that is read without being told the kind, a line an argument, each
# rendered as NAME.png: a passport, identity cards of two and three lines, a visa of two lines of
# 36, and a card of the two-line layout of 30 that the engine names.
for case in \
  "passport:$passport" \
  "card:$card" \
  "visa:V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<< L8988901C4XXX4009078F9612109<<<<<<<<" \
  "card3:I<UTOD23145890<7349<<<<<<<<<<< 3407127M9507122UTO<<<<<<<<<<<2 STEVENSON<<PETER<JOHN$fill" \
  "named:FACHE123456789012<<800101<<<<< MUSTER<<HANS<<<<<<<<<<<<<<<<<<"; do
  zone=${case#*:}
  # shellcheck disable=SC2086 # A line an argument.
  "$render" "${case%%:*}.png" 300 $zone
  status=0
  "$capture" mrz "${case%%:*}.png" >out 2>err || status=$?
  [ $status -eq 0 ] && [ "$(cat out)" = "$(echo "$zone" | tr ' ' '\n')" ] && [ ! -s err ] ||
    fail "zone $zone: exit $status, said: $(cat out err)"
done
# The Java host prints the fields of the passport and of the card, verified by their check digits.
for name in passport card; do
  status=0
  "$capture_java" fields "$name.png" >out 2>err || status=$?
  [ $status -eq 0 ] && grep -qx 'MRZCheckDigitsVerification	true	0.99' out && [ ! -s err ] ||
    fail "capture-java fields $name.png: exit $status, said: $(cat out err)"
done

# Zones read in part, each with what capture says of it, a pattern: the passport whose second line
# lost its last two fillers, which the engine fills in; the passport cut through its zone to lines
# of 34, filled in to 36; and cut to 36, the length of a card's lines, but with a passport's code.
part="capture: only part of a machine-readable zone read:"
cut="P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<< L898902C36UTO7408122F1204159ZE184226"
cut34="P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<< L898902C36UTO7408122F1204159ZE1842"
for case in \
  "${passport%??}:$part ${passport%??}<< \\(2 positions filled in\\)" \
  "$cut34:$part ${cut34% *}<< ${cut34#* }<< \\(4 positions filled in\\)" \
  "$cut:$part $cut"; do
  # shellcheck disable=SC2086 # A line an argument.
  "$render" part.png 300 ${case%%:*}
  expect "${case#*:}" "$capture" mrz part.png
done
# The Java host refuses the passport cut to 36 too. Zones with positions filled in the main library
# does not read at all.
expect "capture-java: ${part#capture: } $cut" "$capture_java" fields part.png

# The first line of a passport's zone alone, which the engine reads cut to 30 characters; in a
# large picture, and in one small enough for the hint.
first='P<UTOERIKSS[O0]N<<ANNA<MARIA<{4}[0-9<]'
part="only part of a machine-readable zone read: $first"
hint=" \\(in a picture of 640 x 450 pixels, a zone's characters may be narrower than the 8 pixels"
hint="$hint searched: enlarge it 1.1 to 2 times \\(bicubic\\) and try again\\)"
for case in "300:" "130:$hint"; do
  "$render" line.png "${case%%:*}" "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"
  expect "capture: $part${case#*:}" "$capture" mrz line.png
  expect "capture-java: no machine-readable zone found${case#*:}" "$capture_java" fields line.png
done

[ $failures -eq 0 ]
