#!/bin/sh
# ./dev test, run from a copy of the script over stand-ins for the tools that it calls, names each
# test that ctest skipped, and each part that a test which ran left out, with the reason in its
# output, and none that ran; it exits as ctest did. Under CI it fails where a skip is not one that
# tests/allowed_skips.txt allows with that reason, or where the superuser skips a case that did not
# then pass as another user.
# Usage: skips.sh DEV
set -eu
. "$(dirname "$0")/copied_dev.sh" "$1"
mkdir -p "$root/build/Testing/Temporary" "$root/tests"
# Results as ctest writes them: a case that gtest skipped, and that passed as another user; one
# that gtest skipped inside a trace's scope; one that a script skipped by its exit status; a
# script that ran and left out a part; and one that ran.
cat >"$work/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="6" failures="0" disabled="0" skipped="3">
	<testcase name="Files.SkipAsRoot" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Running main() from gtest_main.cc
Note: Google Test filter = Files.SkipAsRoot
[ RUN      ] Files.SkipAsRoot
tests/files_test.cpp:12: Skipped
the superuser may write
a read-only file &amp; folder

[  SKIPPED ] Files.SkipAsRoot (2 ms)
</system-out>
	</testcase>
	<testcase name="Files.SkipAsRoot.unprivileged" status="run">
		<system-out>[       OK ] Files.SkipAsRoot (1 ms)
</system-out>
	</testcase>
	<testcase name="Store.CutRows" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] Store.CutRows
tests/store_test.cpp:40: Skipped
this file cannot be made append-only
Google Test trace:
tests/store_test.cpp:31: cut 2 from the end
[  SKIPPED ] Store.CutRows (1 ms)
</system-out>
	</testcase>
	<testcase name="script" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>not run as uid 65534: setpriv is missing
</system-out>
	</testcase>
	<testcase name="examples.page" status="run">
		<system-out>Skipped part "a write onto a full disk": no loop device
</system-out>
	</testcase>
	<testcase name="Files.Ran" status="run">
		<system-out>[       OK ] Files.Ran (1 ms)
</system-out>
	</testcase>
</testsuite>
XML
cat >"$work/tools/ctest" <<'TOOL'
#!/bin/sh
while [ $# -gt 0 ]; do
  [ "$1" != --output-junit ] || cp "$RESULTS" "$2"
  shift
done
exit "$STATUS"
TOOL
chmod +x "$work/tools/ctest"
RESULTS=$work/results.xml
export RESULTS
# Every skip above, allowed.
cat >"$work/allowed" <<'LIST'
# A comment, and an empty line.

another-user Files.SkipAsRoot: the superuser may write a read-only file & folder
unchecked Store.CutRows: this file cannot be made append-only
unchecked script: not run as uid 65534: setpriv is missing
unchecked examples.page "a write onto a full disk": no loop device
LIST

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

expected="Skipped Files.SkipAsRoot: the superuser may write a read-only file & folder
Skipped Store.CutRows: this file cannot be made append-only
Skipped script: not run as uid 65534: setpriv is missing
Skipped examples.page \"a write onto a full disk\": no loop device"
# dev_test EXIT CTEST_EXIT [CI]: runs ./dev test after ctest exits so, and checks its exit and that
# it listed every skip.
dev_test() {
  status=0
  (
    if [ -n "${3:-}" ]; then CI=$3 && export CI; else unset CI; fi
    STATUS=$2 "$root/dev" test >"$work/out" 2>"$work/err"
  ) || status=$?
  said=$(grep '^Skipped ' "$work/out" || true)
  [ $status -eq "$1" ] && [ "$said" = "$expected" ] ||
    fail "after ctest's exit $2, CI ${3:-unset}, with the list $(cat "$root/tests/allowed_skips.txt" \
2>/dev/null || echo missing): ./dev test exit $status, said: $(cat "$work/out" "$work/err")"
}

# Outside CI, no list is read.
for ctest_status in 0 8; do
  dev_test $ctest_status $ctest_status
done
dev_test 0 0 false

# Under CI: the list as it stands, then with a change that makes a skip not allowed, and the skip
# that it names.
while IFS='|' read -r exit edit named; do
  sed "$edit" "$work/allowed" >"$root/tests/allowed_skips.txt"
  dev_test "$exit" 0 true
  [ -z "$named" ] || grep -qF -- "$named" "$work/err" ||
    fail "with the list edited by $edit, ./dev test did not name $named: $(cat "$work/err")"
done <<'TABLE'
0||
1|/examples.page/d|examples.page "a write onto a full disk", which
1|s/setpriv is missing/no temporary folder/|script, which
1|s/^unchecked Store/another-user Store/|Store.CutRows.unprivileged
TABLE
# A skip that is not allowed keeps ctest's own failure.
sed /examples.page/d "$work/allowed" >"$root/tests/allowed_skips.txt"
dev_test 8 8 true

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
