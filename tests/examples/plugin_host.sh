#!/bin/sh
# The plugin's example host, run as a reader runs it: over a fresh app folder it imports the
# picture, hears the processed image turned a quarter, writes it into Documents as page.jpg and
# finds it there; with a temporary folder inside Documents the image write fails, and the plugin
# logs why.
# Usage: plugin_host.sh PLUGIN_HOST PICTURE
set -eu
host=$1
picture=$2
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# said ACTION CALLBACK: the one line of the answer, less its start.
said() {
  grep "^$1 \[$2\]: " out | sed "s/^$1 \[$2\]: //"
}
# entry NAME: the entry of a dictionary as the host printed it.
entry() {
  sed -n "s/.*\"$1\": \"\{0,1\}\([^\",}]*\).*/\1/p"
}

status=0
"$host" "$picture" app >out 2>err || status=$?
[ $status -eq 0 ] && [ ! -s err ] || fail "exit $status, said: $(cat out err)"
id='"ID": "[0-9A-F-]{36}"'
for answer in \
  "qamEnableLogging logging OK \{\"ErrorMsg\": \"Success\"\}" \
  "qafGetImageFromFilePath import OK \{$id, \"width\": [0-9]+, \"height\": [0-9]+, \"mimeType\": \"MIMETYPE_UNKNOWN\"\}" \
  "qagImageProcessorAddImageOutEventListener image-out OK \{\"eventType\": \"eventRegistered\"\}" \
  "qagProcessImage process OK \{\"ErrorMsg\": \"Success\"\}" \
  "qagProcessImage image-out OK \{\"eventType\": \"eventRaised\", $id, .*\"mimeType\": \"MIMETYPE_JPEG\"\}" \
  "qafImageWriteToFile write OK \{\"ErrorMsg\": \"Success\"\}" \
  "qafGetImageProperties properties OK \{$id, .*\"filePath\": \"page.jpg\"\}"; do
  set -- $answer
  action=$1 callback=$2
  shift 2
  said "$action" "$callback" | grep -qxE -- "$*" || fail "$action [$callback]: $(cat out)"
done
# Turned a quarter: the output's sides are the input's, exchanged.
input=$(said qafGetImageFromFilePath import)
output=$(said qagProcessImage image-out)
[ -n "$(echo "$input" | entry width)" ] &&
  [ "$(echo "$input" | entry width)" = "$(echo "$output" | entry height)" ] &&
  [ "$(echo "$input" | entry height)" = "$(echo "$output" | entry width)" ] ||
  fail "not turned a quarter: $input, then $output"
[ "$(head -c 3 app/Documents/page.jpg | od -An -tx1 | tr -d ' ')" = ffd8ff ] ||
  fail "no JPEG file at Documents/page.jpg: $(ls -la app/Documents)"
! grep -q '^log: ' out || fail "logged with a fit temporary folder: $(cat out)"

status=0
"$host" "$picture" inside inside/Documents/tmp >out 2>err || status=$?
[ $status -eq 1 ] || fail "a temporary folder inside Documents: exit $status"
said qafImageWriteToFile write | grep -q '^ERROR ' || fail "the write did not fail: $(cat out)"
grep -qxF "log: The plugin's writers cannot write: the temporary folder $work/inside/Documents/tmp \
lies inside Documents. The application's temporary folder must be on Documents' volume and \
outside Documents." out || fail "the refusal was not logged: $(cat out)"
[ ! -e inside/Documents/page.jpg ] || fail "written with a temporary folder inside Documents"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
