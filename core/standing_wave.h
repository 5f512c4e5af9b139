#pragma once
// The standing-wave ratio of an impedance on a line of real impedance z0,
// for every table and summary that gives one.

#include <cmath>
#include <complex>

namespace zantrix {

// (1 + |G|) / (1 - |G|) with G = (Z - z0) / (Z + z0), Z = R + jX: infinite
// for a resistance of zero or below (|G| >= 1), not a number when Z is not
// one.
inline double standingWaveRatio(double resistance, double reactance, double z0) {
    const std::complex<double> z(resistance, reactance);
    const double magnitude = std::abs((z - z0) / (z + z0));
    if (std::isnan(magnitude)) return magnitude;
    if (!(resistance > 0) || magnitude >= 1.0) return HUGE_VAL;
    return (1.0 + magnitude) / (1.0 - magnitude);
}

}  // namespace zantrix
