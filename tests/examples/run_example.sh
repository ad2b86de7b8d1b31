#!/usr/bin/env bash
# Runs the example horn command file in a fresh directory and checks what it must leave behind:
# a clean exit, the object file with every object, a STEP model, the analysis with its return loss
# and beam parameters per frequency in the out file, the EDI result file and the binary results
# file, the pattern cuts in a legacy cut file and an EDI field file, and a warning-free run.
set -euo pipefail
program=$1 kmd=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir"
# Idle OpenMP threads sleep rather than spin, so that the run keeps its pace beside other tests.
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
"$program" "$kmd" horn.out horn.log > screen.txt < /dev/null
fail() { echo "example: $*"; cat screen.txt; exit 1; }
head -c 13 horn.stp | grep -qx "ISO-10303-21;" || fail "horn.stp is not a STEP file"
for name in f15 feed mc_profile converter flare_profile flare outside horn; do
    grep -q "^$name " horn.kob || fail "object $name missing from horn.kob"
done
grep -q "Total time was" screen.txt || fail "the run did not end normally"
! grep -q "WARNING\|ERROR" screen.txt || fail "the run reported a problem"
grep -q "^ Number of exterior segments : [1-9]" screen.txt || fail "the outside of the horn was not meshed"
for f in "14.000 GHz" "15.000 GHz" "16.000 GHz"; do
    grep -q "^ #[1-3]/3     $f .*+ext .* dB$" horn.out || fail "no return loss with the outside at $f"
    grep -q "^ $f .* dB .* dBi .* dB at .* deg$" horn.out || fail "no beam parameters at $f"
done
grep -q "^ Beam widths (deg) and phase centres" horn.out || fail "no beam widths in the out file"
grep -q "<Variable Name=\"horn1_OnAxisDirectivity\"" horn1.edi || fail "horn1.edi holds no directivity"
head -c 25 horn1.bin | grep -q "ZORAL BINARY DATA VERSION" || fail "horn1.bin is not a results file"
# The pattern cuts: 3 frequencies x 3 planes of 181 points, each block a text and a header line.
[ "$(wc -l < pattern.cut)" -eq 1647 ] || fail "pattern.cut does not hold 9 cuts of 181 points"
grep -q "Field:RadiationPattern" pattern.edi || fail "pattern.edi holds no radiation pattern"
echo "example: ok"
