#!/bin/sh
# The installed hosts run from bin/ and find what they need below the prefix, not in the sources.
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
