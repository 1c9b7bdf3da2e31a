#!/usr/bin/env bash
# run_door.sh PROGRAM DOOR: fuzzes one door. An input that breaks it lands in findings/DOOR, from
# where the tests replay it.
set -eu
program=$1 door=$2
corpus=$(dirname "$program")/corpus/$door
findings=$(dirname "$0")/findings/$door
mkdir -p "$corpus" "$findings"

if FUZZ_DOOR=$door FUZZ_CORPUS=$corpus "$program" "$corpus" "$findings" \
  -artifact_prefix="$findings/" -max_total_time="${FUZZ_SECONDS:-300}" -timeout=20 \
  -report_slow_units=20 -max_len=65536 >"$corpus.log" 2>&1; then
  echo "$door: $(tail -n 1 "$corpus.log")"
else
  echo "$door: FAILED, see $corpus.log"
  exit 1
fi
