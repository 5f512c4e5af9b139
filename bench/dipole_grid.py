#!/usr/bin/env python3
"""Writes a grid of parallel half-wave dipoles in free space as an answer
file for zantrix and as a deck for the peer program, with the same pulses:
each dipole of S + 1 segments carries S pulses here and is given S segments
there, so both solve a matrix of the same order N = dipoles x S (S = 11,
so that both feed the dipole's middle).

Usage: bench/dipole_grid.py PULSES PREFIX   (writes PREFIX.in and PREFIX.nec)
The dipoles are 0.5 m long (299.8 MHz), 1 mm thick, 0.3 m apart on a square
grid, 11 pulses each; the one at the grid's corner is fed at its centre, and
the gain is asked in 37 directions of one cut.
"""
import math
import sys

pulses, prefix = int(sys.argv[1]), sys.argv[2]
per = 11
dipoles = max(1, round(pulses / per))
side = math.ceil(math.sqrt(dipoles))

with open(prefix + ".in", "w") as a, open(prefix + ".nec", "w") as d:
    a.write(f"{dipoles}\n")
    d.write(f"CM {dipoles} parallel half-wave dipoles, {per} pulses each\nCE\n")
    for i in range(dipoles):
        x, y = 0.3 * (i % side), 0.3 * (i // side)
        a.write(f"{per + 1}\n{x:.3f} {y:.3f} -0.25\n0\n{x:.3f} {y:.3f} 0.25\n0\n0.001\n")
        d.write(f"GW {i + 1} {per} {x:.3f} {y:.3f} -0.25 {x:.3f} {y:.3f} 0.25 0.001\n")
    centre = (per + 1) // 2
    a.write("N\n299.8\n1\nA\n1\n" f"{centre} 1 0\n" "N\nY\n0 5 37\n0 0 1\n0\nN\nN\nN\n")
    d.write("GE 0\nFR 0 1 0 0 299.8 0\n"
            f"EX 0 1 {(per + 1) // 2} 0 1 0\n"
            "RP 0 37 1 1000 0 0 5 0\nEN\n")
