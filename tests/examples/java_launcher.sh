#!/bin/sh
# The Java host's launcher runs the Java of JAVA_HOME when it is set, else the one on the PATH, and
# says so when there is none.
# Usage: java_launcher.sh CAPTURE_JAVA
set -eu
capture_java=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# A Java that records how it was called, in the folder above its bin/.
for home in home path; do
  mkdir -p "$home/bin"
  printf '#!/bin/sh\necho "$*" >"${0%%/bin/java}/called"\n' >"$home/bin/java"
  chmod +x "$home/bin/java"
done
mkdir -p empty/bin tools
# The launcher's tools, on a PATH without a Java.
for tool in dirname readlink; do ln -s "$(command -v $tool)" tools/$tool; done

JAVA_HOME=$work/home PATH="$work/path/bin:$PATH" "$capture_java" --version ||
  fail "JAVA_HOME's Java failed"
grep -q 'capture.Main --version$' home/called 2>/dev/null && [ ! -e path/called ] ||
  fail "JAVA_HOME's Java was not the one called"

(unset JAVA_HOME && PATH="$work/path/bin:$PATH" "$capture_java" --version) ||
  fail "the PATH's Java failed"
grep -q 'capture.Main --version$' path/called 2>/dev/null || fail "the PATH's Java was not called"

# expect TEXT COMMAND...: the command exits with 1 and says TEXT.
expect() {
  text=$1
  shift
  status=0
  "$@" >out 2>err || status=$?
  [ $status -eq 1 ] && grep -qF -- "$text" err || fail "$*: exit $status, said: $(cat err)"
}
expect "capture-java: JAVA_HOME is $work/empty, but $work/empty/bin/java is not a program" \
  env JAVA_HOME="$work/empty" "$capture_java" --version
chmod -x home/bin/java
expect "$work/home/bin/java is not a program" env JAVA_HOME="$work/home" "$capture_java" --version
expect "capture-java: no java on the PATH, and JAVA_HOME is not set" \
  env -u JAVA_HOME PATH="$work/tools" "$capture_java" --version

[ $failures -eq 0 ]
