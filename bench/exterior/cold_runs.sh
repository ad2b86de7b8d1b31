#!/usr/bin/env bash
# The open-ended guide (radius 10 mm, wall 1 mm, outer wall 150 mm, 12 GHz) analysed by a fresh
# zoral-analysis at exterior segmentation accuracies 15, 60, 120 and 240, in turn with a sweep of 8
# frequencies of the example horn with its outside, all on one thread and one core: a fresh process
# pays for every page of its matrices, which the benchmark's repeated runs do not see. Prints the
# median wall time per frequency of each and the guide's cost in example frequencies, in wall time
# and in processor time (user and system), the steadier of the two on a busy host.
# Usage: bench/exterior/cold_runs.sh [runs] [core]   (default 5 runs, core 0); ZORAL_ANALYSIS names
# another program to time (an earlier build, say), else build/bin/zoral-analysis.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${ZORAL_ANALYSIS:-$root/build/bin/zoral-analysis}"
runs="${1:-5}"
core="${2:-0}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
guide() {
    cat <<KMD
command object g12 create frequency
command object g12 set ( frequency_list : sequence(12 GHz) )
command object wg create circular_waveguide_section
command object wg set ( radius : 10 mm, length : 20 mm, conductivity : 5.8e7 S/m )
command object guide_outside create piecewise_linear_exterior
command object guide_outside set ( length_unit : mm, snap_to_aperture : on, nodes : table(0 11 -150 11) )
command object guide create combined_horn_section
command object guide set ( horn_sections : sequence(ref(wg)), horn_exterior : ref(guide_outside) )
command object g create corrugated_horn_mode_matching
command object g set ( frequency : ref(g12), horn : ref(guide), exterior_analysis : on, &
                       exterior_segmentation_accuracy : $1, output_file_name : "g.edi", coef_file_name : "g.bin" )
command object g get_modes
quit
KMD
}
# The example horn's objects from examples/horn_analysis.kmd, analysed over 8 frequencies.
{
    sed -n '/^command object feed create/,/horn_exterior : ref(outside) )/p' "$root/examples/horn_analysis.kmd"
    cat <<'KMD'
command object sweep create frequency
command object sweep set ( frequency_list : sequence(14 GHz, 14.25 GHz, 14.5 GHz, 14.75 GHz, 15 GHz, &
                           15.25 GHz, 15.5 GHz, 15.75 GHz) )
command object ex create corrugated_horn_mode_matching
command object ex set ( frequency : ref(sweep), horn : ref(horn), exterior_analysis : on, &
                        output_file_name : "ex.edi", coef_file_name : "ex.bin" )
command object ex get_modes
quit
KMD
} > example.kmd
for a in 15 60 120 240; do guide "$a" > "guide_$a.kmd"; done
seconds() {  # one fresh run of the command file $1 on one thread and one core: wall and processor seconds
    local TIMEFORMAT='%3R %3U %3S' t
    t=$( { time OMP_NUM_THREADS=1 taskset -c "$core" "$program" "$1" run.out run.log > /dev/null; } 2>&1 )
    awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<< "$t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "load: $(uptime)"
for a in 15 60 120 240; do
    : > "g$a.txt"
    : > "e$a.txt"
    for _ in $(seq "$runs"); do
        seconds example.kmd | awk '{ print $1 / 8, $2 / 8 }' >> "e$a.txt"
        seconds "guide_$a.kmd" >> "g$a.txt"
    done
    g=$(cut -d' ' -f1 "g$a.txt" | median)
    e=$(cut -d' ' -f1 "e$a.txt" | median)
    gc=$(cut -d' ' -f2 "g$a.txt" | median)
    ec=$(cut -d' ' -f2 "e$a.txt" | median)
    awk -v a="$a" -v g="$g" -v e="$e" -v gc="$gc" -v ec="$ec" 'BEGIN { printf "accuracy %3d: guide %.3f s per frequency, example %.1f ms per frequency, guide = %.1f example frequencies (%.1f in processor time)\n", a, g, 1e3 * e, g / e, gc / ec }'
done
