#pragma once
// The standing-wave ratio of an impedance on a line of real characteristic
// impedance, as the sweep's table and the report pictures quote it.

#include <cmath>
#include <complex>

namespace zantrix {

// (1 + |G|) / (1 - |G|) with G = (Z - z0) / (Z + z0); infinite for a
// resistance of zero or below (|G| >= 1: no power reaches the load), NaN
// when the impedance is not a number.
inline double standingWaveRatioOf(double resistance, double reactance, double z0) {
    const std::complex<double> z(resistance, reactance);
    const double magnitude = std::abs((z - z0) / (z + z0));
    if (std::isnan(magnitude)) return magnitude;
    if (!(resistance > 0) || magnitude >= 1.0) return HUGE_VAL;
    return (1.0 + magnitude) / (1.0 - magnitude);
}

}  // namespace zantrix
