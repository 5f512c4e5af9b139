#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

#include "matrix/potential_integral.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// A model with one wire along x of segment length 1 m: points 1 and 2 are
// the ends of the source segment at x = 0 and x = 1; points 3 and 4 both
// hold the observation point, so position 3 (a point) and position 3.5 (a
// midpoint) observe from the same place.
std::unique_ptr<ModelState> ruleModel(float radius, float observationX) {
    auto model = testing::freshModel();
    model->wireCount = 1;
    model->segmentLength(1) = 1.0f;
    model->wireRadius(1) = radius;
    model->wireDirX(1) = 1.0f;
    model->pointX(1) = 0.0f;
    model->pointX(2) = 1.0f;
    model->pointX(3) = observationX;
    model->pointX(4) = observationX;
    model->pulseCount = 1;
    model->pulseWire(1, 1) = 1;
    model->pulseWire(1, 2) = 1;
    model->waveNumber = 1.0f;
    return model;
}

struct RuleCase {
    const char* name;
    float radius;
    float observationX;
    float obsPosition;
    float fromPosition;
    float toPosition;
    int firstEntry;
    float factor;
    float length;
};

TEST(PotentialIntegralRule, ChoiceAtItsBoundaries) {
    // Radius 250 m puts the near bound at 1.25 m (0.25 + one segment) and
    // radius 2500 m at 3.5 m; only the bound depends on it.
    // The coordinates reach 1.125 m, below 2^1, so the rounding band above
    // the bound is 2^-20 (2 + 1) m = 24 steps of 2^-23 at 1.25 m; moving the
    // observation point by one step of 1.125 moves the sum by two steps.
    const float step = 0x1p-23f;
    const float bandEdge = S(X(1.125f) + X(12.0f) * X(step));
    const float justAboveBand = S(X(1.125f) + X(13.0f) * X(step));
    const RuleCase cases[] = {
        {"distance sum equal to the bound is near: half integrated, doubled", 250.0f, 1.125f,
         3.5f, 1.0f, 2.0f, 7, 2.0f, 0.5f},
        {"distance sum above the bound by the rounding band is near", 250.0f, bandEdge, 3.5f,
         1.0f, 2.0f, 7, 2.0f, 0.5f},
        {"distance sum just beyond the rounding band is far", 250.0f, justAboveBand, 3.5f, 1.0f,
         2.0f, 7, 1.0f, 1.0f},
        {"midpoint at the centre of the interval", 250.0f, 0.5f, 3.5f, 1.0f, 2.0f, 7, 2.0f,
         0.5f},
        {"point observation is near but never doubled", 250.0f, 0.5f, 3.0f, 1.0f, 2.0f, 7, 1.0f,
         1.0f},
        {"rho = 3 keeps 8 points", 250.0f, -3.0f, 3.0f, 1.0f, 2.0f, 7, 1.0f, 1.0f},
        {"rho just above 3 takes 4 points", 250.0f, std::nextafter(-3.0f, -4.0f), 3.0f, 1.0f,
         2.0f, 3, 1.0f, 1.0f},
        {"rho = 5 takes 4 points", 250.0f, -5.0f, 3.0f, 1.0f, 2.0f, 3, 1.0f, 1.0f},
        {"rho just above 5 takes 2 points", 250.0f, std::nextafter(-5.0f, -6.0f), 3.0f, 1.0f,
         2.0f, 1, 1.0f, 1.0f},
        {"point observation at the start of a half-segment interval", 250.0f, 0.0f, 3.0f, 1.0f,
         1.5f, 7, 1.0f, 0.5f},
        // The end offset of a point observation is taken at trunc(toPosition):
        // for the half segment [1, 1.5] that is point 1, so both distances are
        // 1.6 m (sum 3.2 <= 3.5, near). Measured to the true end (x = 0.5) the
        // sum would be 3.7, far, and rho = 3.2 would take 4 points.
        {"half segment from a point: end offset at its own start", 2500.0f, -1.6f, 3.0f, 1.0f,
         1.5f, 7, 1.0f, 0.5f},
        {"far rho is measured in interval lengths", 250.0f, -1.6f, 3.0f, 1.0f, 1.5f, 3, 1.0f,
         0.5f},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ruleModel(c.radius, c.observationX);
        const IntegralPlan plan = planPotentialIntegral(*model, c.obsPosition, c.fromPosition,
                                                        c.toPosition, 1, 1, 2, 1.0f);
        EXPECT_EQ(plan.firstEntry, c.firstEntry);
        EXPECT_EQ(plan.factor, c.factor);
        EXPECT_EQ(plan.length, c.length);
    }
}

TEST(PotentialIntegralRule, SelfCellStaysNearWhereverTheWireSits) {
    // The 40 m dipole (20.6 m of 1 mm wire, 20 segments) at the origin and
    // moved up to z = 39.7..60.3 m. Seen from the midpoint at the centre of
    // each segment, the segment itself is a near cell, integrated as twice
    // its first half; far from the origin the rounding of the coordinates
    // (about 2^-24 of 60 m) exceeds the thousandth of the radius that the
    // bound allows, and only the band keeps the decision right.
    for (const float base : {-10.3f, 39.7f}) {
        SCOPED_TRACE(base);
        auto model = testing::freshModel();
        testing::segmentWires(
            *model, {testing::TypedWire{20, {0.0f, 0.0f, base}, {0.0f, 0.0f, S(X(base) + X(20.6f))},
                                        0.001f}});
        testing::setControl(*model, 7.1f, 1);
        for (int i = 1; i <= 20; ++i) {
            const float cell = static_cast<float>(i);  // segment from point i to i + 1
            const IntegralPlan plan =
                planPotentialIntegral(*model, S(X(cell) + X(0.5f)), cell, S(X(cell) + X(1.0f)), 1,
                                      static_cast<int16_t>(i < 20 ? i : 19), 2, 1.0f);
            EXPECT_EQ(plan.factor, 2.0f) << "segment " << i;
            EXPECT_EQ(plan.length, S(X(model->segmentLength(1)) / X(2.0f))) << "segment " << i;
        }
    }
}

TEST(PotentialIntegralRule, BandScalesWithTheArithmetic) {
    // A bound of 1.001 m with coordinates below 2^1. Single precision: one
    // step above is near, 2^-18 m above (beyond the band of 3 2^-20 m) far.
    // Double: 2^-50 m above is near, 2^-40 m above (beyond the band of
    // 3 2^-49 m) far, and so is 2^-18 m.
    EXPECT_TRUE(isNearCell(std::nextafter(1.001f, 2.0f), 1.0f, 1.0f, 1));
    EXPECT_FALSE(isNearCell(S(X(1.001f) + X(0x1p-18f)), 1.0f, 1.0f, 1));
    EXPECT_FALSE(isNearCell(1.001 + 0x1p-18, 1.0, 1.0, 1));
    EXPECT_TRUE(isNearCell(1.001 + 0x1p-50, 1.0, 1.0, 1));
    EXPECT_FALSE(isNearCell(1.001 + 0x1p-40, 1.0, 1.0, 1));
    // A coordinate scale of 2^6 (a wire 60 m out) widens the band 32-fold.
    EXPECT_TRUE(isNearCell(S(X(1.001f) + X(0x1p-15f)), 1.0f, 1.0f, 6));
    EXPECT_FALSE(isNearCell(S(X(1.001f) + X(0x1p-13f)), 1.0f, 1.0f, 6));
}

// 8-point Gauss-Legendre integral of e^(-jkR)/R, R^2 = (c - t)^2 + a^2, over
// [0, h], in double precision from the nodes of the start-up table.
std::complex<double> gaussOnAxis(const ModelState& model, double h, double c, double a,
                                 double k) {
    std::complex<double> sum = 0.0;
    for (int e = 7; e < 14; e += 2) {
        const double x = model.gaussTable(e);
        const double wt = model.gaussTable(e + 1);
        for (double t : {(0.5 + x) * h, (0.5 - x) * h}) {
            const double r = std::sqrt((c - t) * (c - t) + a * a);
            sum += wt * std::exp(std::complex<double>(0.0, -k * r)) / r;
        }
    }
    return sum * h;
}

TEST(PotentialIntegralSelf, CentredWholeSegmentIsTwiceItsFirstHalf) {
    // Observation at the centre of its own whole segment (position 3.5 on the
    // segment from point 3 to point 4) on a straight wire.
    for (float ratio : {10.0f, 50.0f}) {
        SCOPED_TRACE(ratio);
        auto model = testing::freshModel();
        const float length = 0.05f;
        testing::buildGeometry(
            *model, {testing::TypedWire{6, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}, length / ratio}});
        testing::setControl(*model, 299.8f, 1);
        const double l = model->segmentLength(1);
        const double a = model->wireRadius(1);
        const Potential psi = potentialIntegral(*model, 3.5f, 3.0f, 4.0f, 1, 2, 2, 1.0f);
        const double k = model->waveNumber;
        const std::complex<double> half = gaussOnAxis(*model, l / 2, l / 2, a, k);
        // The single-precision R^2 near the centre is a difference of terms of
        // size (L/2)^2 that leaves about a^2, so it carries a relative error
        // of order 6e-8 (L/2a)^2: up to 4e-5 at L/a = 50 at the node nearest
        // the centre. 5e-5 of the result covers that.
        EXPECT_NEAR(psi.re, 2.0 * half.real(), 5e-5 * std::abs(2.0 * half));
        EXPECT_NEAR(psi.im, 2.0 * half.imag(), 5e-5 * std::abs(2.0 * half));
        // The tolerance separates the doubled half from one 8-point rule over
        // the whole segment, which misses the peak at the centre.
        const std::complex<double> whole = gaussOnAxis(*model, l, l / 2, a, k);
        EXPECT_GT(std::abs(whole.real() - psi.re), 1e-3 * std::abs(whole));
    }
}

TEST(PotentialIntegralSelf, ShortSegmentMatchesTheStaticSelfTerm) {
    // A segment of 0.01 wavelength and radius L/10. For small kL the self
    // integral is 2 asinh(L/2a) - j kL. The real part differs from the static
    // value by about (kL)^2/8 = 5e-4 (1e-4 relative), and the 8-point
    // rule on each half of a peak ten radii wide adds well under 1e-4; 5e-4
    // relative keeps a lost doubling, a wrong radius or a wrong sign far out.
    auto model = testing::freshModel();
    testing::buildGeometry(
        *model, {testing::TypedWire{4, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.04f}, 0.001f}});
    testing::setControl(*model, 299.8f, 1);  // wavelength 1 m
    const double l = model->segmentLength(1);
    const double k = model->waveNumber;
    const Potential psi = potentialIntegral(*model, 3.5f, 3.0f, 4.0f, 1, 2, 2, 1.0f);
    const double staticTerm = 2.0 * std::asinh(l / (2.0 * model->wireRadius(1)));
    EXPECT_NEAR(psi.re, staticTerm, 5e-4 * staticTerm);
    EXPECT_NEAR(psi.im, -k * l, 1e-3 * k * l);
}

TEST(PotentialIntegralImage, WireInTheGroundPlaneMeetsItsOwnMirror) {
    // A horizontal wire lying in z = 0: the mirrored interval is the interval
    // itself, so the image pass gives the direct value bit for bit.
    auto model = testing::freshModel();
    testing::buildGeometry(
        *model, {testing::TypedWire{6, {0.0f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.0f}, 0.001f}});
    testing::setControl(*model, 299.8f, 2);
    for (float obs : {3.0f, 3.5f, 5.5f}) {
        SCOPED_TRACE(obs);
        const Potential direct = potentialIntegral(*model, obs, 3.0f, 4.0f, 1, 2, 2, 1.0f);
        const Potential image = potentialIntegral(*model, obs, 3.0f, 4.0f, 1, 2, 2, -1.0f);
        EXPECT_EQ(floatBits(direct.re), floatBits(image.re));
        EXPECT_EQ(floatBits(direct.im), floatBits(image.im));
    }
}

}  // namespace
}  // namespace zantrix
