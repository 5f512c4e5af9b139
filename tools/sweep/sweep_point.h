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
    bool hasMaxGain = false;           // a pattern with at least one field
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
};

}  // namespace zantrix::sweep
