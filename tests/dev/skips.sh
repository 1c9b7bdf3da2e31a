#!/bin/sh
# ./dev test, run from a copy of the script over stand-ins for the tools that it calls, names each
# test that ctest skipped with the reason in its output, and none that ran; it exits as ctest did.
# Usage: skips.sh DEV
set -eu
. "$(dirname "$0")/copied_dev.sh" "$1"
mkdir -p "$root/build/Testing/Temporary"
# Results as ctest writes them: a case that gtest skipped, one that a script skipped by its exit
# status, and one that ran.
cat >"$work/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="3" failures="0" disabled="0" skipped="2">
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
	<testcase name="script" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>not run as uid 65534: setpriv is missing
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

failures=0
for ctest_status in 0 8; do
  status=0
  STATUS=$ctest_status "$root/dev" test >"$work/out" 2>&1 || status=$?
  said=$(grep '^Skipped ' "$work/out" || true)
  expected="Skipped Files.SkipAsRoot: the superuser may write a read-only file & folder
Skipped script: not run as uid 65534: setpriv is missing"
  if [ $status -ne $ctest_status ] || [ "$said" != "$expected" ]; then
    echo "FAILED: after ctest's exit $ctest_status, ./dev test exit $status, said: $(cat "$work/out")"
    failures=$((failures + 1))
  fi
done
if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
