#!/bin/sh
# Whole-process time and peak memory of ZANTRIX on bench/ground72.in against
# the peer program nec2c on bench/ground72.nec: the same eight parallel
# wires over perfect ground (72 pulses here, 72 segments there) with the
# same 361-direction gain pattern, measured side by side in one run.
#
# Usage: bench/compare.sh [path/to/zantrix [option [structure]]]   (default: build/zantrix)
#   bench/compare.sh build/zantrix --precise   measures the precise arithmetic
#   bench/compare.sh build/zantrix "" monopole72   the 72-pulse monopole over
#       perfect ground (bench/monopole72.in against bench/monopole72_single.nec,
#       its one frequency and 364 directions) instead of bench/ground72
# The goal printed is that of the arithmetic: the default run (with its
# health check) at most 0.6 of the peer's time, --precise at most 0.3.
# Needs nec2c, hyperfine and /usr/bin/time; installs them when missing
# (scripts/install-deps.sh --bench).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
zantrix=$(cd "$(dirname "${1:-$here/../build/zantrix}")" && pwd)/$(basename "${1:-zantrix}")
option=${2:-}
structure=${3:-ground72}
case $structure in
    ground72) answers=$here/ground72.in deck=$here/ground72.nec ;;
    monopole72) answers=$here/monopole72.in deck=$here/monopole72_single.nec ;;
    *) echo "compare.sh: no structure $structure (ground72 or monopole72)" >&2; exit 1 ;;
esac

"$here/../scripts/install-deps.sh" --bench >&2
for tool in nec2c hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$zantrix" ] || { echo "compare.sh: no program at $zantrix" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The console goes to /dev/null: nec2c shows nothing on its own, and a
# console file truncated at every run costs the filesystem's release of its
# blocks (some tenths of a millisecond on this machine's disk, mounted with
# discard), which nec2c, its output empty, never pays.
zrun="$zantrix $option < $answers > /dev/null"
nrun="nec2c -i $deck -o nec.out"

echo "== machine: $(nproc) processors, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
echo "== whole-process time (hyperfine, side by side)"
# Both run under sh -c (for the redirections); the third entry is that
# shell alone, to be subtracted by eye.
hyperfine -N --warmup 20 --min-runs 200 --export-json times.json \
    -n zantrix "sh -c '$zrun'" -n nec2c "sh -c '$nrun'" -n shell "sh -c true" 2>/dev/null |
    sed -n '/^Benchmark\|Time (mean\|Range\|Summary\|faster\|±/p'

# Mean times in milliseconds and their ratio.
python3 - times.json "$option" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
goal = "0.30" if sys.argv[2] == "--precise" else "0.60"
for stat in ("mean", "median", "min"):
    z, n, s = (r[k][stat] * 1e3 for k in ("zantrix", "nec2c", "shell"))
    print(f"{stat:>6}: zantrix {z:.2f} ms, nec2c {n:.2f} ms, shell {s:.2f} ms;"
          f" zantrix/nec2c {z / n:.2f}, without the shell {(z - s) / (n - s):.2f}"
          f" (goal: at most {goal})")
PY

echo "== peak memory (maximum resident set size)"
for name in zantrix nec2c; do
    if [ "$name" = zantrix ]; then cmd=$zrun; else cmd=$nrun; fi
    kb=$(/usr/bin/time -v sh -c "exec $cmd" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): *//p')
    echo "$name: $kb kB"
done

# The sweep case, when zantrix-sweep is built beside the program.
if [ "$structure" = ground72 ] && [ -x "$(dirname "$zantrix")/zantrix-sweep" ]; then
    sh "$here/compare_sweep.sh" "$(dirname "$zantrix")/zantrix-sweep"
fi
