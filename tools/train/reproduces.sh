#!/usr/bin/env bash
# reproduces.sh TRAINER BLOBS: retrains the smallest network briefly, from the committed filters,
# and checks that it comes out byte for byte as it always has on any x86-64 machine.
set -eu
trainer=$1 blobs=$2
readonly expected=396956ec3d546e05220d58aeb928e037d1563c72094112d2f8c003ab1ae816af
# The processor's estimates of reciprocals and their square roots differ from one maker to another,
# so nothing that the trainer computes may start from them.
if objdump -d --no-show-raw-insn "$trainer" | grep -qE $'\t''v?(rsqrt|rcp)[0-9]*[ps][sdh]\b'; then
  echo "the trainer uses the processor's estimated reciprocals, which differ between makers"
  exit 1
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$blobs/features.bin" "$blobs/arial_digits.bin" "$blobs/README.md" "$folder"
"$trainer" "$folder" --threads 1 --effort 0.05 arial_digits >/dev/null
actual=$(sha256sum "$folder/arial_digits.bin" | cut -d ' ' -f 1)
if [[ $actual != "$expected" ]]; then
  echo "arial_digits came out as $actual instead of $expected"
  exit 1
fi
