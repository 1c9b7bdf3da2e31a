#!/bin/sh
# ./dev test, run from a copy of the script over stand-ins for the tools that build, and with the
# real ctest over a miniature project, names each test that ctest skipped or did not run as
# disabled, and each part that a test which ran left out, with the reason in all that it said,
# and none that ran; it exits as ctest did. Under CI it fails where a skip is not one that
# tests/allowed_skips.txt allows with that reason, or where the superuser skips a case that did not
# then pass as another user; and it names, and CI refuses, a test whose own ctest runs so that the
# skips of its tests go untold: not verbose, quiet or leaving tests out.
# Usage: skips.sh DEV CTEST
set -eu
. "$(dirname "$0")/copied_dev.sh" "$1"
ctest=$2
ln -s "$ctest" "$work/tools/ctest"
JOBS=2
export JOBS
# A miniature project for the real ctest, whose tests say what the outputs below hold: a case that
# gtest skipped, and that passed as another user; one that gtest skipped inside a trace's scope;
# one that gtest ran, and passed, though the set-up of its suite skipped, and one that it passed
# unrun when its program's set-up skipped; a script that skipped by its exit status; one that ran
# and left out a part; one that left out a part only after more than ctest keeps of a passed test's
# output; one disabled; one that runs a ctest of its own, verbose, as a package test does, whose
# inner tests skip by Google Test, by their exit status, disabled, by leaving out a part, and by a
# Google Test program that ran whole leaving out a disabled case; one that ran, and fails where
# RAN_EXIT says; and a Google Test program, run whole and told to be brief, that counted a disabled
# case without naming it.
mkdir -p "$root/build" "$root/tests" "$root/inner" "$root/project" "$work/said"
cat >"$work/say" <<'TOOL'
#!/bin/sh
cat "$(dirname "$0")/said/$1"
exit "$2"
TOOL
# outer_tests PACKAGE: the outer project, whose test "package" runs the command PACKAGE.
outer_tests() {
  cat >"$root/build/CTestTestfile.cmake" <<CMAKE
add_test(Files.SkipAsRoot sh $work/say Files.SkipAsRoot 0)
add_test(Files.SkipAsRoot.unprivileged sh $work/say Files.SkipAsRoot.unprivileged 0)
add_test(Store.CutRows sh $work/say Store.CutRows 0)
add_test(Scenes.Corners sh $work/say Scenes.Corners 0)
add_test(Engine.Starts sh $work/say Engine.Starts 0)
set_tests_properties(Files.SkipAsRoot Store.CutRows Scenes.Corners Engine.Starts PROPERTIES
                     SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(script sh $work/say script 77)
set_tests_properties(script PROPERTIES SKIP_RETURN_CODE 77)
add_test(examples.page sh $work/say examples.page 0)
add_test(Files.Long sh $work/say Files.Long 0)
add_test(Files.Off sh $work/say Files.Ran 0)
set_tests_properties(Files.Off PROPERTIES DISABLED TRUE)
add_test(package $1)
add_test(Files.Ran sh -c "sh $work/say Files.Ran \\\${RAN_EXIT:-0}")
add_test(Files.Brief sh $work/say Files.Brief 0)
CMAKE
}
outer_tests "$ctest --test-dir $root/inner --verbose -j 2"
cat >"$root/inner/CTestTestfile.cmake" <<CMAKE
add_test(Inner.Skips sh $work/say Inner.Skips 0)
add_test(inner_script sh $work/say inner_script 77)
set_tests_properties(inner_script PROPERTIES SKIP_RETURN_CODE 77)
add_test(Inner.Passes sh $work/say Inner.Passes 0)
add_test(Inner.Off sh $work/say Inner.Passes 0)
set_tests_properties(Inner.Off PROPERTIES DISABLED TRUE)
add_test(inner_program sh $work/say inner_program 0)
CMAKE
# A project that a package test builds, with --build-and-test, before its ctest runs its one test.
cat >"$root/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Host NONE)
enable_testing()
add_test(NAME host COMMAND sh $work/say inner_script 0)
CMAKE
cat >"$work/said/inner_program" <<'SAID'
[==========] Running 1 test from 1 test suite.
[ RUN      ] Inner.Now
[       OK ] Inner.Now (0 ms)
[ DISABLED ] Inner.DISABLED_Later
[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.

  YOU HAVE 1 DISABLED TEST

SAID
printf '%s\n' '[==========] 2 tests from 1 test suite ran. (0 ms total)' '[  PASSED  ] 2 tests.' '' \
  '  YOU HAVE 1 DISABLED TEST' '' >"$work/said/Files.Brief"
cat >"$work/said/Inner.Skips" <<'SAID'
[ RUN      ] Inner.Skips
tests/inner_test.cpp:7: Skipped
no camera
[  SKIPPED ] Inner.Skips (0 ms)
SAID
echo 'no Java runtime' >"$work/said/inner_script"
printf '%s\n' 'Skipped part "in words": said' '[       OK ] Inner.Passes (0 ms)' \
  >"$work/said/Inner.Passes"
cat >"$work/said/Files.SkipAsRoot" <<'SAID'
Running main() from gtest_main.cc
Note: Google Test filter = Files.SkipAsRoot
[ RUN      ] Files.SkipAsRoot
tests/files_test.cpp:12: Skipped
the superuser may write
a read-only file & folder

[  SKIPPED ] Files.SkipAsRoot (2 ms)
SAID
echo '[       OK ] Files.SkipAsRoot (1 ms)' >"$work/said/Files.SkipAsRoot.unprivileged"
cat >"$work/said/Store.CutRows" <<'SAID'
[ RUN      ] Store.CutRows
tests/store_test.cpp:40: Skipped
this file cannot be made append-only
Google Test trace:
tests/store_test.cpp:31: cut 2 from the end
[  SKIPPED ] Store.CutRows (1 ms)
SAID
cat >"$work/said/Scenes.Corners" <<'SAID'
Note: Google Test filter = Scenes.Corners
[==========] Running 1 test from 1 test suite.
[----------] Global test environment set-up.
[----------] 1 test from Scenes
tests/scenes_test.cpp:20: Skipped
no scene drawn
[ RUN      ] Scenes.Corners
[       OK ] Scenes.Corners (0 ms)
[----------] 1 test from Scenes (0 ms total)

[----------] Global test environment tear-down
[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
SAID
cat >"$work/said/Engine.Starts" <<'SAID'
Note: Google Test filter = Engine.Starts
[==========] Running 1 test from 1 test suite.
[----------] Global test environment set-up.
tests/engine_started.cpp:9: Skipped
no engine
to start
no engine
to start
[----------] Global test environment tear-down
[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
SAID
echo 'not run as uid 65534: setpriv is missing' >"$work/said/script"
echo 'Skipped part "a write onto a full disk": no loop device' >"$work/said/examples.page"
# 100,000 bytes before the part's line.
i=0
while [ $i -lt 2000 ]; do
  echo 'a line of what a long test said, forty-nine bytes'
  i=$((i + 1))
done >"$work/said/Files.Long"
echo 'Skipped part "after all that": the rest' >>"$work/said/Files.Long"
echo '[       OK ] Files.Ran (1 ms)' >"$work/said/Files.Ran"

# Every skip above, allowed.
cat >"$work/allowed" <<'LIST'
# A comment, and an empty line.

another-user Files.SkipAsRoot: the superuser may write a read-only file & folder
unchecked Store.CutRows: this file cannot be made append-only
unchecked Scenes.Corners: no scene drawn
unchecked Engine.Starts: no engine to start
unchecked script: not run as uid 65534: setpriv is missing
unchecked examples.page "a write onto a full disk": no loop device
unchecked Files.Long "after all that": the rest
unchecked Files.Off: disabled
unchecked package/Inner.Skips: no camera
unchecked package/inner_script: no Java runtime
unchecked package/Inner.Off: disabled
unchecked package/Inner.Passes "in words": said
unchecked package/inner_program/Inner.Later: disabled
unchecked Files.Brief: 1 disabled Google Test case that it does not name
LIST

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

expected="Skipped Files.SkipAsRoot: the superuser may write a read-only file & folder
Skipped Store.CutRows: this file cannot be made append-only
Skipped Scenes.Corners: no scene drawn
Skipped Engine.Starts: no engine to start
Skipped script: not run as uid 65534: setpriv is missing
Skipped examples.page \"a write onto a full disk\": no loop device
Skipped Files.Long \"after all that\": the rest
Skipped Files.Off: disabled
Skipped package/Inner.Skips: no camera
Skipped package/inner_script: no Java runtime
Skipped package/Inner.Passes \"in words\": said
Skipped package/Inner.Off: disabled
Skipped package/inner_program/Inner.Later: disabled
Skipped Files.Brief: 1 disabled Google Test case that it does not name"
# dev_test EXIT RAN_EXIT [CI]: runs ./dev test with Files.Ran exiting so, and checks its exit and
# that it listed every skip.
dev_test() {
  status=0
  (
    if [ -n "${3:-}" ]; then CI=$3 && export CI; else unset CI; fi
    RAN_EXIT=$2 "$root/dev" test >"$work/out" 2>"$work/err"
  ) || status=$?
  said=$(grep '^Skipped ' "$work/out" || true)
  [ $status -eq "$1" ] && [ "$said" = "$expected" ] ||
    fail "with Files.Ran's exit $2, CI ${3:-unset}, with the list $(cat \
"$root/tests/allowed_skips.txt" 2>/dev/null || echo missing): ./dev test exit $status, said: \
$(cat "$work/out" "$work/err")"
}

# Outside CI, no list is read; a failed test fails ctest, with its exit 8.
dev_test 0 0
dev_test 8 1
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
1|/after all that/d|Files.Long "after all that", which
1|/Scenes.Corners/d|Scenes.Corners, which
1|/Engine.Starts/d|Engine.Starts, which
1|/Files.Off/d|Files.Off, which
1|/Inner.Skips/d|package/Inner.Skips, which
1|/inner_script/d|package/inner_script, which
1|/Inner.Off/d|package/Inner.Off, which
1|/in words/d|package/Inner.Passes "in words", which
1|/Inner.Later/d|package/inner_program/Inner.Later, which
1|/Files.Brief/d|Files.Brief, which
TABLE
# A skip that is not allowed keeps ctest's own failure.
sed /examples.page/d "$work/allowed" >"$root/tests/allowed_skips.txt"
dev_test 8 1 true

# The test "package" run so that the skips of its tests go untold: ./dev test names it and why,
# and fails under CI; run so that they are told, through --build-and-test too, it names nothing.
# In the commands, INNER runs the inner project's ctest, PROJECT builds the project above.
cp "$work/allowed" "$root/tests/allowed_skips.txt"
inner="$ctest --test-dir $root/inner"
project="$ctest --build-and-test $root/project $work/project --build-generator \"Unix Makefiles\""
while IFS='|' read -r command why; do
  outer_tests "$(echo "$command" | sed "s|INNER|$inner|; s|PROJECT|$project|; s|CTEST|$ctest|g")"
  for ci in false true; do
    status=0
    CI=$ci "$root/dev" test >"$work/out" 2>"$work/err" || status=$?
    said=$(grep '^Untold skips of the tests that package runs: ' "$work/out" || true)
    refused=$(grep "^Not allowed to skip under CI: package, whose ctest leaves its tests' skips \
untold: " "$work/err" || true)
    if [ -z "$why" ]; then
      [ $status -eq 0 ] && [ -z "$said$refused" ]
    elif [ $ci = true ]; then
      [ $status -eq 1 ] && echo "$refused" | grep -qF -- "$why"
    else
      [ $status -eq 0 ] && echo "$said" | grep -qF -- "$why"
    fi || fail "package running $command, CI $ci: exit $status, said: $(cat "$work/out" "$work/err")"
  done
done <<'TABLE'
INNER --verbose -j 2|
INNER -V --output-on-failure|
PROJECT --test-command CTEST --verbose|
INNER -j 2|it runs without --verbose
INNER --output-on-failure|it runs without --verbose
INNER --quiet|it runs with --quiet, which says nothing of its tests
INNER --verbose --quiet|it runs with --quiet, which says nothing of its tests
INNER --verbose -E Inner.Off|it runs with -E, which leaves tests out unnamed
INNER --verbose -LE slow|it runs with -LE, which leaves tests out unnamed
INNER --verbose -R Inner|it runs with -R, which leaves tests out unnamed
INNER --verbose --tests-regex=Inner|it runs with --tests-regex, which leaves tests out unnamed
PROJECT --test-command CTEST --output-on-failure|it runs without --verbose
sh -c "INNER"|it said only how each of its tests ended
TABLE

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
