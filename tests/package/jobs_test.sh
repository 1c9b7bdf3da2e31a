#!/bin/sh
# A host project configured with jobs.cmake runs at most JOBS compilers and linkers at once, and
# without JOBS leaves that to the build tool.
# Usage: jobs_test.sh CMAKE JOBS_CMAKE
set -eu
cmake=$1
include=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'cmake_minimum_required(VERSION 3.25)\nproject(host C)\nadd_executable(host host.c)\n' \
  >"$work/CMakeLists.txt"
printf 'int main(void) { return 0; }\n' >"$work/host.c"

failures=0
# configure FOLDER [JOBS]: configures the project into FOLDER, with JOBS in the environment when
# given and without it otherwise.
configure() {
  if [ $# -eq 2 ]; then
    JOBS=$2 "$cmake" -S "$work" -B "$work/$1" -G Ninja -DCMAKE_PROJECT_INCLUDE="$include" >/dev/null
  else
    env -u JOBS "$cmake" -S "$work" -B "$work/$1" -G Ninja -DCMAKE_PROJECT_INCLUDE="$include" \
      >/dev/null
  fi
}

# Two depths, so that a depth fixed at either cannot pass.
for jobs in 2 3; do
  configure "capped$jobs" $jobs
  grep -A1 '^pool jobs$' "$work/capped$jobs/CMakeFiles/rules.ninja" | grep -qx "  depth = $jobs" ||
    { echo "FAILED: JOBS=$jobs set no pool of depth $jobs"; failures=$((failures + 1)); }
  [ "$(grep -c '^  pool = jobs$' "$work/capped$jobs/build.ninja")" -ge 2 ] || {
    echo "FAILED: JOBS=$jobs put neither the compile nor the link in the pool"
    failures=$((failures + 1))
  }
done

configure free
if grep -qx -e 'pool jobs' -e '  pool = jobs' "$work/free/CMakeFiles/rules.ninja" \
  "$work/free/build.ninja"; then
  echo "FAILED: without JOBS a pool was set"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ]
