#!/bin/sh
# Whole-process time and peak memory of zantrix --precise (on every
# processor and on one thread) against the peer program nec2c on the same
# structures: grids of parallel half-wave dipoles of 300, 1,000, 2,000 and
# 4,000 pulses (bench/dipole_grid.py writes both the answer file and the
# deck), side by side in one run. Each size runs `repeats` times (3 up to
# 1,000 pulses, once beyond) and the median is shown. The goals: on every
# processor at most 0.05 of the peer's time at 2,000 and 4,000 pulses; on
# one thread at most 0.3; peak memory at most 1.1 x 16 N^2 bytes + 64 MB.
#
# Usage: bench/compare_scale.sh [path/to/zantrix] [sizes...]
#   (default: build/zantrix, 300 1000 2000 4000)
# Needs nec2c, python3 and /usr/bin/time; installs the packages when missing
# (scripts/install-deps.sh --bench). The
# machine is shared: the load average is printed with every size.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
zantrix=$(cd "$(dirname "${1:-$here/../build/zantrix}")" && pwd)/$(basename "${1:-zantrix}")
[ $# -gt 0 ] && shift
sizes=${*:-300 1000 2000 4000}

"$here/../scripts/install-deps.sh" --bench >&2
for tool in nec2c python3 /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "compare_scale.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$zantrix" ] || { echo "compare_scale.sh: no program at $zantrix" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One run: "seconds kilobytes" of the whole process.
measure() {
    /usr/bin/time -f "%e %M" -o t.txt sh -c "$1" >/dev/null 2>&1
    cat t.txt
}

# The median of `repeats` runs of a command: "seconds kilobytes".
median() {
    : > runs.txt
    i=0
    while [ "$i" -lt "$2" ]; do
        measure "$1" >> runs.txt
        i=$((i + 1))
    done
    sort -n runs.txt | sed -n "$((($2 + 1) / 2))p"
}

echo "== machine: $(nproc) processors, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
printf '%6s %22s %22s %22s %8s %8s %10s %s\n' pulses "all threads s (MB)" "one thread s (MB)" \
    "nec2c s (MB)" all/nec one/nec "mem goal" "load"
for n in $sizes; do
    python3 "$here/dipole_grid.py" "$n" grid
    pulses=$(python3 -c "print(max(1, round($n / 11)) * 11)")
    repeats=1
    [ "$n" -le 1000 ] && repeats=3
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    all=$(median "$zantrix --precise < grid.in" "$repeats")
    one=$(median "$zantrix --precise --threads 1 < grid.in" "$repeats")
    peer=$(median "nec2c -i grid.nec -o grid.out" "$repeats")
    grep -m 1 "Impedance" OUTPUT > z.txt || true
    python3 - "$pulses" "$all" "$one" "$peer" "$load" <<'PY'
import sys
n = int(sys.argv[1])
(a, am), (o, om), (p, pm) = (map(float, s.split()) for s in sys.argv[2:5])
goal = (1.1 * 16 * n * n + 64e6) / 1e6
print(f"{n:6d} {a:12.2f} ({am / 1024:6.0f}) {o:12.2f} ({om / 1024:6.0f}) {p:12.2f} ({pm / 1024:6.0f})"
      f" {a / p:8.3f} {o / p:8.3f} {goal:8.0f} MB {sys.argv[5]}")
PY
    sed 's/^ */        zantrix: /' z.txt
    awk '/ANTENNA INPUT PARAMETERS/ {f = 1} f && /^ *1 +[0-9]+ / {print "        nec2c: " $7 " +j " $8 " ohms"; exit}' grid.out
done
