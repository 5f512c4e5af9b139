#pragma once
// One frequency of a sweep, reduced to what the files and the summary use.
// Values that the program stores in single precision (impedances, power,
// pattern levels) are kept as those floats, so that printing them again
// gives the program's digits.

#include <string>
#include <vector>

namespace zantrix::sweep {

// The input impedance at one voltage source.
struct SourcePoint {
    int pulse = 0;
    float resistance = 0;  // ohms
    float reactance = 0;   // ohms
};

// A direction of the pattern grid, in degrees, as the program accumulates it.
struct Direction {
    float zenith = 0;
    float azimuth = 0;
};

// The levels of one direction: dB for an antenna, dBsm for a scatterer;
// -999 where a component has no field.
struct DirectionLevel {
    double total = 0;
    double vertical = 0;
    double horizontal = 0;
};

struct SweepPoint {
    float frequencyMhz = 0;

    // Antenna.
    std::vector<SourcePoint> sources;  // in the order of the answer file
    float inputPower = 0;              // watts, the sum over all sources
    // Sources fed in parallel at one point (SweepLayout::parallelFeed): the
    // impedance of the feed, V / (the sum of the source currents), its
    // resistance 2 P / |sum|^2 from the input power; not a number when no
    // current flows into the feed.
    bool hasFeed = false;
    double feedResistance = 0;
    double feedReactance = 0;
    bool hasMaxGain = false;  // a pattern with at least one field
    double maxGainDb = 0;
    Direction maxGainDirection;
    bool hasFrontToBack = false;  // the grid holds the back direction of the maximum
    double frontToBackDb = 0;

    // Scatterer: the directions of the grid and the cross section of each.
    std::vector<Direction> directions;
    std::vector<DirectionLevel> crossSections;

    // What the numerical health check says of this point: kHealthSound, or
    // its finding; empty when the arithmetic in use has no check.
    std::string health;
};

inline constexpr const char* kHealthSound = "sound";

// The pattern grid of a sweep: the same at every frequency.
struct SweepLayout {
    bool scatterer = false;
    std::vector<int> sourcePulses;      // antenna: one per source
    bool pattern = false;               // the answer file asks for one
    std::vector<Direction> directions;  // scatterer: of the pattern grid
    bool loads = false;                 // the answer file holds lumped loads
    // The loads are circuits of R, L and C (a deck's), evaluated at every
    // frequency, rather than the answer file's R + jX.
    bool circuitLoads = false;
    bool deck = false;  // the input is a NEC-2 deck, not an answer file
    // Several sources with the same voltage on pulses at one point: they
    // are fed in parallel, and the SWR, the summary and the s1p are the
    // feed's. Otherwise each source has an SWR of its own.
    bool parallelFeed = false;
    // The decimals of the frequency grid as typed, that the frequency column
    // and the s1p print (-1: the frequency's 9 significant digits).
    int frequencyDecimals = -1;
};

}  // namespace zantrix::sweep
