#!/bin/sh
# The public decks against the peer program nec2c: which decks nec2c reads,
# which `zantrix-nec run` runs, and on each deck run by both the input
# impedance difference (per cent of the peer's |Z|) and the maximum-gain
# difference (dB), at the deck's segmentation and with --refine 2 and 4.
# Over real ground GN 2 decks are also measured against the peer's GN 0,
# the reflection-coefficient approximation the program makes.
# The decks are read where they lie (only a GN 0 variant of a GN 2 deck is
# written, to the temporary folder); the outputs go to that folder, which
# is removed at the end.
#
# Usage: bench/public_decks.sh DECKS_FOLDER [path/to/zantrix-nec [refinements]]
#   refinements default to "1 2 4"; e.g. bench/public_decks.sh ../shared/nec-decks build/zantrix-nec "1"
# Needs nec2c (scripts/install-deps.sh --bench) and python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: public_decks.sh DECKS_FOLDER [zantrix-nec [refinements]]" >&2; exit 1; }
decks=$(cd "$1" && pwd)
runner=$(cd "$(dirname "${2:-$here/../build/zantrix-nec}")" && pwd)/$(basename "${2:-zantrix-nec}")
refinements=${3:-1 2 4}
for tool in nec2c python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "public_decks.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$runner" ] || { echo "public_decks.sh: no program at $runner" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for deck in "$decks"/*.nec; do
    name=$(basename "$deck" .nec)
    # nec2c writes its output beside nothing: the deck is only read.
    timeout 600 nec2c -i "$deck" -o "$work/$name.nec2c" >"$work/$name.nec2c.console" 2>&1 \
        || echo "exit $?" >>"$work/$name.nec2c.console"
    # Over GN 2 the program takes the reflection-coefficient ground, as the
    # peer's GN 0 does: a temporary copy of the deck with GN 0 in place of
    # GN 2 measures the program against the peer's same approximation.
    if grep -qiE '^GN[ ,]+2[ ,]' "$deck"; then
        sed -E 's/^([Gg][Nn][ ,]+)2([ ,])/\10\2/' "$deck" >"$work/$name.gn0.nec"
        timeout 600 nec2c -i "$work/$name.gn0.nec" -o "$work/$name.nec2c-gn0" >/dev/null 2>&1 || true
    fi
    for k in $refinements; do
        if [ "$k" = 1 ]; then refine=""; else refine="--refine $k"; fi
        # shellcheck disable=SC2086
        timeout 600 "$runner" run "$deck" $refine -o "$work/$name.$k.report" \
            >"$work/$name.$k.summary" 2>&1 || echo "exit $?" >>"$work/$name.$k.summary"
    done
done
python3 "$here/public_decks.py" "$decks" "$work" $refinements
