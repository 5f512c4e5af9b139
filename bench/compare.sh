#!/bin/sh
# Whole-process time and peak memory of ZANTRIX on bench/ground72.in against
# the peer program nec2c on bench/ground72.nec: the same eight parallel
# wires over perfect ground (72 pulses here, 72 segments there) with the
# same 361-direction gain pattern, measured side by side in one run.
#
# The sweep case: zantrix-sweep on bench/monopole72.in (the 72-pulse monopole
# over perfect ground, 364 directions) over 201 frequencies, on one thread and
# on every processor, against nec2c on bench/monopole72.nec (one FR card of
# the same 201 frequencies, RP at each); and the peak memory of the sweep for
# several numbers of jobs and for ten times the frequencies.
#
# Usage: bench/compare.sh [path/to/zantrix] [single|sweep|all]
#        (default: build/zantrix, all; zantrix-sweep is taken from the same
#        folder)
# Needs: nec2c and hyperfine (apt-get install -y nec2c hyperfine), /usr/bin/time.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
zantrix=$(cd "$(dirname "${1:-$here/../build/zantrix}")" && pwd)/$(basename "${1:-zantrix}")
sweep=$(dirname "$zantrix")/zantrix-sweep
cases=${2:-all}
answers=$here/ground72.in
deck=$here/ground72.nec

for tool in nec2c hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$zantrix" ] || { echo "compare.sh: no program at $zantrix" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

zrun="$zantrix < $answers > console.txt"
nrun="nec2c -i $deck -o nec.out"

echo "== machine: $(nproc) processors, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
if [ "$cases" != sweep ]; then
echo "== whole-process time (hyperfine, side by side)"
# Both run under sh -c (for the redirections); the third entry is that
# shell alone, to be subtracted by eye.
hyperfine -N --warmup 20 --min-runs 200 --export-json times.json \
    -n zantrix "sh -c '$zrun'" -n nec2c "sh -c '$nrun'" -n shell "sh -c true" 2>/dev/null |
    sed -n '/^Benchmark\|Time (mean\|Range\|Summary\|faster\|±/p'

# Mean times in milliseconds and their ratio.
python3 - times.json <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
for stat in ("mean", "median", "min"):
    z, n, s = (r[k][stat] * 1e3 for k in ("zantrix", "nec2c", "shell"))
    print(f"{stat:>6}: zantrix {z:.2f} ms, nec2c {n:.2f} ms, shell {s:.2f} ms;"
          f" zantrix/nec2c {z / n:.2f}, without the shell {(z - s) / (n - s):.2f}"
          f" (goal: at most 0.50)")
PY

echo "== peak memory (maximum resident set size)"
for name in zantrix nec2c; do
    if [ "$name" = zantrix ]; then cmd=$zrun; else cmd=$nrun; fi
    kb=$(/usr/bin/time -v sh -c "exec $cmd" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): *//p')
    echo "$name: $kb kB"
done
fi

[ "$cases" = single ] && exit 0
[ -x "$sweep" ] || { echo "compare.sh: no zantrix-sweep at $sweep" >&2; exit 1; }
cp "$here/monopole72.in" "$here/monopole72.nec" .
jobs=$(nproc)
s1="$sweep monopole72.in --mhz 200:400:1 --jobs 1 -o one"
sn="$sweep monopole72.in --mhz 200:400:1 --jobs $jobs -o all"
ns="nec2c -i monopole72.nec -o sweep.out"
echo "== sweep: 201 frequencies of the 72-pulse monopole, 364 directions each (hyperfine)"
hyperfine -N --warmup 2 --min-runs 10 --export-json sweep.json \
    -n "sweep --jobs 1" "$s1" -n "sweep --jobs $jobs" "$sn" -n nec2c "$ns" 2>/dev/null |
    sed -n '/^Benchmark\|Time (mean\|Range\|Summary\|faster\|±/p'
python3 - sweep.json "$jobs" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
jobs = sys.argv[2]
for stat in ("mean", "median", "min"):
    one, many, nec = (r[k][stat] * 1e3 for k in ("sweep --jobs 1", "sweep --jobs " + jobs, "nec2c"))
    print(f"{stat:>6}: jobs 1 {one:.1f} ms, jobs {jobs} {many:.1f} ms, nec2c {nec:.1f} ms;"
          f" jobs 1/nec2c {one / nec:.3f} (goal: at most 1), jobs {jobs}/nec2c {many / nec:.3f}"
          f" (goal: at most 0.125)")
PY
echo "== sweep: peak memory (maximum resident set size)"
rss() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): *//p'; }
for j in 1 4 "$jobs"; do
    echo "zantrix-sweep, 201 frequencies, --jobs $j: $(rss $sweep monopole72.in --mhz 200:400:1 --jobs "$j" -o mem) kB"
done
echo "zantrix-sweep, 2001 frequencies, --jobs $jobs: $(rss $sweep monopole72.in --mhz 200:400:0.1 --jobs "$jobs" -o mem) kB"
echo "zantrix-sweep, 2001 frequencies, --jobs 1: $(rss $sweep monopole72.in --mhz 200:400:0.1 --jobs 1 -o mem) kB"
echo "zantrix-sweep, 20001 frequencies, --jobs $jobs: $(rss $sweep monopole72.in --mhz 200:400:0.01 --jobs "$jobs" -o mem) kB"
echo "nec2c, 201 frequencies: $(rss nec2c -i monopole72.nec -o mem.out) kB"
