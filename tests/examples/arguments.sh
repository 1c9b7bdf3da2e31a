#!/bin/sh
# The hosts say what is wrong with their arguments, each fault in its own words, and exit with 1.
# Usage: arguments.sh CAPTURE CAPTURE_JAVA
set -eu
capture=$1
capture_java=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder folder.png
echo 'no image' >text.jpg
# A grey square, without a page or a zone.
printf 'P5 32 32 255\n' >grey.pgm
head -c 1024 /dev/zero | tr '\0' '\200' >>grey.pgm

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# expect TEXT COMMAND...: the command exits with 1, and the first line it writes to standard
# error holds TEXT.
expect() {
  text=$1
  shift
  status=0
  "$@" >out 2>err || status=$?
  [ $status -eq 1 ] && head -n 1 err | grep -qF -- "$text" ||
    fail "$*: exit $status, said: $(cat err)"
}

# Every command that reads an image, with IMAGE in its place.
for form in "$capture mrz IMAGE" "$capture cheque IMAGE" "$capture page IMAGE -o out.png" \
  "$capture_java fields IMAGE" "$capture_java detect IMAGE" "$capture_java track grey.pgm IMAGE"; do
  for case in "missing.jpg: no such file" "folder: it is a folder" "text.jpg: not a readable image"; do
    image=${case%%:*}
    # shellcheck disable=SC2086 # The form's words are split on purpose.
    expect "cannot read $case" $(echo "$form" | sed "s/IMAGE/$image/")
  done
done
[ ! -e out.png ] || fail "a refused page wrote its output"

expect "capture: unknown command crop" "$capture" crop grey.pgm
expect "capture: page needs -o OUT" "$capture" page grey.pgm
expect "capture: -o needs a value" "$capture" page grey.pgm -o
expect "capture-java: unknown command crop" "$capture_java" crop grey.pgm
for host in "$capture" "$capture_java"; do
  "$host" crop 2>&1 | grep -q "^usage: " || fail "$host names no usage for an unknown command"
  "$host" --version | grep -qE '^capture(-java)? \(DocSight\) [0-9]+\.[0-9]+\.[0-9]+$' ||
    fail "$host --version"
done

# A word that comes before IMAGE, or that no command takes, is named for what it is.
expect "capture: -o comes after IMAGE" "$capture" page -o out.png grey.pgm
expect "capture: unknown option --frob" "$capture" page --frob -o out.png
expect "capture: unknown option --frob" "$capture" mrz grey.pgm --frob
for command in fields detect track; do
  expect "capture-java: unknown option --frob" "$capture_java" $command grey.pgm --frob
done
expect "capture-java: unknown option --frob" "$capture_java" detect --frob grey.pgm
for out in folder folder.png out.gif out; do
  expect "capture: cannot write $out: OUT must be a .bmp, .jpg, .png, .pnm or .tif file" \
    "$capture" page grey.pgm -o $out
done
[ ! -e out.png ] && [ ! -e out.gif ] || fail "a refused page wrote its output"

expect "capture: no machine-readable zone found" "$capture" mrz grey.pgm
expect "capture-java: no machine-readable zone found" "$capture_java" fields grey.pgm
[ ! -s out ] || fail "fields printed something for an image without a zone"

[ $failures -eq 0 ]
