#pragma once
// The internal impedance of a round wire of finite conductivity: the series
// impedance per metre that the current meets inside the metal, which a wire
// of conductivity sigma adds to every pulse as a load of Z times the pulse's
// length.
//
// From the exact solution for a round wire (time dependence e^(jwt),
// permeability mu_0):
//
//     Z = q / (2 pi a sigma) * I0(q a) / I1(q a),   q = sqrt(j w mu_0 sigma),
//
// with I0 and I1 the modified Bessel functions. At low frequency it tends to
// the resistance of the wire to direct current, 1 / (pi a^2 sigma); where
// the radius is many skin depths delta = sqrt(2 / (w mu_0 sigma)) it tends
// to (1 + j) / (2 pi a sigma delta), the thick-wire limit, with equal
// resistance and internal reactance. In between (a/delta from about 0.5 to
// 10: thin wire at LF and MF, thin or poorly conducting wire at HF) neither
// limit holds and only the Bessel functions give it.

#include <complex>

#include "core/model_state.h"

namespace zantrix {

// Adds to the diagonal of the assembled matrix the internal impedance of
// every pulse on a wire of finite conductivity (wireConductivity above 0):
// wireInternalImpedance at the model's frequency times the length of each
// of the pulse's halves (half a segment of the wire carrying it), as a
// series load in the stored matrix's scale, (X, -R) / matrixScale. A ground
// pulse's image half counts as wire as well, as a load on it is doubled.
// Leaves a model of perfect conductors as it is.
template <typename Real>
void addWireConductivity(BasicModelState<Real>& model);

// The internal impedance of pulse i, ohms (0 on perfect conductors).
template <typename Real>
std::complex<double> pulseInternalImpedance(const BasicModelState<Real>& model, int i);

// Ohms per metre, for a radius above 0 (metres), a conductivity above 0
// (siemens per metre) and a frequency of at least 0 (hertz).
std::complex<double> wireInternalImpedance(double radius, double conductivity, double frequencyHz);

// The skin depth delta, metres, at a frequency above 0.
double skinDepth(double conductivity, double frequencyHz);

// I0(z) / I1(z) for z = (1 + j) x, x > 0 (or any z within 45 degrees of
// that ray's side of the real axis, 0 <= arg z <= pi/4): the ratio the
// internal impedance takes, by the power series of both functions for |z|
// up to 30 and by their asymptotic expansions beyond (where the series
// would lose digits to the cancellation of its terms).
std::complex<double> besselRatioI0I1(std::complex<double> z);

}  // namespace zantrix
