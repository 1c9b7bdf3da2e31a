#!/bin/sh
# `capture mrz` prints a zone only when its lines make a whole layout, with a document code that the
# layout takes and no position that the engine filled in, and only when its check digits hold as
# read, its dates are dates, its issuing state and nationality are codes of a state or an
# organisation, and its sex is one that its layout gives, read with some confidence; anything else
# it quotes and refuses with exit 1, saying which of these the zone broke, as `capture-java fields`
# refuses the same picture in the same words, check digits included.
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
french="IDFRAMARTIN<<<<<<<<<<<<<<<<<<<075025 8806923102858CLAIRE<<<<<<<<6504120F8"
german="P<D<<ERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<< L898902C36D<<7408122F1204159ZE184226B<<<<<10"
card3="<UTOD23145890<7349<<<<<<<<<<< 3407127M9507122UTO<<<<<<<<<<<2 STEVENSON<<PETER<JOHN<<<<<<<<<"
# Whole zones, a line an argument, each rendered as NAME.png, and the hosts that print them: c for
# capture, j for capture-java. Every layout that a host's table holds, with every code that it takes:
# passports and visas of two lines of 44, one with Germany's single letter as issuing state and
# nationality; cards and visas of two lines of 36, the French card among them, which the engine
# names; cards of three lines of 30; the Swiss layout of two lines of 30, which the engine names and
# the main library does not read; and a single line of 30, which the main library reads as a
# document of its own.
for case in \
  "passport:cj:$passport" \
  "visa44:cj:V${passport#P}" \
  "card:cj:$card" "cardA:cj:A${card#I}" "cardC:cj:C${card#I}" \
  "visa:cj:V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<< L8988901C4XXX4009078F9612109<<<<<<<<" \
  "french:cj:$french" \
  "card3:cj:I$card3" "card3A:cj:A$card3" "card3C:cj:C$card3" \
  "german:cj:$german" \
  "named:c:FACHE123456789012<<800101<<<<< MUSTER<<HANS<<<<<<<<<<<<<<<<<<" \
  "line:j:I<NLD<1234567890<<<<<<<<<<<<<2"; do
  name=${case%%:*}
  hosts=${case#*:}
  hosts=${hosts%%:*}
  zone=${case#*:*:}
  # shellcheck disable=SC2086 # A line an argument.
  "$render" "$name.png" 300 $zone
  if [ "$hosts" != j ]; then
    status=0
    "$capture" mrz "$name.png" >out 2>err || status=$?
    [ $status -eq 0 ] && [ "$(cat out)" = "$(echo "$zone" | tr ' ' '\n')" ] && [ ! -s err ] ||
      fail "capture mrz, zone $zone: exit $status, said: $(cat out err)"
  fi
  if [ "$hosts" != c ]; then
    status=0
    "$capture_java" fields "$name.png" >out 2>err || status=$?
    [ $status -eq 0 ] && [ "$(awk -F '\t' '$1 == "MRZ1" { print $2 }' out)" = "${zone%% *}" ] &&
      [ ! -s err ] || fail "capture-java fields, zone $zone: exit $status, said: $(cat out err)"
  fi
done
# The Java host's fields of the passport and of the card are verified by their check digits.
for name in passport card; do
  "$capture_java" fields "$name.png" >out 2>err || true
  grep -qx 'MRZCheckDigitsVerification	true	0.99' out ||
    fail "capture-java fields $name.png: said: $(cat out err)"
done

# Whole zones that the engine and the main library read but whose code their layout does not take,
# a passport's code on the lines of a card for one: each host names the code and the layout.
code="a machine-readable zone read whose layout does not take its document code:"
for case in "P$card3:3 lines of 30" "T${card#I}:2 lines of 36" "I${passport#P}:2 lines of 44"; do
  zone=${case%%:*}
  # shellcheck disable=SC2086 # A line an argument.
  "$render" code.png 300 $zone
  for host in "capture:$capture mrz" "capture-java:$capture_java fields"; do
    # shellcheck disable=SC2086 # The host and its command.
    expect "${host%%:*}: $code $zone \\(code ${zone%"${zone#?}"} on ${case#*:}\\)" ${host#*:} code.png
  done
done

# Whole zones whose check digits do not hold, each with every field that capture names, whether
# the engine gave its result or capture worked it out, or whose dates are no dates, which both hosts
# name in words of their own: of the passport, its birth date, whose check
# digit is one too high and the composite made to hold; its number and the composite, after which
# the engine checks no more; its birth date and the composite; its optional data alone; an expiry
# in month 13, which checks but is no date; the composite alone; and an expiry on 29 February,
# which is no date in 23 and is one in 24, a leap year, whose check digit fails.
# Of a card of three lines, the composite, which the engine gives no result for when it fails, and
# the number with it; and a birth date whose check digit fails, with optional data in the second
# line that the composite, worked out by capture then, covers and holds with. Of a card of two lines
# of 36, which the engine does not check, the composite, also where the optional data reaching its
# last position is misread there; and a birth on day 00, whose check digit holds but which is no
# date. Of visas, which have no composite, the expiry. And a sex that ICAO does not give, H, which
# the engine reads, with a birth date whose check digit fails and alone, also on a card of three
# lines and on the cards of two lines of 36, the French one among them, whose composite covers it.
# And issuing states and nationalities that no state or organisation has, which no check digit
# covers, as a passport of the Netherlands read NLO, a card's nationality ICZ, and made-up codes.
untrusted="a machine-readable zone read that cannot be trusted:"
names="${passport% *}"
visa_names="V${names#P}"
card_names="${card% *}"
card_names3="${card3##* }"
for case in \
  "$names L898902C36UTO7408123F1204159ZE184226B<<<<<13:date of birth" \
  "$names L898902C31UTO7408122F1204159ZE184226B<<<<<10:number, composite" \
  "$names L898902C36UTO7408123F1204159ZE184226B<<<<<10:date of birth, composite" \
  "$names L898902C36UTO7408122F1204159ACD134567<<<<<07:optional data" \
  "$names L898902C36UTO7408122F1213153ZE184226B<<<<<16:date of expiry 121315, not a date" \
  "$names L898902C36UTO7408122F1204159ZE184226B<<<<<17:composite" \
  "$names L898902C36UTO7408122F2302292ZE184226B<<<<<18:date of expiry 230229, not a date" \
  "$names L898902C36UTO7408122F2402290ZE184226B<<<<<13:date of expiry" \
  "I${card3%2 *}4 $card_names3:composite" \
  "I<UTOD231458903<<<<<<<<<<<<<<< 7408122F1204159UTO<<<<<<<<<<<6 $card_names3:number, composite" \
  "I${card3%% *} 3407128M9507122UTOAB12345678C8 $card_names3:date of birth" \
  "${card%6}4:composite" \
  "$card_names D231458907UTO7408122F1204159ABCDEFH1:composite" \
  "$card_names D231458907UTO7408007F1204159<<<<<<<6:date of birth 740800, not a date" \
  "$visa_names L898902C36UTO7408122F1204158ZE184226B<<<<<20:date of expiry" \
  "V${card_names#I} L8988901C4XXX4009078F9612108<<<<<<<<:date of expiry" \
  "$names L898902C36UTO7408123H1204159ZE184226B<<<<<13:date of birth; sex H, not M, F, X or <" \
  "$names L898902C36UTO7408122H1204159ZE184226B<<<<<10:sex H, not M, F, X or <" \
  "I${card3%% *} 3407127H9507122UTO<<<<<<<<<<<2 $card_names3:sex H, not M, F, X or <" \
  "$card_names D231458907UTO7408122H1204159<<<<<<<6:sex H, not M, F, X or <" \
  "${french% *} 8806923102858CLAIRE<<<<<<<<6504120H4:sex H, not M, F, X or <" \
  "P<NLO${names#P<UTO} L898902C36UTO7408122F1204159ZE184226B<<<<<10:issuing state NLO, not a \
country's code" \
  "P<QQQ${names#P<UTO} L898902C36XYZ7408122F1204159ZE184226B<<<<<10:issuing state QQQ, not a \
country's code; nationality XYZ, not a country's code" \
  "I${card3%% *} 3407127M9507122ICZ<<<<<<<<<<<2 $card_names3:nationality ICZ, not a country's code"; do
  zone=${case%:*}
  reason=${case##*:}
  case $reason in
  "sex "* | *", not a date"* | *", not a country's code"*) ;;
  *) reason="check digits that do not hold: $reason" ;;
  esac
  # shellcheck disable=SC2086 # A line an argument.
  "$render" untrusted.png 300 $zone
  for host in "capture:$capture mrz" "capture-java:$capture_java fields"; do
    # shellcheck disable=SC2086 # The host and its command.
    expect "${host%%:*}: $untrusted $zone \\($reason\\)" ${host#*:} untrusted.png
  done
done
# An X, which ICAO gives for a sex unspecified, the engine cannot read: it reads one of F, H, M and
# the filler in its place, with no confidence, and both hosts refuse that, of a passport and of a
# card of two lines of 36.
for sexless in "$names L898902C36UTO7408122X1204159ZE184226B<<<<<10" \
  "$card_names D231458907UTO7408122X1204159<<<<<<<6"; do
  # shellcheck disable=SC2086 # A line an argument.
  "$render" sexless.png 300 $sexless
  for host in "capture:$capture mrz" "capture-java:$capture_java fields"; do
    # shellcheck disable=SC2086 # The host and its command.
    expect "${host%%:*}: $untrusted ${sexless%X*}[FHM<]${sexless#*X} \\(sex [FHM<] read with no \
confidence\\)" ${host#*:} sexless.png
  done
done
# The card of two lines of 36 read right, its optional data reaching the composite's digit.
optional="$card_names D231458907UTO7408122F1204159ABCDEFG1"
# shellcheck disable=SC2086 # A line an argument.
"$render" optional.png 300 $optional
[ "$("$capture" mrz optional.png 2>&1)" = "$(echo "$optional" | tr ' ' '\n')" ] ||
  fail "capture mrz, optional data up to the composite: said: $("$capture" mrz optional.png 2>&1)"
# A check digit holds only as read. A card of three lines whose number's check digit is
# misprinted, 7 for 6, which the engine makes hold by reading a 2 of the number as Z, and then the
# composite by reading another 2 as Z; and a card whose number is printed with an O for its last
# digit, its check digit and the composite worked out for a 0, all of which hold once the engine
# reads the O as 0; and a passport whose number is printed with two O's for 0s, which the engine
# does not repair but the main library reads as 0s and writes into the lines that it hands out:
# what was changed to make a check digit hold is no reading of the document, and both hosts refuse
# it, quoting it as read, though the main library verifies it. The first card printed right both
# take.
right="I<UTOXYW21456762<<<<<<<<<<<<<< 7408122F1204159UTO<<<<<<<<<<<4 $card_names3"
# shellcheck disable=SC2086 # A line an argument.
"$render" right.png 300 $right
[ "$("$capture" mrz right.png 2>&1)" = "$(echo "$right" | tr ' ' '\n')" ] ||
  fail "capture mrz, the card printed right: said: $("$capture" mrz right.png 2>&1)"
"$capture_java" fields right.png >out 2>err || true
[ "$(awk -F '\t' '$1 == "MRZ1" { print $2 }' out)" = "${right%% *}" ] &&
  grep -qx 'IDNumber	XYW214567	0.99' out && grep -qx 'MRZCheckDigitsVerification	true	0.99' out ||
  fail "capture-java fields, the card printed right: said: $(cat out err)"
for case in \
  "I<UTOXYW21456772<<<<<<<<<<<<<< 7408122F1204159UTO<<<<<<<<<<<1 $card_names3:number" \
  "I<UTOD2314589O7<<<<<<<<<<<<<<< 7408122F1204159UTO<<<<<<<<<<<6 $card_names3:number, composite" \
  "P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<< CO1XO0T478D<<6408125F2702283<<<<<<<<<<<<<<<4:number, \
composite"; do
  repaired=${case%:*}
  # shellcheck disable=SC2086 # A line an argument.
  "$render" repaired.png 300 $repaired
  for host in "capture:$capture mrz" "capture-java:$capture_java fields"; do
    # shellcheck disable=SC2086 # The host and its command.
    expect "${host%%:*}: $untrusted $repaired \\(check digits that do not hold: ${case##*:}\\)" \
      ${host#*:} repaired.png
  done
done
# The layout of two lines of 30 that the engine names has no check digits, so letters where its
# number should be, which the engine reads as digits it cannot tell apart, are refused by their
# confidence: also a single one.
for case in "FACHEABCDEFGHJKLM:[0-9]+ positions" "FACHE12345678901X:1 position"; do
  swiss="${case%:*}<<800101<<<<< MUSTER<<HANS<<<<<<<<<<<<<<<<<<"
  # shellcheck disable=SC2086 # A line an argument.
  "$render" untrusted.png 300 $swiss
  expect "capture: $untrusted FACHE[0-9]{12}<<800101<<<<< ${swiss#* } \\(${case#*:} read with no \
confidence\\)" "$capture" mrz untrusted.png
done
visa="V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<< L898902C36UTO7408122F1204159ZE184226B<<<<<20"
# shellcheck disable=SC2086 # A line an argument.
"$render" visa.png 300 $visa
[ "$("$capture" mrz visa.png 2>&1)" = "$(echo "$visa" | tr ' ' '\n')" ] ||
  fail "capture mrz, a visa whose optional data does not hold: said: $("$capture" mrz visa.png 2>&1)"

# Zones read in part, each with what capture says of it, a pattern: the passport whose second line
# lost its last two fillers, which the engine fills in; the passport cut through its zone to lines
# of 34, filled in to 36; and cut to 36, the length of a card's lines, but with a passport's code,
# which the Java host refuses too. Zones with positions filled in the main library does not read at
# all.
part="capture: only part of a machine-readable zone read:"
cut="P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<< L898902C36UTO7408122F1204159ZE184226"
cut34="P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<< L898902C36UTO7408122F1204159ZE1842"
for case in \
  "${passport%??}:$part ${passport%??}<< \\(2 positions filled in\\)" \
  "$cut34:$part ${cut34% *}<< ${cut34#* }<< \\(4 positions filled in\\)" \
  "$cut:capture: $code $cut \\(code P on 2 lines of 36\\)"; do
  # shellcheck disable=SC2086 # A line an argument.
  "$render" part.png 300 ${case%%:*}
  expect "${case#*:}" "$capture" mrz part.png
done
expect "capture-java: $code $cut \\(code P on 2 lines of 36\\)" "$capture_java" fields part.png

# The first line of a passport's zone alone, which the engine reads cut to 30 characters; in a
# large picture, and in one small enough for the hint.
first='P<UTOERIKSS[O0]N<<ANNA<MARIA<{4}[0-9<]'
part="only part of a machine-readable zone read: $first \\(lines that make no whole layout\\)"
hint=" \\(in a picture of 640 x 450 pixels, a zone's characters may be narrower than the 8 pixels"
hint="$hint searched: enlarge it 1.1 to 2 times \\(bicubic\\) and try again\\)"
for case in "300:" "130:$hint"; do
  "$render" line.png "${case%%:*}" "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"
  expect "capture: $part${case#*:}" "$capture" mrz line.png
  expect "capture-java: no machine-readable zone found${case#*:}" "$capture_java" fields line.png
done

[ $failures -eq 0 ]
