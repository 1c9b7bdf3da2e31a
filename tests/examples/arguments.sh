#!/bin/sh
# The hosts say what is wrong with their arguments, each fault in its own words: a command line
# that they do not take with the usage and exit 2, a run that fails with exit 1.
# Usage: arguments.sh CAPTURE CAPTURE_JAVA
set -eu
capture=$1
capture_java=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder folder.png
ln -s loop loop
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
  expect_exit 1 "$@"
}

# refused TEXT COMMAND...: the same with exit 2, and the usage follows.
refused() {
  expect_exit 2 "$@"
  shift
  grep -q '^usage: ' err || fail "$*: no usage"
}

expect_exit() {
  expected=$1
  text=$2
  shift 2
  status=0
  "$@" >out 2>err || status=$?
  [ $status -eq "$expected" ] && head -n 1 err | grep -qF -- "$text" ||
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

refused "capture: unknown command crop" "$capture" crop grey.pgm
refused "capture: no command" "$capture"
refused "capture: page needs -o OUT" "$capture" page grey.pgm
refused "capture: -o needs a value" "$capture" page grey.pgm -o
refused "capture: mrz takes one image" "$capture" mrz
refused "capture-java: unknown command crop" "$capture_java" crop grey.pgm
refused "capture-java: no command" "$capture_java"
refused "capture-java: fields takes one image" "$capture_java" fields
refused "capture-java: detect takes one image" "$capture_java" detect grey.pgm grey.pgm
refused "capture-java: track takes at least one frame" "$capture_java" track
# capture gives the image engine's own version, of four numbers; capture-java, which the Java
# interface tells none, the kit's release of three.
for case in "$capture:[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+" "$capture_java:[0-9]+\.[0-9]+\.[0-9]+"; do
  host=${case%%:*}
  name=$(basename "$host")
  "$host" --version | grep -qxE "$name \(DocSight\) ${case#*:}" || fail "$host --version"
  refused "$name: --version takes nothing more" "$host" --version extra
done
# --help after a command shows the help, whatever else the line holds, and so does capture's -h.
for line in "$capture mrz --help" "$capture page grey.pgm --frob --help" "$capture -h" \
  "$capture cheque grey.pgm -h" "$capture_java fields --help" "$capture_java track --help"; do
  status=0
  # shellcheck disable=SC2086 # The line's words are split on purpose.
  $line >out 2>err || status=$?
  [ $status -eq 0 ] && head -n 1 out | grep -q '^usage: ' && [ ! -s err ] ||
    fail "$line: exit $status, said: $(cat out err)"
done
"$capture" --help | grep -qE '^  --help, -h +print this$' || fail "capture's usage lists no --help"

# A word that comes before IMAGE, or that no command takes, is named for what it is.
refused "capture: -o comes after IMAGE" "$capture" page -o out.png grey.pgm
refused "capture: unknown option --frob" "$capture" page --frob -o out.png
refused "capture: unknown option --frob" "$capture" mrz grey.pgm --frob
for command in fields detect track; do
  refused "capture-java: unknown option --frob" "$capture_java" $command grey.pgm --frob
done
refused "capture-java: unknown option --frob" "$capture_java" detect --frob grey.pgm
for option in -o --ops; do
  refused "capture: $option is given twice" "$capture" page grey.pgm -o a.png --ops '' $option b.png
done
# A value that the engine's operations do not take is a wrong command line too, and writes nothing.
refused "capture: --ops holds a value that the engine does not take: \
VEQPX_OPERATIONS_STRING_ERROR (-1007)" "$capture" page grey.pgm -o out.png --ops _DeviceType_x
for out in out.gif out; do
  refused "capture: cannot write $out: OUT must be a .bmp, .jpg, .png, .pnm or .tif file" \
    "$capture" page grey.pgm -o $out
done
# OUT that cannot be written is refused, with the reason, before any work: before the page is
# processed, and before an image that cannot be read is read.
long=$(printf '%0300d.png' 0)
for case in "folder: it is a folder" "folder.png: it is a folder" \
  "loop/out.png: Too many levels of symbolic links" "$long: File name too long"; do
  for image in grey.pgm text.jpg; do
    expect "capture: cannot write $case" "$capture" page "$image" -o "${case%%:*}"
    [ ! -s out ] || fail "a refused page printed its report"
  done
done
[ ! -e out.png ] && [ ! -e out.gif ] && [ ! -e a.png ] && [ ! -e b.png ] ||
  fail "a refused page wrote its output"

[ $failures -eq 0 ]
