#pragma once
// Reading the program's report OUTPUT for what the side-by-side check
// compares, from the first pass (up to its end time): the impedance of each
// source (Source Data) and the pattern rows (gain in dB, or radar cross
// section in dBsm).

#include <string>
#include <vector>

namespace zantrix::nec {

struct ProgramSource {
    int pulse = 0;
    bool defined = false;  // false when the report says the impedance is undefined
    double resistance = 0.0, reactance = 0.0;
};

struct ProgramDirection {
    double zenith = 0.0, azimuth = 0.0;
    double horizontal = -999.0, vertical = -999.0;
    // The power sum of the two components, -999 when neither has a field.
    double total = -999.0;
};

struct ProgramOutput {
    std::vector<ProgramSource> sources;
    std::vector<ProgramDirection> pattern;
    bool radarCrossSection = false;
};

ProgramOutput readProgramOutput(const std::string& report);

// The power sum 10 log10(10^(a/10) + 10^(b/10)) of two levels in dB, a level
// of -999 or less standing for no field.
double powerSum(double a, double b);

}  // namespace zantrix::nec
