#!/usr/bin/env bash
# reproduces.sh TRAINER BLOBS NETWORK EFFORT HASH [LIBRARY...]: retrains NETWORK briefly, from the
# committed filters, and checks that it comes out byte for byte as it always has on any x86-64
# machine. The LIBRARY files are the project's own that the trainer links, scanned with it.
set -euo pipefail
(($# >= 5)) || {
  echo "usage: reproduces.sh TRAINER BLOBS NETWORK EFFORT HASH [LIBRARY...]" >&2
  exit 2
}
trainer=$1 blobs=$2 network=$3 effort=$4 expected=$5
libraries=("${@:6}")

for tool in objdump grep sha256sum cut cp mkdir mktemp rm; do
  if ! command -v "$tool" >/dev/null; then
    echo "the check needs $tool, which is not on the PATH" >&2
    exit 1
  fi
done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/blobs"

# The processor's estimates of reciprocals and their square roots differ from one maker to another,
# so nothing that the trainer computes may start from them. Our layers are static archives: what the
# trainer takes of them is in its executable, but each archive is scanned whole, so that an estimate
# is found in the layer that holds it before any course reaches it. Debian's shared libraries carry
# a kernel for each kind of processor and choose one as they run; the trainer pins that choice
# (steady_arithmetic.h), and a scan could not tell the kernels it runs from those it never does.
readonly estimates=$'\t''v?(rsqrt|rcp)[0-9]*[ps][sdh]\b'
for file in "$trainer" "${libraries[@]}"; do
  objdump -d --no-show-raw-insn "$file" >"$folder/listing"
  # grep answers 1 when nothing matches and 2 when it fails.
  found=$(grep -m 3 -E "$estimates" "$folder/listing") || (($? == 1))
  if [[ -n $found ]]; then
    echo "$file uses the processor's estimated reciprocals, which differ between makers:"
    echo "$found"
    exit 1
  fi
done

cp "$blobs/features.bin" "$blobs/$network.bin" "$blobs/README.md" "$folder/blobs"
"$trainer" "$folder/blobs" --threads 1 --effort "$effort" "$network" >/dev/null
actual=$(sha256sum "$folder/blobs/$network.bin" | cut -d ' ' -f 1)
if [[ $actual != "$expected" ]]; then
  echo "$network came out as $actual instead of $expected"
  exit 1
fi
