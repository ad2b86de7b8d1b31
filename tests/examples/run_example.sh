#!/usr/bin/env bash
# Runs the example horn command file in a fresh directory and checks what it must leave behind:
# a clean exit, the object file with every object, a STEP model and a warning-free run.
set -euo pipefail
program=$1 kmd=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir"
"$program" "$kmd" horn.out horn.log > screen.txt
fail() { echo "example: $*"; cat screen.txt; exit 1; }
head -c 13 flare.stp | grep -qx "ISO-10303-21;" || fail "flare.stp is not a STEP file"
for name in f12 throat flare_profile flare; do
    grep -q "^$name " horn.kob || fail "object $name missing from horn.kob"
done
grep -q "Total time was" screen.txt || fail "the run did not end normally"
! grep -q "WARNING\|ERROR" screen.txt || fail "the run reported a problem"
grep -q "^ 40$" screen.txt || fail "the corrugated flare did not mesh into 40 modules"
echo "example: ok"
