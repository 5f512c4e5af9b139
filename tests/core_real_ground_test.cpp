// The reflection coefficients of a real ground against the limits and the
// forms of the Fresnel equations that do not share their algebra.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "core/real_ground.h"

namespace zantrix {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(RealGround, PerfectConductorGivesThePerfectImage) {
    // A vertical current's image runs the same way, a horizontal one's the
    // other way, at every angle short of grazing.
    const std::complex<double> eps = complexPermittivity({1.0, 1e12}, 10e6);
    for (double c : {1.0, 0.7, 0.3, 0.05}) {
        SCOPED_TRACE(c);
        const ReflectionCoefficients r = reflectionCoefficients(eps, c);
        EXPECT_NEAR(r.vertical.real(), 1.0, 1e-3);
        EXPECT_NEAR(r.vertical.imag(), 0.0, 1e-3);
        EXPECT_NEAR(r.horizontal.real(), -1.0, 1e-3);
        EXPECT_NEAR(r.horizontal.imag(), 0.0, 1e-3);
    }
}

TEST(RealGround, LosslessGroundFollowsSnellsLawForms) {
    // For a real index n = sqrt(eps) and the refracted angle t (sin i = n
    // sin t): r_h = -sin(i - t) / sin(i + t), r_v = tan(i - t) / tan(i + t).
    const double eps = 4.0, n = 2.0;
    for (double degrees : {5.0, 30.0, 55.0, 63.0, 80.0, 89.0}) {
        SCOPED_TRACE(degrees);
        const double i = degrees * kPi / 180.0;
        const double t = std::asin(std::sin(i) / n);
        const ReflectionCoefficients r = reflectionCoefficients({eps, 0.0}, std::cos(i));
        EXPECT_NEAR(r.horizontal.real(), -std::sin(i - t) / std::sin(i + t), 1e-13);
        EXPECT_NEAR(r.vertical.real(), std::tan(i - t) / std::tan(i + t), 1e-13);
        EXPECT_NEAR(r.horizontal.imag(), 0.0, 1e-15);
        EXPECT_NEAR(r.vertical.imag(), 0.0, 1e-15);
    }
    // Normal incidence: (n - 1)/(n + 1) for the vertical, its opposite for
    // the horizontal; the Brewster angle, tan i = n, reflects no vertical
    // field; grazing incidence reflects both with -1.
    const ReflectionCoefficients normal = reflectionCoefficients({eps, 0.0}, 1.0);
    EXPECT_NEAR(normal.vertical.real(), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(normal.horizontal.real(), -1.0 / 3.0, 1e-15);
    const ReflectionCoefficients brewster =
        reflectionCoefficients({eps, 0.0}, std::cos(std::atan(n)));
    EXPECT_NEAR(std::abs(brewster.vertical), 0.0, 1e-15);
    for (const std::complex<double> e :
         {std::complex<double>(eps, 0.0), complexPermittivity({13.0, 0.005}, 7e6),
          std::complex<double>(1.0, 0.0)}) {
        const ReflectionCoefficients grazing = reflectionCoefficients(e, 0.0);
        EXPECT_NEAR(grazing.vertical.real(), -1.0, 1e-15);
        EXPECT_NEAR(grazing.horizontal.real(), -1.0, 1e-15);
    }
}

TEST(RealGround, LossyGroundReflectsLessThanAllAndKeepsTheRootOnItsBranch) {
    // Average soil at 7 MHz and sea water at 14 MHz: |R| < 1 at every angle
    // but grazing (the ground takes power), and the vertical coefficient
    // dips at a pseudo-Brewster angle where the horizontal one does not.
    for (const GroundConstants g : {GroundConstants{13.0, 0.005}, GroundConstants{81.0, 5.0}}) {
        const std::complex<double> eps = complexPermittivity(g, g.conductivity > 1 ? 14e6 : 7e6);
        double smallestVertical = 2.0, smallestHorizontal = 2.0;
        for (int k = 1; k <= 1000; ++k) {
            const double c = k / 1000.0;
            const ReflectionCoefficients r = reflectionCoefficients(eps, c);
            EXPECT_LT(std::abs(r.vertical), 1.0);
            EXPECT_LT(std::abs(r.horizontal), 1.0);
            smallestVertical = std::fmin(smallestVertical, std::abs(r.vertical));
            smallestHorizontal = std::fmin(smallestHorizontal, std::abs(r.horizontal));
        }
        EXPECT_LT(smallestVertical, 0.5 * smallestHorizontal);
    }
}

TEST(RealGround, PermittivityAndPresets) {
    // Sea water at 10 MHz: sigma / (w epsilon_0) = 5 / (2 pi 1e7 * 8.854e-12).
    const std::complex<double> sea = complexPermittivity(groundPreset("sea")->constants, 10e6);
    EXPECT_DOUBLE_EQ(sea.real(), 81.0);
    EXPECT_NEAR(sea.imag(), -8987.55, 0.01);
    int named = 0;
    for (const GroundPreset* p = groundPresets(); !p->name.empty(); ++p) {
        SCOPED_TRACE(std::string(p->name));
        EXPECT_EQ(groundPreset(p->name), p);
        EXPECT_GE(p->constants.relativePermittivity, 1.0);
        EXPECT_GT(p->constants.conductivity, 0.0);
        ++named;
    }
    EXPECT_EQ(named, 6);
    EXPECT_EQ(groundPreset("swamp"), nullptr);
    EXPECT_EQ(groundPreset(""), nullptr);
}

}  // namespace
}  // namespace zantrix
