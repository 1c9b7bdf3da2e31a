# The checks that the hosts' tests share, for sourcing: fail counts a failed check, and expect runs
# a command that must refuse with one line.

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# expect PATTERN COMMAND...: the command exits with 1, prints nothing, and says one line that
# matches PATTERN whole.
expect() {
  pattern=$1
  shift
  status=0
  "$@" >out 2>err || status=$?
  [ $status -eq 1 ] && [ ! -s out ] && [ "$(wc -l <err)" -eq 1 ] && grep -qxE -- "$pattern" err ||
    fail "$*: exit $status, said: $(cat out err)"
}
