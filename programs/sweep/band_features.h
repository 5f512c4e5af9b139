#pragma once
// What a sweep shows at a glance: the lowest SWR, the bands where the SWR is
// 2 or less, the resonances (X = 0) and the largest gain; and the summary
// printed from them.

#include <string>
#include <vector>

#include "programs/sweep/sweep_point.h"

namespace zantrix::sweep {

// The first source's values at one frequency, as the chart and the summary
// use them.
struct ImpedanceSample {
    double frequencyMhz = 0;
    double resistance = 0;
    double reactance = 0;
    double swr = 0;
};

// A band where SWR <= 2. Its edges are interpolated linearly in SWR between
// the frequencies on either side; an edge that is the first or last
// frequency of the sweep is marked open, as the band may go on beyond it.
struct SwrBand {
    double lowMhz = 0;
    double highMhz = 0;
    bool openBelow = false;
    bool openAbove = false;
};

// A frequency where the reactance passes through zero, interpolated
// linearly between the frequencies on either side (or a frequency where it
// is exactly zero). Series: X rises through zero; parallel: X falls through
// zero (an antiresonance).
struct Resonance {
    double frequencyMhz = 0;
    double resistance = 0;  // R interpolated at that frequency
    bool series = true;
};

struct SweepFeatures {
    bool hasMinimumSwr = false;  // some finite SWR
    size_t minimumSwrIndex = 0;
    std::vector<SwrBand> bands;
    std::vector<Resonance> resonances;
};

// The standing-wave ratio at which a band is taken.
constexpr double kBandSwr = 2.0;

SweepFeatures findFeatures(const std::vector<ImpedanceSample>& samples);

// The largest gain over the whole sweep.
struct GainPeak {
    bool found = false;
    double gainDb = 0;
    float frequencyMhz = 0;
    Direction direction;
};

// The summary printed on stdout after a sweep of an antenna: the frequency
// count, the lowest SWR and its frequency, the 2:1 bands, the resonances,
// the largest gain, and a note on the loads when there are any.
std::string antennaSummary(const std::vector<ImpedanceSample>& samples,
                           const SweepFeatures& features, const GainPeak& peak,
                           const SweepLayout& layout, double z0);

// The summary of a sweep of a scatterer: the frequency count, where the
// cross sections are, and for each of the first directions
// (levels[d][i], dBsm, -999 where there is no field) the largest cross
// section and its frequency.
std::string scattererSummary(const std::vector<double>& frequenciesMhz,
                             const std::vector<Direction>& directions,
                             const std::vector<std::vector<double>>& levels,
                             const std::string& csvPath);

}  // namespace zantrix::sweep
