#!/bin/sh
# The hosts answer an output that could not be written as a failure: every command that prints,
# with its standard output on a full disk and closed, exits with 1 and says so in one line, with the
# system's reason. Into a pipe whose reader has gone, each ends quietly, as the signal of a closed
# pipe ends other programs, with the status that a shell gives a program so ended.
# Usage: output.sh CAPTURE CAPTURE_JAVA DEMO_PICTURES CHEQUE_PICTURE
set -eu
capture=$1
capture_java=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$3" photograph photo.jpg
"$4" cheque.png 200 "C123456780C 1234567P 0101"

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

for line in "$capture mrz photo.jpg" "$capture cheque cheque.png" \
  "$capture page photo.jpg -o page.jpg" "$capture --version" "$capture --help" \
  "$capture_java fields photo.jpg" "$capture_java detect photo.jpg" \
  "$capture_java track photo.jpg photo.jpg" "$capture_java --version" "$capture_java --help"; do
  name=$(basename "${line%% *}")
  # shellcheck disable=SC2086 # The line's words are split on purpose.
  for case in "full:No space left on device" "closed:Bad file descriptor"; do
    output=${case%%:*}
    status=0
    if [ $output = full ]; then
      $line >/dev/full 2>err || status=$?
    else
      $line >&- 2>err || status=$?
    fi
    [ $status -eq 1 ] && [ "$(cat err)" = "$name: cannot write the output: ${case#*:}" ] ||
      fail "$line, its output $output: exit $status, said: $(cat err)"
  done
  # The reader is gone before the host writes.
  { sleep 0.2; $line 2>err && echo 0 >status || echo $? >status; } | true
  [ "$(cat status)" -eq 141 ] && [ ! -s err ] ||
    fail "$line, into a closed pipe: exit $(cat status), said: $(cat err)"
done

[ $failures -eq 0 ]
