// The internal impedance of a round wire against its two physical limits
// and against a power series of the Bessel functions in long double.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "setup/wire_conductivity.h"

namespace zantrix {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCopper = 5.8e7;  // S/m

// The frequency at which a wire of radius a has a / delta = x.
double frequencyFor(double x, double radius, double conductivity) {
    const double delta = radius / x;
    return 2.0 / (delta * delta * 2.0 * kPi * 1.25663706212e-6 * conductivity);
}

TEST(WireConductivity, TendsToTheResistanceAndTheInductanceOfDirectCurrent) {
    // At low frequency Z = R_dc (1 + x^4/48 + O(x^8)) + j R_dc (x^2/4 -
    // x^6/384 + ...), x = a/delta: the resistance to direct current and the
    // internal inductance mu_0/(8 pi) per metre.
    const double a = 1e-3;
    const double direct = 1.0 / (kPi * a * a * kCopper);
    EXPECT_DOUBLE_EQ(wireInternalImpedance(a, kCopper, 0.0).real(), direct);
    for (double x : {1e-3, 0.05, 0.2}) {
        SCOPED_TRACE(x);
        const double f = frequencyFor(x, a, kCopper);
        EXPECT_NEAR(skinDepth(kCopper, f), a / x, 1e-12 * a / x);
        const std::complex<double> z = wireInternalImpedance(a, kCopper, f);
        EXPECT_NEAR(z.real() / direct, 1.0 + std::pow(x, 4) / 48.0, 1e-3 * std::pow(x, 8) + 1e-15);
        EXPECT_NEAR(z.imag() / direct, x * x / 4.0 - std::pow(x, 6) / 384.0,
                    1e-3 * std::pow(x, 8) + 1e-15);
        const double inductance = 1.25663706212e-6 / (8.0 * kPi);
        EXPECT_NEAR(z.imag(), 2.0 * kPi * f * inductance, 1e-3 * 2.0 * kPi * f * inductance);
    }
}

TEST(WireConductivity, TendsToTheThickWireLimit) {
    // Many skin depths: Z / R_dc = x/2 + 1/4 + 3/(32 x) + j (x/2 - 3/(32 x))
    // to O(x^-2). Copper of 1 mm at 14.15 MHz (x = 57) is there, and its
    // resistance exceeds the limit (1 + j)/(2 pi a sigma delta) by about
    // delta / (2 a).
    const double a = 1e-3;
    const double direct = 1.0 / (kPi * a * a * kCopper);
    for (double x : {30.0, 100.0, 1e4}) {
        SCOPED_TRACE(x);
        const std::complex<double> z =
            wireInternalImpedance(a, kCopper, frequencyFor(x, a, kCopper)) / direct;
        EXPECT_NEAR(z.real(), x / 2 + 0.25 + 3.0 / (32 * x), 0.2 / (x * x));
        EXPECT_NEAR(z.imag(), x / 2 - 3.0 / (32 * x), 0.2 / (x * x));
    }
    const double f = 14.15e6;
    const double delta = skinDepth(kCopper, f);
    EXPECT_NEAR(delta, 1.757e-5, 0.001e-5);
    const std::complex<double> z = wireInternalImpedance(a, kCopper, f);
    const double limit = 1.0 / (2.0 * kPi * a * kCopper * delta);
    EXPECT_NEAR(z.real() / limit, 1.0 + delta / (2 * a), 1e-4);
}

// I0(z)/I1(z) by the power series in long double, term after term to 400:
// exact to the rounding up to |z| of about 40, where the cancellation of its
// terms still leaves some 14 digits.
std::complex<long double> seriesRatio(std::complex<long double> z) {
    const std::complex<long double> w = z * z / 4.0L;
    std::complex<long double> t = 1, u = 1, i0 = 1, i1 = 1;
    for (int k = 1; k < 400; ++k) {
        t *= w / static_cast<long double>(k * k);
        u *= w / static_cast<long double>(k * (k + 1));
        i0 += t;
        i1 += u;
    }
    return i0 / (i1 * z / 2.0L);
}

TEST(WireConductivity, BesselRatioAgreesWithTheSeriesOnBothSidesOfItsSwitch) {
    // The series below |z| = 30 and the asymptotic expansion above, on the
    // wire's ray z = (1 + j) x and off it.
    for (double x : {0.3, 2.0, 8.0, 21.0, 21.5, 25.0, 28.0}) {
        for (double turn : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << x << " " << turn);
            const std::complex<double> z(x, turn * x);
            const std::complex<long double> want =
                seriesRatio(std::complex<long double>(z.real(), z.imag()));
            const std::complex<double> got = besselRatioI0I1(z);
            const double size = std::abs(std::complex<double>(want));
            EXPECT_NEAR(got.real(), static_cast<double>(want.real()), 1e-13 * size);
            EXPECT_NEAR(got.imag(), static_cast<double>(want.imag()), 1e-13 * size);
        }
    }
}

}  // namespace
}  // namespace zantrix
