#pragma once
// The picture of a sweep as SVG. Antenna: the SWR above, R and X below,
// against frequency, with the minimum SWR, each 2:1 band and each resonance
// marked and labelled; the gain and the front-to-back ratio below them when
// the sweep computed a pattern. Scatterer: the total cross section of the first
// directions of the grid against frequency.

#include <cmath>
#include <string>
#include <vector>

#include "programs/sweep/band_features.h"
#include "programs/sweep/sweep_point.h"

namespace zantrix::sweep {

// The most directions a scatterer's picture draws; the CSV holds them all.
constexpr size_t kChartedDirections = 8;

// The pattern figures of one frequency, when the sweep computed a pattern.
struct PatternSample {
    double frequencyMhz = 0;
    double gainDbi = NAN;        // the maximum gain; NaN where no direction has field
    double frontToBackDb = NAN;  // NaN where the grid lacks the direction behind
};

// With pattern samples, two more panels below R and X: the maximum gain
// and the front-to-back ratio against frequency, the peak gain marked.
// Every label stays inside its panel and clear of the curves and of the
// other labels where there is room for it.
std::string antennaChartSvg(const std::string& title, const std::vector<ImpedanceSample>& samples,
                            const SweepFeatures& features, double z0,
                            const std::vector<PatternSample>& pattern = {});

// levels[d][i]: the total cross section (dBsm) of direction d at frequency
// i; -999 where there is no field, which leaves a gap in the curve.
std::string scattererChartSvg(const std::string& title, const std::vector<double>& frequenciesMhz,
                              const std::vector<Direction>& directions,
                              const std::vector<std::vector<double>>& levels);

}  // namespace zantrix::sweep
