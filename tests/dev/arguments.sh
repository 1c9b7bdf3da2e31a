#!/bin/sh
# ./dev's command lines, run over stand-ins for the tools that it calls: each stand-in logs its
# name and arguments, one line a call, and does nothing else, so that nothing is built, installed
# or downloaded. The package query answers that every package is installed.
# ./dev runs as a copy in a folder of its own, so that what it clears and writes in its build
# folders is never the tree's own, whose tests may be running it.
# Usage: arguments.sh DEV
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools" "$work/caller" "$work/root/tools"
cp "$1" "$work/root/dev"
cp "$(dirname "$1")/tools/packages.txt" "$work/root/tools/packages.txt"
dev=$work/root/dev
cat >"$work/tools/stand-in" <<'TOOL'
#!/bin/sh
# Every package counts as installed.
if [ "$(basename "$0")" = dpkg-query ]; then
  printf installed
else
  echo "$(basename "$0") $*" >>"$DEV_LOG"
fi
TOOL
chmod +x "$work/tools/stand-in"
for tool in cmake ninja ctest dpkg-query apt-get sudo; do
  ln -s stand-in "$work/tools/$tool"
done
PATH=$work/tools:$PATH
DEV_LOG=$work/log
export PATH DEV_LOG
caller=$(cd "$work/caller" && pwd -P)

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# run EXIT [VARIABLE=VALUE...] -- ARGUMENT...: runs ./dev from the caller's folder with the
# arguments and the variables set, afresh, and checks its exit status.
run() {
  expected=$1
  shift
  settings=
  while [ "$1" != -- ]; do
    settings="$settings $1"
    shift
  done
  shift
  : >"$work/log"
  status=0
  # shellcheck disable=SC2086 # The settings are words for env.
  (cd "$work/caller" && env $settings "$dev" "$@") >"$work/out" 2>"$work/err" || status=$?
  [ $status -eq "$expected" ] || fail "./dev $*: exit $status, said: $(cat "$work/err")"
}

# logged PATTERN: a logged call matches the extended regular expression whole.
logged() {
  grep -qxE -- "$1" "$work/log" || fail "no call matches $1; the calls: $(cat "$work/log")"
}

# The line of the first logged call that matches the pattern.
line_of() {
  grep -nxE -- "$1" "$work/log" | head -n 1 | cut -d: -f1
}

run 0 -- --help
grep -q '^usage: ' "$work/out" || fail "--help: no usage on standard output"
[ ! -s "$work/log" ] || fail "--help ran tools: $(cat "$work/log")"

# A word that names no command is named, and the usage follows it on standard error.
for line in "bogus:unknown command bogus" ":no command"; do
  # shellcheck disable=SC2086 # No word at all for the empty line.
  run 2 -- ${line%%:*}
  [ "$(head -n 1 "$work/err")" = "./dev: ${line#*:}" ] && grep -q '^usage: ' "$work/err" &&
    [ ! -s "$work/out" ] || fail "./dev ${line%%:*}: said $(cat "$work/out" "$work/err")"
  [ ! -s "$work/log" ] || fail "./dev ${line%%:*} ran tools: $(cat "$work/log")"
done

run 2 -- install
grep -qF 'PREFIX is missing' "$work/err" || fail "install without PREFIX said: $(cat "$work/err")"
grep -q '^usage: ' "$work/err" || fail "install without PREFIX: no usage"
[ ! -s "$work/log" ] || fail "install without PREFIX ran tools: $(cat "$work/log")"

run 2 -- install a b
grep -q '^usage: ' "$work/err" || fail "install a b: no usage"
[ ! -s "$work/log" ] || fail "install a b ran tools: $(cat "$work/log")"

# A relative PREFIX names a folder below the caller's, and the install comes after the build.
run 0 JOBS=3 -- install out/prefix
logged "ninja -C build -j 3"
logged "cmake --install build --prefix $caller/out/prefix"
built=$(line_of "ninja -C build.*")
installed=$(line_of "cmake --install .*")
if [ -z "$built" ] || [ -z "$installed" ] || [ "$built" -ge "$installed" ]; then
  fail "install did not build before installing: $(cat "$work/log")"
fi

run 0 JOBS=3 -- test
logged "ninja -C build -j 3"
logged "ctest --test-dir build -j 3 .*"
# The words after the preset go to ctest.
run 0 -- test sanitize -R '^Files\.' --repeat until-fail:2
logged "ninja -C build-sanitize.*"
logged "ctest --test-dir build-sanitize .* -R \^Files\\\. --repeat until-fail:2"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
