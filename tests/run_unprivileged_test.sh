#!/bin/sh
# run_unprivileged.sh, where it cannot run the cases as another user: without setpriv on the path,
# or not run by the superuser. A developer's run skips them, with the reason; CI's fails.
# Usage: run_unprivileged_test.sh RUN_UNPRIVILEGED
set -eu
script=$1
shell=$(command -v sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every tool that the script calls but setpriv.
mkdir "$work/tools"
for tool in id mktemp cp chown rm cat grep true; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done

failures=0
while IFS='|' read -r ci expected said; do
  status=0
  PATH=$work/tools CI=$ci "$shell" "$script" 65534 "$work/tools/true" >"$work/out" 2>&1 ||
    status=$?
  if [ $status -ne "$expected" ] || ! grep -q "^$said" "$work/out"; then
    echo "FAILED: with CI '$ci': exit $status, said: $(cat "$work/out")"
    failures=$((failures + 1))
  fi
done <<'TABLE'
|77|not run as uid 65534: 
false|77|not run as uid 65534: 
true|1|FAILED: not run as uid 65534, which CI must: 
TABLE
[ $failures -eq 0 ] && echo "all passed"
