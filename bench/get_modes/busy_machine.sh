#!/usr/bin/env bash
# The example horn analysis (examples/horn_analysis.kmd, default settings: every core) timed on
# the machine as it is and again beside four CPU-bound processes; prints the median wall time of
# each and their ratio. Usage: bench/get_modes/busy_machine.sh [runs]   (default 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-5}"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
time_runs() {
    for _ in $(seq "$runs"); do
        local t0 t1
        t0=$(date +%s.%N)
        "$root/build/bin/zoral-analysis" "$root/examples/horn_analysis.kmd" run.out run.log > /dev/null
        t1=$(date +%s.%N)
        awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' 
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
idle=$(time_runs)
for _ in 1 2 3 4; do
    (while :; do :; done) &
done
busy=$(time_runs)
awk -v i="$idle" -v b="$busy" -v n="$runs" \
    'BEGIN { printf "median of %d runs: idle %.3f s, beside four CPU-bound processes %.3f s, ratio %.2f\n", n, i, b, b / i }' 
