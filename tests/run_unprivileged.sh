#!/bin/sh
# Runs a test program's cases as another user, for the cases that the superuser skips: a folder or
# a file that refuses to be written, or read, refuses nothing to the superuser. The user gets a
# temporary folder of its own, made where it can reach one and removed afterwards, and runs a copy
# of the program kept there: the build tree may lie in a folder that only its owner may enter, so
# the cases must read nothing of the source or build tree.
# Exits 77, which the test takes for a skip, where the cases cannot be run so; under CI, which must
# run them, fails there instead.
# Usage: run_unprivileged.sh ID PROGRAM ARGUMENT...
# ID is a number, given as both the user and the group: it need not have a name.
set -eu
id=$1
program=$2
shift 2
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: not run as uid $id, which CI must: $1"
    exit 1
  fi
  echo "not run as uid $id: $1"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the tests run as uid $(id -u), who ran these cases with the others"
command -v setpriv >/dev/null || skip "setpriv is missing"
as_user() { setpriv --reuid="$id" --regid="$id" --clear-groups -- "$@"; }
as_user true || skip "setpriv cannot run a command as that user here"

copy=${program##*/}
stage=
trap '[ -z "$stage" ] || rm -rf "$stage"' EXIT
for parent in ${TMPDIR:+"$TMPDIR"} /tmp; do
  stage=$(mktemp -d "$parent/unprivileged.XXXXXX") || continue
  cp -- "$program" "$stage/$copy"
  chown -R "$id:$id" "$stage"
  if as_user test -w "$stage" -a -x "$stage/$copy"; then break; fi
  rm -rf "$stage"
  stage=
done
[ -n "$stage" ] || skip "no temporary folder that the user can reach and run a program in"

status=0
(cd "$stage" && TMPDIR=$stage HOME=$stage as_user "./$copy" "$@") >"$stage/.output" 2>&1 ||
  status=$?
cat "$stage/.output"
# A filter that names no case runs none, and passes.
if [ $status -eq 0 ] && grep -q '^\[==========\] 0 tests from' "$stage/.output"; then
  echo "FAILED: no case of $copy matches $*"
  status=1
fi
exit $status
