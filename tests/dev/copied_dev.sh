# Sourced by the tests that run a copy of ./dev: sets `work`, a folder removed on exit, and `root`,
# the copy's folder below it, with an empty package list, and puts on PATH stand-ins that do
# nothing for the tools that ./dev calls to build, with a package query that answers that every
# package is installed.
# Usage: . copied_dev.sh DEV
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$work/tools" "$root/tools"
cp "$1" "$root/dev"
: >"$root/tools/packages.txt"
cat >"$work/tools/stand-in" <<'TOOL'
#!/bin/sh
[ "$(basename "$0")" = dpkg-query ] && printf installed
exit 0
TOOL
chmod +x "$work/tools/stand-in"
for tool in cmake ninja dpkg-query apt-get sudo; do
  ln -s stand-in "$work/tools/$tool"
done
PATH=$work/tools:$PATH
export PATH
