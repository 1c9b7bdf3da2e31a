#!/usr/bin/env bash
# reproduces.sh TRAINER BLOBS: retrains the smallest network briefly, from the committed filters,
# and checks that it comes out byte for byte as it always has on any x86-64 machine.
set -eu
trainer=$1 blobs=$2
readonly expected=124423fd0d87724eb9116045bd19093f85c3203a9a09f25e53c86f70f692d0cf
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$blobs/features.bin" "$blobs/arial_digits.bin" "$blobs/README.md" "$folder"
"$trainer" "$folder" --threads 1 --effort 0.05 arial_digits >/dev/null
actual=$(sha256sum "$folder/arial_digits.bin" | cut -d ' ' -f 1)
if [[ $actual != "$expected" ]]; then
  echo "arial_digits came out as $actual instead of $expected"
  exit 1
fi
