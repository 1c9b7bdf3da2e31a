#!/bin/sh
# The installed hosts run from bin/ and find what they need below the prefix, not in the sources;
# the Java host's natives too, which lie in the project's own folder, so that lib/ holds no library
# but the versioned ones that hosts link, each with its links.
# Usage: installed.sh PREFIX DEMO_PICTURES SOURCE_ROOT
set -eu
prefix=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$2" photograph "$work/photo.jpg"
"$prefix/bin/capture" --version
corners=$("$prefix/bin/capture-java" detect "$work/photo.jpg")
echo "$corners"
[ "$(echo "$corners" | wc -w)" -eq 8 ]
! grep -F -e "$3" "$prefix/bin/capture-java"
# The fields of a zone that the natives judged.
"$prefix/bin/capture-java" fields "$work/photo.jpg" >"$work/fields"
grep -q '^MRZCheckDigitsVerification	true	' "$work/fields"
unversioned=$(find "$prefix/lib" -maxdepth 1 -name '*.so' ! -type l)
[ -z "$unversioned" ] || {
  echo "Unversioned in lib/: $unversioned" >&2
  exit 1
}
