#!/bin/sh
# ./dev demo, run from a copy of the script over stand-ins for the tools that it calls and for
# the programs that it runs: whatever build/demo holds after a run is from that run, also when
# the run fails, and the user's own photograph stays where it lies; a photograph that is one of
# the files the demo writes is refused.
# Usage: demo.sh DEV
set -eu
. "$(dirname "$0")/copied_dev.sh" "$1"
mkdir -p "$root/build/examples" "$root/build/tools"
# The programs: a page is made of any picture but of text, as the real host refuses one.
cat >"$root/build/examples/capture" <<'TOOL'
#!/bin/sh
grep -q text "$2" && exit 1
echo page >"$4"
echo '{}'
TOOL
cat >"$root/build/tools/demo_pictures" <<'TOOL'
#!/bin/sh
[ "$1" = photograph ] && echo photograph >"$2"
[ "$1" = compare ] && echo both >"$4"
exit 0
TOOL
cat >"$root/build/examples/capture-java" <<'TOOL'
#!/bin/sh
echo fields
TOOL
chmod +x "$root/build/examples/capture" "$root/build/examples/capture-java" \
  "$root/build/tools/demo_pictures"
out=$root/build/demo

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}
# The names that build/demo holds, sorted, on one line.
listing() { ls -A "$out" | sort | tr '\n' ' '; }
# holds NAMES...: build/demo holds these names and no others.
holds() {
  expected=$(for name in "$@"; do echo "$name"; done | sort | tr '\n' ' ')
  found=$(listing)
  [ "$found" = "$expected" ] || fail "$label: build/demo holds '$found', not '$expected'"
}

label="the demo's own photograph"
"$root/dev" demo >/dev/null || fail "$label: exit $?"
holds before-and-after.jpg page.jpg photograph.jpg report.json

label="a photograph of text after a good run"
echo text >"$work/text.txt"
status=0
"$root/dev" demo "$work/text.txt" >/dev/null 2>&1 || status=$?
[ $status -eq 1 ] || fail "$label: exit $status"
holds

label="the user's photograph in build/demo"
echo picture >"$out/mine.jpg"
"$root/dev" demo "$out/mine.jpg" >/dev/null || fail "$label: exit $?"
holds before-and-after.jpg mine.jpg page.jpg report.json

label="the user's photograph named as the demo's own"
echo picture >"$out/photograph.jpg"
"$root/dev" demo "$out/photograph.jpg" >/dev/null || fail "$label: exit $?"
grep -q picture "$out/photograph.jpg" || fail "$label: the photograph was replaced"

# A photograph that resolves to a file that the demo writes, named as it is, through a link or
# through "..": refused before anything is written, its bytes as they were and the rest of
# build/demo with them; also when the script is reached through a link, so that build/demo as the
# script names it is not the folder that the photograph resolves to.
ln -s "$out" "$work/demo"
ln -s "$root" "$work/linked"
for dev in "$root/dev" "$work/linked/dev"; do
  for file in page.jpg before-and-after.jpg report.json; do
    for photo in "$out/$file" "$work/link" "$work/demo/../demo/$file"; do
      label="$dev demo $photo, which is build/demo/$file"
      echo "mine, as $file" >"$out/$file"
      cp "$out/$file" "$work/expected"
      ln -sf "$out/$file" "$work/link"
      before=$(listing)
      status=0
      "$dev" demo "$photo" >/dev/null 2>"$work/err" || status=$?
      [ $status -eq 1 ] || fail "$label: exit $status"
      cmp -s "$out/$file" "$work/expected" || fail "$label: its bytes changed"
      [ "$(listing)" = "$before" ] || fail "$label: build/demo changed"
      grep -q "which the demo writes" "$work/err" || fail "$label: said $(cat "$work/err")"
    done
  done
done

# The script reached through a link: the user's photograph that it does not write stays.
label="the user's photograph named as the demo's own, the script reached through a link"
echo picture >"$out/photograph.jpg"
"$work/linked/dev" demo "$work/linked/build/demo/photograph.jpg" >/dev/null ||
  fail "$label: exit $?"
grep -q picture "$out/photograph.jpg" || fail "$label: the photograph was replaced"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
