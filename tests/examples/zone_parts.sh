#!/bin/sh
# `capture mrz` prints a zone only when its lines make a whole layout; a line read alone is a part,
# which it quotes and refuses with exit 1, as `capture-java fields` refuses the same picture.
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

# Whole zones of each layout that is read without being told the kind, a line an argument: a
# passport, an identity card, and a card of the two-line layout of 30 that the engine names.
for zone in \
  "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<< L898902C36UTO7408122F1204159ZE184226B<<<<<10" \
  "I<UTOD23145890<7349<<<<<<<<<<< 3407127M9507122UTO<<<<<<<<<<<2 STEVENSON<<PETER<JOHN<<<<<<<<<" \
  "FACHE123456789012<<800101<<<<< MUSTER<<HANS<<<<<<<<<<<<<<<<<<"; do
  # shellcheck disable=SC2086 # A line an argument.
  "$render" zone.png 300 $zone
  status=0
  "$capture" mrz zone.png >out 2>err || status=$?
  [ $status -eq 0 ] && [ "$(cat out)" = "$(echo "$zone" | tr ' ' '\n')" ] && [ ! -s err ] ||
    fail "zone $zone: exit $status, said: $(cat out err)"
done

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
