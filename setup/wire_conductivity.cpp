#include "setup/wire_conductivity.h"

#include <cmath>
#include <cstdlib>

#include "setup/loads.h"

namespace zantrix {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The permeability of free space, henries per metre (CODATA 2018).
constexpr double kMu0 = 1.25663706212e-6;
// Up to this |z| the power series, summed in the extended format, loses at
// most about e^((1 - 1/sqrt 2) 30), some 7,000 of its 2^-64 rounding, to the
// cancellation of its terms on the wire's ray z = (1 + j) x. Beyond it the
// asymptotic expansion is exact to the rounding: the exponentially small
// part it leaves out is e^(-2 Re z) = e^(-42) of the result on that ray, and
// its smallest term some e^(-2 |z|).
constexpr double kSeriesLimit = 30.0;

// (z / 2) I0(z) / I1(z): the internal impedance in units of the wire's
// resistance to direct current.
std::complex<double> halfZTimesRatio(std::complex<double> z) {
    if (std::abs(z) <= kSeriesLimit) {
        // I0 = sum t_k, t_k = t_(k-1) (z^2/4) / k^2, and
        // I1 = (z/2) sum u_k, u_k = u_(k-1) (z^2/4) / (k (k + 1)); the
        // factor z/2 cancels.
        using Wide = std::complex<long double>;
        const Wide w = Wide(z.real(), z.imag()) * Wide(z.real(), z.imag()) / 4.0L;
        Wide t = 1.0L, u = 1.0L, i0 = 1.0L, i1 = 1.0L;
        for (int k = 1; k < 400; ++k) {
            t *= w / static_cast<long double>(k * k);
            u *= w / static_cast<long double>(k * (k + 1));
            i0 += t;
            i1 += u;
            if (static_cast<double>(k) > std::abs(z) && std::abs(t) <= 1e-21L * std::abs(i0) &&
                std::abs(u) <= 1e-21L * std::abs(i1))
                break;
        }
        const Wide ratio = i0 / i1;
        return {static_cast<double>(ratio.real()), static_cast<double>(ratio.imag())};
    }
    // I_v(z) ~ e^z / sqrt(2 pi z) sum_k c_k, c_0 = 1,
    // c_k = c_(k-1) ((2k - 1)^2 - 4 v^2) / (8 k z), summed while the terms fall;
    // the common factor cancels in the ratio.
    std::complex<double> c0 = 1.0, c1 = 1.0, s0 = 1.0, s1 = 1.0;
    double last0 = 1.0, last1 = 1.0;
    for (int k = 1; k < 60; ++k) {
        const double odd = 2.0 * k - 1.0;
        const std::complex<double> next0 = c0 * (odd * odd) / (8.0 * k * z);
        const std::complex<double> next1 = c1 * (odd * odd - 4.0) / (8.0 * k * z);
        if (std::abs(next0) >= last0 || std::abs(next1) >= last1) break;
        c0 = next0;
        c1 = next1;
        last0 = std::abs(c0);
        last1 = std::abs(c1);
        s0 += c0;
        s1 += c1;
        if (last0 <= 1e-18 && last1 <= 1e-18) break;
    }
    return z / 2.0 * (s0 / s1);
}

}  // namespace

std::complex<double> besselRatioI0I1(std::complex<double> z) {
    return halfZTimesRatio(z) * 2.0 / z;
}

double skinDepth(double conductivity, double frequencyHz) {
    return std::sqrt(2.0 / (2.0 * kPi * frequencyHz * kMu0 * conductivity));
}

std::complex<double> wireInternalImpedance(double radius, double conductivity, double frequencyHz) {
    const double direct = 1.0 / (kPi * radius * radius * conductivity);
    if (frequencyHz <= 0.0) return direct;
    // q a = (1 + j) a / delta.
    const double x = radius / skinDepth(conductivity, frequencyHz);
    return direct * halfZTimesRatio(std::complex<double>(x, x));
}

template <typename Real>
std::complex<double> pulseInternalImpedance(const BasicModelState<Real>& model, int i) {
    const double hertz = double(model.frequencyMhz) * 1e6;
    std::complex<double> ohms = 0.0;
    for (int h = 1; h <= 2; ++h) {
        const int wire = std::abs(model.pulseWire(i, h));
        if (wire == 0 || !(model.wireConductivity(wire) > 0.0)) continue;
        ohms += wireInternalImpedance(double(model.wireRadius(wire)), model.wireConductivity(wire),
                                      hertz) *
                (double(model.segmentLength(wire)) / 2.0);
    }
    return ohms;
}

template <typename Real>
void addWireConductivity(BasicModelState<Real>& model) {
    for (int i = 1; i <= model.pulseCount; ++i) {
        const std::complex<double> ohms = pulseInternalImpedance(model, i);
        if (ohms == 0.0) continue;
        const BasicComplex<Real> value = loadInMatrixScale(
            BasicComplex<Real>{Real(ohms.real()), Real(ohms.imag())}, model.matrixScale);
        model.impedanceMatrix.re(i, i) += value.re;
        model.impedanceMatrix.im(i, i) += value.im;
    }
}

template std::complex<double> pulseInternalImpedance(const BasicModelState<float>&, int);
template std::complex<double> pulseInternalImpedance(const BasicModelState<double>&, int);
template void addWireConductivity(BasicModelState<float>&);
template void addWireConductivity(BasicModelState<double>&);

}  // namespace zantrix
