#pragma once
// The frequencies of a sweep: START:STOP:STEP in MHz, typed as decimal
// numbers, turned into the single-precision frequencies the program would
// read from the same text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zantrix::sweep {

// The largest number of frequencies a sweep takes.
constexpr size_t kMaxFrequencies = 100000;

struct FrequencyGrid {
    bool ok = false;
    std::vector<float> frequenciesMhz;  // ascending, START first
    // The decimals of the grid as typed: the most that START or STEP is
    // written with (an exponent counted in), so that every grid value is a
    // whole number of them (13:14:0.01 gives 2, and point 52 prints as 13.52).
    int decimals = 0;
    std::string error;                  // why the range was refused
};

// Reads "START:STOP:STEP". The grid is START + i * STEP for i = 0, 1, ...,
// as far as the point nearest STOP: a STOP that lies on the grid is
// included even when the decimal step does not add up exactly, and the last
// point lies within half a step of STOP. Each point is formed in double
// precision and rounded once to single precision; START itself is rounded
// directly from its text, as the program reads a typed frequency.
//
// Refused: a malformed range (not three numbers separated by colons, or a
// number that cannot be read or is not finite), START <= 0, STEP <= 0,
// STOP < START, and more than kMaxFrequencies points.
FrequencyGrid makeFrequencyGrid(std::string_view range);

// The decimals a number is typed with: the digits after its point, less
// its exponent ("0.01" 2, "5e-3" 3, "1.5e2" 0).
int typedDecimals(std::string_view text);

}  // namespace zantrix::sweep
