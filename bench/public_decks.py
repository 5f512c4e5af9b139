#!/usr/bin/env python3
"""Tabulate the public decks' comparison written by public_decks.sh.

Arguments: DECKS_FOLDER WORK_FOLDER REFINEMENT...
The work folder holds, per deck NAME, the peer's output NAME.nec2c and its
console NAME.nec2c.console, and per refinement K the run's summary NAME.K.summary.
Each frequency the program reports is paired with the peer's output at the same
frequency, in order; every source of that frequency is compared in order.
"""
import math
import os
import re
import statistics
import sys

FREQUENCY = re.compile(r"FREQUENCY\s*[=:]\s*([-+0-9.Ee]+)\s*MHZ", re.I)
SOURCE_LINE = re.compile(
    r"^\s*(?:(\d+\.\d+)\s+)?tag (\d+) seg (\d+)\s+(-?[\d.]+(?:e[-+]?\d+)?) ([+-])j ([\d.]+(?:e[-+]?\d+)?)\s*(.*)$")
GAIN = re.compile(r"(-?[\d.]+) dBi")


def numbers(line):
    try:
        return [float(x) for x in line.split()]
    except ValueError:
        return None


def read_peer(path):
    """Entries [frequency, [impedance...], maximum gain or None] of the peer's output."""
    entries, frequency = [], None
    with open(path, errors="replace") as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        m = FREQUENCY.search(line)
        if m:
            frequency = float(m.group(1))
        if "ANTENNA INPUT PARAMETERS" in line:
            i += 3
            sources = []
            while i < len(lines):
                fields = lines[i].split()
                if len(fields) < 10:
                    break
                try:
                    sources.append(complex(float(fields[6]), float(fields[7])))
                except ValueError:
                    break
                i += 1
            entries.append([frequency, sources, None])
            continue
        if "RADIATION PATTERNS" in line and entries:
            i += 5
            best = entries[-1][2]
            while i < len(lines):
                fields = lines[i].split()
                values = numbers(" ".join(fields[:5])) if len(fields) >= 5 else None
                if not values:
                    break
                if values[4] > -999:
                    best = values[4] if best is None else max(best, values[4])
                i += 1
            entries[-1][2] = best
            continue
        i += 1
    return entries


def read_program(path):
    """Entries [frequency, [impedance...], maximum gain or None] of a run's summary."""
    entries = []
    with open(path, errors="replace") as f:
        for line in f:
            m = SOURCE_LINE.match(line)
            if not m:
                continue
            z = complex(float(m.group(4)), (1 if m.group(5) == "+" else -1) * float(m.group(6)))
            if m.group(1):
                g = GAIN.search(m.group(7))
                entries.append([float(m.group(1)), [z], float(g.group(1)) if g else None])
            elif entries:
                entries[-1][1].append(z)
    return entries


def pair(peer, program):
    """Impedance differences (per cent of the peer's |Z|) and gain differences (dB)."""
    dz, dg, start = [], [], 0
    for frequency, zs, gain in program:
        for j in range(start, len(peer)):
            f = peer[j][0]
            if f is not None and abs(f - frequency) <= 1e-4 * max(1.0, abs(f)):
                break
        else:
            continue
        start = j + 1
        for a, b in zip(zs, peer[j][1]):
            if abs(b) > 0:
                dz.append(100.0 * abs(a - b) / abs(b))
        if gain is not None and peer[j][2] is not None:
            dg.append(abs(gain - peer[j][2]))
    return dz, dg


def cards(deck):
    """The deck's card names with their first integer field."""
    found = set()
    with open(deck, errors="replace") as f:
        for line in f:
            fields = re.split(r"[\s,]+", line.strip())
            if not fields or not fields[0]:
                continue
            name = fields[0][:2].upper()
            first = fields[1] if len(fields) > 1 else ""
            found.add((name, first))
    return found


def groups(deck):
    c = cards(deck)
    names = {n for n, _ in c}
    out = []
    if any(n == "GN" and v in ("0", "2") for n, v in c):
        out.append("real ground")
    if "TL" in names or "NT" in names:
        out.append("networks")
    if any(n == "LD" and v == "5" for n, v in c):
        out.append("LD 5")
    return out


def fmt(values, worst=False):
    if not values:
        return "-"
    return "%.2f" % (max(values) if worst else statistics.median(values))


def main():
    decks, work, ks = sys.argv[1], sys.argv[2], sys.argv[3:]
    names = sorted(n[:-4] for n in os.listdir(decks) if n.endswith(".nec"))
    read = ran = 0
    pooled = {}
    print("%-32s %-22s %-6s" % ("deck", "groups", "refine") +
          " %8s %8s %8s  %s" % ("medZ%", "worstZ%", "maxdG", "status"))
    for name in names:
        peer_path = os.path.join(work, name + ".nec2c")
        console = open(os.path.join(work, name + ".nec2c.console"), errors="replace").read()
        peer = read_peer(peer_path) if os.path.exists(peer_path) else []
        peer_reads = "exit" not in console and bool(peer)
        read += peer_reads
        g = groups(os.path.join(decks, name + ".nec"))
        first = True
        for k in ks:
            summary = os.path.join(work, "%s.%s.summary" % (name, k))
            text = open(summary, errors="replace").read()
            program = read_program(summary) if "exit" not in text.splitlines()[-1:] else []
            runs = bool(program) and not any(l.startswith("exit") for l in text.splitlines())
            if first and runs and peer_reads:
                ran += 1
            if not runs:
                lines = [l for l in text.splitlines() if l.strip()]
                refusal = next((l for l in lines if l.startswith("Refused")),
                               lines[0] if lines else "no output")
                status = "not run: " + refusal[:70]
                dz = dg = []
            elif not peer_reads:
                status = "nec2c does not read it"
                dz = dg = []
            else:
                dz, dg = pair(peer, program)
                status = "%d impedances paired" % len(dz)
                # A run whose refinement made segments shorter than twice the
                # radius measures the thin-wire model's breakdown, not the
                # method: it is pooled apart.
                broken = "made them short: refine less" in text
                if broken:
                    status += "; --refine %s breaks the thin-wire model" % k
                for group in ["all"] + g + ([] if broken else ["all, thin wires"]):
                    zz, gg = pooled.setdefault((group, k), ([], []))
                    zz.extend(dz)
                    gg.extend(dg)
                if "real ground" in g:
                    # Against the peer's reflection-coefficient ground: the
                    # deck's own GN 0, or the GN 0 variant of its GN 2.
                    gn0_path = os.path.join(work, name + ".nec2c-gn0")
                    gn0 = read_peer(gn0_path) if os.path.exists(gn0_path) else peer
                    z0, g0 = pair(gn0, program)
                    zz, gg = pooled.setdefault(("real ground vs GN 0", k), ([], []))
                    zz.extend(z0)
                    gg.extend(g0)
                    if gn0 is not peer:
                        status += "; against nec2c GN 0: median %s, worst %s %%, gain %s dB" % (
                            fmt(z0), fmt(z0, True), fmt(g0, True))
            print("%-32s %-22s %-6s %8s %8s %8s  %s" % (
                name if first else "", ",".join(g) if first else "", k,
                fmt(dz), fmt(dz, True), fmt(dg, True), status))
            first = False
    print()
    print("nec2c reads %d of %d decks; zantrix-nec run runs %d of those" % (read, len(names), ran))
    print("%-20s %-6s %8s %8s %8s %8s %8s" % ("group", "refine", "pairs", "medZ%", "worstZ%",
                                               "medG", "maxdG"))
    for group in ["all", "all, thin wires", "real ground", "real ground vs GN 0", "networks", "LD 5"]:
        for k in ks:
            zz, gg = pooled.get((group, k), ([], []))
            print("%-20s %-6s %8d %8s %8s %8s %8s" % (group, k, len(zz), fmt(zz), fmt(zz, True),
                                                     fmt(gg), fmt(gg, True)))


if __name__ == "__main__":
    main()
