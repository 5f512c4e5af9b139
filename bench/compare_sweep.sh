#!/bin/sh
# The sweep case: zantrix-sweep on bench/monopole72.in (the 72-pulse monopole
# over perfect ground, 364 directions) over 201 frequencies, on one thread and
# on every processor, against nec2c on bench/monopole72.nec (one FR card of
# the same 201 frequencies, RP at each), side by side under hyperfine; then
# the peak memory of the sweep for several numbers of jobs and for ten and a
# hundred times the frequencies. bench/compare.sh runs it after its own case.
#
# Usage: bench/compare_sweep.sh [path/to/zantrix-sweep]
#        (default: build/zantrix-sweep)
# Needs nec2c, hyperfine and /usr/bin/time; installs them when missing
# (scripts/install-deps.sh --bench).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
sweep=$(cd "$(dirname "${1:-$here/../build/zantrix-sweep}")" && pwd)/$(basename "${1:-zantrix-sweep}")

"$here/../scripts/install-deps.sh" --bench >&2
for tool in nec2c hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "compare_sweep.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$sweep" ] || { echo "compare_sweep.sh: no zantrix-sweep at $sweep" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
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
