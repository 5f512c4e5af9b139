#pragma once
// The short summary of an analysis that the program shows on a terminal
// after the report of each pass: the impedance of every source with its SWR
// against 50 ohms and, when the pass computed a pattern, the largest gain
// (or radar cross section) with its direction. The report file has the full
// results; the summary is for the user at the screen and is never written
// to OUTPUT, so a piped run's console transcript stays as it was.

#include <string>
#include <vector>

#include "core/model_state.h"

namespace zantrix {

// The reference impedance of the summary's SWR.
constexpr double kSummaryReferenceOhms = 50.0;

// The lines of the summary (without line ends) for a solved model in the
// run's arithmetic, after its Source Data and, when withPattern is true,
// its pattern were written. An antenna gives one line per source ("source
// 1, pulse 5: Z = 80.94 + j38.81 ohms, SWR 2.07 (50 ohms)") and, with the
// pattern, the maximum total gain in dBi (the power sum of V and H) with its
// zenith angle, elevation and azimuth; a scatterer gives the largest total
// cross section in dBsm with its direction.
template <typename Real>
std::vector<std::string> resultSummary(const BasicModelState<Real>& model, bool withPattern);

}  // namespace zantrix
