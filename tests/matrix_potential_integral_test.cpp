#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "app/precise_model.h"
#include "core/machine.h"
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
        {"distance sum equal to the bound is near: half integrated, doubled", 250.0f, 1.125f, 3.5f,
         1.0f, 2.0f, 7, 2.0f, 0.5f},
        {"distance sum above the bound by the rounding band is near", 250.0f, bandEdge, 3.5f, 1.0f,
         2.0f, 7, 2.0f, 0.5f},
        {"distance sum just beyond the rounding band is far", 250.0f, justAboveBand, 3.5f, 1.0f,
         2.0f, 7, 1.0f, 1.0f},
        {"midpoint at the centre of the interval", 250.0f, 0.5f, 3.5f, 1.0f, 2.0f, 7, 2.0f, 0.5f},
        {"point observation is near but never doubled", 250.0f, 0.5f, 3.0f, 1.0f, 2.0f, 7, 1.0f,
         1.0f},
        {"rho = 3 keeps 8 points", 250.0f, -3.0f, 3.0f, 1.0f, 2.0f, 7, 1.0f, 1.0f},
        {"rho just above 3 takes 4 points", 250.0f, std::nextafter(-3.0f, -4.0f), 3.0f, 1.0f, 2.0f,
         3, 1.0f, 1.0f},
        {"rho = 5 takes 4 points", 250.0f, -5.0f, 3.0f, 1.0f, 2.0f, 3, 1.0f, 1.0f},
        {"rho just above 5 takes 2 points", 250.0f, std::nextafter(-5.0f, -6.0f), 3.0f, 1.0f, 2.0f,
         1, 1.0f, 1.0f},
        {"point observation at the start of a half-segment interval", 250.0f, 0.0f, 3.0f, 1.0f,
         1.5f, 7, 1.0f, 0.5f},
        // The end offset of a point observation is taken at trunc(toPosition):
        // for the half segment [1, 1.5] that is point 1, so both distances are
        // 1.6 m (sum 3.2 <= 3.5, near). Measured to the true end (x = 0.5) the
        // sum would be 3.7, far, and rho = 3.2 would take 4 points.
        {"half segment from a point: end offset at its own start", 2500.0f, -1.6f, 3.0f, 1.0f, 1.5f,
         7, 1.0f, 0.5f},
        {"far rho is measured in interval lengths", 250.0f, -1.6f, 3.0f, 1.0f, 1.5f, 3, 1.0f, 0.5f},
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
            *model, {testing::TypedWire{
                        20, {0.0f, 0.0f, base}, {0.0f, 0.0f, S(X(base) + X(20.6f))}, 0.001f}});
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

// The coordinate scale of a placement: 2^e above the largest magnitude of
// the observation point and the interval start (a point, or the midpoint's
// two points), in both arithmetics; zeros and subnormals at the bottom,
// infinity at the top, a NaN passed over.
TEST(PotentialIntegralRule, ScaleExponentOfThePlacedCoordinates) {
    struct Case {
        const char* name;
        float largest;  // written into one source coordinate
        int single, precise;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"all zero", 0.0f, -127, -1023},
        {"a subnormal single", 1.0e-40f, -127, -132},
        {"three quarters", 0.75f, 0, 0},
        {"one", 1.0f, 1, 1},
        {"minus forty", -40.0f, 6, 6},
        {"the largest single", std::numeric_limits<float>::max(), 128, 128},
        {"infinity", inf, 128, 1024},
        {"a NaN among zeros", std::nanf(""), -127, -1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = testing::freshModel();
        testing::buildGeometry(
            *model, {testing::TypedWire{4, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.4f}, 0.001f}});
        testing::setControl(*model, 299.8f, 1);
        auto precise = std::make_unique<PreciseModelState>();
        makePreciseStructure(*model, *precise);
        for (int i = 1; i <= 5; ++i) {
            model->pointX(i) = model->pointY(i) = model->pointZ(i) = 0.0f;
            precise->pointX(i) = precise->pointY(i) = precise->pointZ(i) = 0.0;
        }
        // The start of the interval from point 3.
        model->pointY(3) = c.largest;
        precise->pointY(3) = static_cast<double>(c.largest);
        // Seen from point 2 (a point), and from the midpoint 2.5 over the
        // half segment from the midpoint 2.5 (whose points 2 and 3 count).
        const IntervalPlacement atPoint =
            placeInterval(*model, observationPoint(*model, 2.0f), 3.0f, 3.5f, 1, 2, 2, 1.0f);
        const IntervalPlacement fromMidpoint =
            placeInterval(*model, observationPoint(*model, 2.0f), 2.5f, 3.0f, 1, 2, 2, 1.0f);
        EXPECT_EQ(atPoint.scaleExponent, c.single);
        EXPECT_EQ(fromMidpoint.scaleExponent, c.single);
        const BasicIntervalPlacement<double> preciseAt =
            placeInterval(*precise, observationPoint(*precise, 2.0), 3.0, 3.5, 1, 2, 2, 1.0);
        const BasicIntervalPlacement<double> preciseFromMidpoint =
            placeInterval(*precise, observationPoint(*precise, 2.0), 2.5, 3.0, 1, 2, 2, 1.0);
        EXPECT_EQ(preciseAt.scaleExponent, c.precise);
        EXPECT_EQ(preciseFromMidpoint.scaleExponent, c.precise);
    }
}

// A wire of four segments whose points differ in every coordinate, in the
// precise model, in environment 1 (free space) or 2 (over ground).
std::unique_ptr<PreciseModelState> slantedPreciseWire(int16_t environment) {
    auto model = testing::freshModel();
    testing::buildGeometry(
        *model, {testing::TypedWire{4, {0.1f, -0.2f, 0.3f}, {0.5f, 0.25f, 0.9f}, 0.001f}});
    testing::setControl(*model, 299.8f, environment);
    auto precise = std::make_unique<PreciseModelState>();
    makePreciseStructure(*model, *precise);
    return precise;
}

// The precise placement's offsets, formed from a source part made once per
// interval: A from the interval's start point seen from a midpoint, from
// the mean of the start's two points seen from a point of the table, B
// from the point at trunc(toPosition), the source's z mirrored in the image
// pass; for a bent wire whose points differ in every coordinate.
TEST(PotentialIntegralRule, PrecisePlacementOffsetsBySide) {
    const auto precise = slantedPreciseWire(2);
    const PreciseModelState& p = *precise;
    struct Case {
        double observation, from, to, sigma;
    };
    for (const Case c : {Case{2.0, 3.0, 3.5, 1.0}, Case{2.0, 2.5, 3.0, -1.0},
                         Case{3.5, 3.0, 4.0, 1.0}, Case{1.5, 3.5, 4.0, -1.0}}) {
        SCOPED_TRACE(::testing::Message() << c.observation << " " << c.from << " " << c.sigma);
        const BasicObservationPoint<double> obs = observationPoint(p, c.observation);
        const BasicIntervalPlacement<double> at =
            placeInterval(p, obs, c.from, c.to, 1, 2, 2, c.sigma);
        const int s1 = static_cast<int>(c.from);
        const int s2 = c.from == s1 ? s1 : s1 + 1;
        const int e = static_cast<int>(c.to);
        double sx = p.pointX(s1), sy = p.pointY(s1), sz = c.sigma * p.pointZ(s1);
        if (obs.fraction == 0.0) {
            sx = (p.pointX(s1) + p.pointX(s2)) / 2.0;
            sy = (p.pointY(s1) + p.pointY(s2)) / 2.0;
            sz = ((p.pointZ(s1) + p.pointZ(s2)) * c.sigma) / 2.0;
        }
        EXPECT_EQ(at.ax, obs.x - sx);
        EXPECT_EQ(at.ay, obs.y - sy);
        EXPECT_EQ(at.az, obs.z - sz);
        EXPECT_EQ(at.bx, obs.x - p.pointX(e));
        EXPECT_EQ(at.by, obs.y - p.pointY(e));
        EXPECT_EQ(at.bz, obs.z - c.sigma * p.pointZ(e));
        EXPECT_EQ(at.observationFraction, obs.fraction);
        EXPECT_EQ(at.imageSign, c.sigma);
        EXPECT_EQ(at.fromPosition, c.from);
        EXPECT_EQ(at.toPosition, c.to);
    }
}

// The 2-point decision of many placements at once is intervalRule's, on
// both paths and for every count (the four-lane body and its tails):
// placements at random, at |A| a few ulps either side of 5 lengths, with
// the distance sum a few ulps either side of the near bound and of the
// bound widened by the band, and with coordinate scales far beyond the
// wire (which widen the band until it takes in a far interval).
TEST(PotentialIntegralRule, TwoPointRulesOfManyPlacementsAreIntervalRules) {
    const auto precise = slantedPreciseWire(1);
    const PreciseModelState& p = *precise;
    const BasicSourceInterval<double> source = sourceInterval(p, 2.0, 3.0, 1, 2, 2, 1.0);
    const double segment = p.segmentLength(1);
    const double bound = p.wireRadius(1) * 0.001 + segment;
    std::vector<BasicIntervalPlacement<double>> cases;
    auto add = [&](double ax, double ay, double az, double bx, double by, double bz, int scale) {
        BasicIntervalPlacement<double> at = source.base;
        at.ax = ax, at.ay = ay, at.az = az, at.bx = bx, at.by = by, at.bz = bz;
        at.scaleExponent = static_cast<int16_t>(scale);
        cases.push_back(at);
    };
    uint64_t state = 12345;
    auto uniform = [&] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    };
    for (int i = 0; i < 40; ++i)
        add(uniform() * 3.0, uniform() * 3.0, uniform() * 0.6, uniform() * 3.0, uniform() * 0.6,
            uniform() * 0.6, 0);
    for (const int k : {-16, -4, -1, 0, 1, 4, 16}) {
        // |A| along x at 5 lengths, moved by k ulps; B far.
        double a = 5.0 * segment;
        for (int j = 0; j < std::abs(k); ++j) a = std::nextafter(a, k > 0 ? 10.0 : 0.0);
        add(a, 0.0, 0.0, 2.0, 0.0, 0.0, 0);
        // The same with coordinates near 2^60, whose band (2^11 m) makes
        // even this far interval near.
        add(a, 0.0, 0.0, 2.0, 0.0, 0.0, 60);
        // The distance sum at the bound: A and B on either side along y,
        // their sum moved by k ulps; coordinates below 1 and near 2^40.
        for (const int scale : {0, 40}) {
            double b = bound - 0.25 * segment;
            for (int j = 0; j < std::abs(k) * 16; ++j) b = std::nextafter(b, k > 0 ? 1.0 : 0.0);
            add(0.0, 0.25 * segment, 0.0, 0.0, -b, 0.0, scale);
        }
    }
    const int total = static_cast<int>(cases.size());
    std::vector<double> ax, ay, az, bx, by, bz;
    std::vector<int16_t> scale;
    for (const auto& at : cases) {
        ax.push_back(at.ax), ay.push_back(at.ay), az.push_back(at.az);
        bx.push_back(at.bx), by.push_back(at.by), bz.push_back(at.bz);
        scale.push_back(at.scaleExponent);
    }
    std::vector<bool> paths = {false};
    if (processorHasAvx2()) paths.push_back(true);
    int twoPointSeen = 0, otherSeen = 0;
    for (bool vector : paths) {
        for (const int count : {1, 2, 3, 4, 5, 7, total}) {
            SCOPED_TRACE(::testing::Message() << count << (vector ? " vector" : " scalar"));
            std::unique_ptr<bool[]> twoPoint(new bool[static_cast<size_t>(count)]);
            std::vector<double> offsetSquared(static_cast<size_t>(count));
            twoPointRules(p, source, ax.data(), ay.data(), az.data(), bx.data(), by.data(),
                          bz.data(), scale.data(), count, twoPoint.get(), offsetSquared.data(),
                          vector);
            for (int i = 0; i < count; ++i) {
                const BasicIntervalRule<double> want =
                    intervalRule(p, cases[static_cast<size_t>(i)]);
                EXPECT_EQ(twoPoint[static_cast<size_t>(i)], want.firstEntry == 1)
                    << "placement " << i;
                EXPECT_EQ(offsetSquared[static_cast<size_t>(i)], want.offsetSquared)
                    << "placement " << i;
                (want.firstEntry == 1 ? twoPointSeen : otherSeen) += 1;
            }
        }
    }
    // The cases show both outcomes.
    EXPECT_GT(twoPointSeen, 0);
    EXPECT_GT(otherSeen, 0);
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

// The single-precision decision at the edge of its band, for coordinate
// scales across a single's whole range and beyond it: near exactly when the
// sum lies within bound + 2^-20 (2^e + segment), in the extended format.
TEST(PotentialIntegralRule, SingleBandEdgeAtEveryScale) {
    struct Case {
        float segment, radius;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.05f, 0.001f}, Case{3.0e-5f, 1.0e-7f}}) {
        for (const int e : {-150, -127, -40, -1, 0, 1, 6, 60, 127, 128, 1100}) {
            SCOPED_TRACE(::testing::Message() << c.segment << " m, 2^" << e);
            const float bound = S(X(c.radius) * X(0.001f) + X(c.segment));
            const long double edge =
                static_cast<long double>(bound) + std::ldexp(std::ldexp(1.0L, e) + c.segment, -20);
            // The floats on either side of the edge (or the largest float
            // when the edge lies beyond them).
            const float below = edge >= static_cast<long double>(std::numeric_limits<float>::max())
                                    ? std::numeric_limits<float>::max()
                                    : static_cast<float>(edge);
            const float inside =
                static_cast<long double>(below) <= edge ? below : std::nextafter(below, 0.0f);
            const float outside = std::nextafter(inside, std::numeric_limits<float>::infinity());
            EXPECT_TRUE(isNearCell(inside, c.segment, c.radius, e));
            if (static_cast<long double>(outside) > edge) {
                EXPECT_FALSE(isNearCell(outside, c.segment, c.radius, e));
            }
        }
    }
}

// 8-point Gauss-Legendre integral of e^(-jkR)/R, R^2 = (c - t)^2 + a^2, over
// [0, h], in double precision from the nodes of the start-up table.
std::complex<double> gaussOnAxis(const ModelState& model, double h, double c, double a, double k) {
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
            *model,
            {testing::TypedWire{6, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}, length / ratio}});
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
    testing::buildGeometry(*model,
                           {testing::TypedWire{6, {0.0f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.0f}, 0.001f}});
    testing::setControl(*model, 299.8f, 2);
    for (float obs : {3.0f, 3.5f, 5.5f}) {
        SCOPED_TRACE(obs);
        const Potential direct = potentialIntegral(*model, obs, 3.0f, 4.0f, 1, 2, 2, 1.0f);
        const Potential image = potentialIntegral(*model, obs, 3.0f, 4.0f, 1, 2, 2, -1.0f);
        EXPECT_EQ(floatBits(direct.re), floatBits(image.re));
        EXPECT_EQ(floatBits(direct.im), floatBits(image.im));
    }
}

// The precise arithmetic's static term and its split kernel, against an
// adaptive quadrature of the same integrals in long double: the interval
// from the start S over length D along the direction e (the source wire's
// direction with its vertical part mirrored as the pass and the ground pulse
// mirror it, turned by the half's sign), seen from S + A.
struct LineCase {
    const char* name;
    double ax, ay, az;     // A
    double ux, uy, uz;     // the wire's direction cosines
    double imageSign;      // +1 direct, -1 image pass
    int16_t groundSign;    // the ground pulse's half sign, else 1
    double halfDirection;  // +-2
    double length;         // D
    double radius;
};

struct LineGeometry {
    long double ex, ey, ez;
    long double ax, ay, az;
    long double a2;
};

LineGeometry geometryOf(const LineCase& c) {
    const long double s = c.halfDirection / 2.0L;
    return {s * c.ux, s * c.uy, s * c.imageSign * c.groundSign * c.uz,        c.ax,
            c.ay,     c.az,     static_cast<long double>(c.radius) * c.radius};
}

// R at t metres along the interval: sqrt(a^2 + |A - t e|^2).
long double distanceAt(const LineGeometry& g, long double t) {
    const long double dx = g.ax - t * g.ex, dy = g.ay - t * g.ey, dz = g.az - t * g.ez;
    return std::sqrt(g.a2 + dx * dx + dy * dy + dz * dz);
}

// Adaptive Simpson of f over [lo, hi] to an absolute tolerance.
template <typename F>
long double simpson(const F& f, long double lo, long double hi, long double fl, long double fm,
                    long double fh, long double whole, long double tolerance, int depth) {
    const long double mid = (lo + hi) / 2, left = (lo + mid) / 2, right = (mid + hi) / 2;
    const long double flm = f(left), frm = f(right);
    const long double l = (mid - lo) / 6 * (fl + 4 * flm + fm);
    const long double r = (hi - mid) / 6 * (fm + 4 * frm + fh);
    if (depth <= 0 || std::fabs(l + r - whole) <= 15 * tolerance)
        return l + r + (l + r - whole) / 15;
    return simpson(f, lo, mid, fl, flm, fm, l, tolerance / 2, depth - 1) +
           simpson(f, mid, hi, fm, frm, fh, r, tolerance / 2, depth - 1);
}

template <typename F>
long double adaptive(const F& f, long double lo, long double hi, long double tolerance) {
    if (lo == hi) return 0;
    const long double fl = f(lo), fm = f((lo + hi) / 2), fh = f(hi);
    return simpson(f, lo, hi, fl, fm, fh, (hi - lo) / 6 * (fl + 4 * fm + fh), tolerance, 60);
}

// The integral over [0, D] of f, split at the foot of the perpendicular
// when it lies inside, where a thin wire's peak stands.
template <typename F>
long double alongInterval(const LineGeometry& g, long double length, const F& f,
                          long double tolerance) {
    const long double foot = g.ax * g.ex + g.ay * g.ey + g.az * g.ez;
    const long double lo = std::fmin(0.0L, length), hi = std::fmax(0.0L, length);
    const long double sign = length < 0 ? -1 : 1;
    if (foot > lo && foot < hi)
        return sign * (adaptive(f, lo, foot, tolerance) + adaptive(f, foot, hi, tolerance));
    return sign * adaptive(f, lo, hi, tolerance);
}

BasicIntegralPlan<double> planOf(const LineCase& c, double waveNumber) {
    BasicIntegralPlan<double> plan;
    BasicKernelContext<double>& kc = plan.kernel;
    kc.ux = c.ux;
    kc.uy = c.uy;
    kc.uz = c.uz;
    kc.waveNumber = waveNumber;
    kc.imageSign = c.imageSign;
    kc.groundSign = c.groundSign;
    kc.halfDirection = c.halfDirection;
    kc.ax = c.ax;
    kc.ay = c.ay;
    kc.az = c.az;
    kc.baseDistance = c.radius * c.radius + (c.ax * c.ax + c.ay * c.ay + c.az * c.az);
    plan.radiusSquared = c.radius * c.radius;
    plan.length = c.length;
    plan.firstEntry = 7;
    return plan;
}

const LineCase kLineCases[] = {
    // A vertical interval of 0.5 m in 1 mm wire seen from its own axis.
    {"on the axis, at the middle", 0, 0, 0.25, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"on the axis, at the start", 0, 0, 0, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"on the axis, at the end", 0, 0, 0.5, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"on the axis, beyond the end", 0, 0, 0.8, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"on the axis, before the start", 0, 0, -0.3, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"on the axis, far beyond the end of a thin wire", 0, 0, 100.0, 0, 0, 1, 1, 1, 2, 0.5, 1e-5},
    {"off the axis by half the radius", 5e-4, 0, 0.1, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"off the axis by five radii (a close wire)", 0, 5e-3, 0.2, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"off the axis by 1 m", 0.6, 0.8, 0.2, 0, 0, 1, 1, 1, 2, 0.5, 1e-3},
    {"a slanted wire of 0.01 mm, integrated against its direction", 0.1, -0.05, 0.02, 0.6, 0, 0.8,
     1, 1, -2, 0.4, 1e-5},
    {"the image pass of a slanted wire", 0.3, 0.1, 0.9, 0.6, 0, 0.8, -1, 1, 2, 0.4, 1e-3},
    {"the image pass on a ground pulse", 0.0, 0.0, 0.05, 0, 0.6, 0.8, -1, -1, 2, 0.25, 1e-3},
    {"the image pass close to its mirror", 0.0, 0.0, -0.1, 0, 0, 1, -1, 1, -2, 0.5, 1e-4},
};

TEST(StaticIntegral, EqualsTheAdaptiveQuadratureOfOneOverR) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        const LineGeometry g = geometryOf(c);
        const long double want = alongInterval(
            g, c.length, [&](long double t) { return 1.0L / distanceAt(g, t); }, 1e-17L);
        const double got = staticIntegralOfPlan(planOf(c, 1.0));
        EXPECT_NEAR(got, static_cast<double>(want), 1e-12 * std::fabs(static_cast<double>(want)));
    }
}

TEST(StaticIntegral, LineFormulaKeepsItsDigitsWhereTheTermsCancel) {
    // The foot far outside the interval: asinh of the two ends nearly
    // cancel. The integral then is close to D / distance.
    struct Case {
        double z0, length, b;
    };
    for (const Case c : {Case{1e3, 0.5, 1e-5}, Case{-1e3, 0.5, 1e-5}, Case{1e3, -0.5, 1e-5},
                         Case{0.25, -0.5, 1e-3}, Case{-2.0, 1.0, 1e-6}}) {
        SCOPED_TRACE(::testing::Message() << c.z0 << " " << c.length << " " << c.b);
        const long double b = c.b;
        const long double z0 = c.z0;
        const long double lo = std::fmin(0.0, c.length), hi = std::fmax(0.0, c.length);
        auto f = [&](long double t) { return 1.0L / std::sqrt(b * b + (t - z0) * (t - z0)); };
        long double want = (z0 > lo && z0 < hi)
                               ? adaptive(f, lo, z0, 1e-18L) + adaptive(f, z0, hi, 1e-18L)
                               : adaptive(f, lo, hi, 1e-18L);
        if (c.length < 0) want = -want;
        EXPECT_NEAR(staticLineIntegral(c.z0, c.length, c.b), static_cast<double>(want),
                    1e-13 * std::fabs(static_cast<double>(want)));
    }
}

TEST(StaticIntegral, SplitKernelIntegratesTheWholeKernelOfAThinWire) {
    // The precise arithmetic's 8-point interval: the smooth rest by the rule
    // and the static part exactly, against the adaptive quadrature of the
    // whole kernel e^(-jkR)/R, at 20 m wavelength and 5 m (segments up to a
    // tenth of a wavelength). The rest, (cos kR - 1)/R, bends like
    // -k^2 |t - z0| / 2 at the foot of a thin wire, which the rule follows to
    // some 1e-5 of the whole; the written rule over the whole kernel misses
    // a thin wire's peak by whole percents.
    auto model = std::make_unique<PreciseModelState>();
    setStartUpConstants(*model);
    for (double k : {2 * M_PI / 20, 2 * M_PI / 5}) {
        for (const LineCase& c : kLineCases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", k = " << k);
            const LineGeometry g = geometryOf(c);
            const long double wantRe = alongInterval(
                g, c.length,
                [&](long double t) {
                    const long double r = distanceAt(g, t);
                    return std::cos(k * r) / r;
                },
                1e-16L);
            const long double wantIm = alongInterval(
                g, c.length,
                [&](long double t) {
                    const long double r = distanceAt(g, t);
                    return -std::sin(k * r) / r;
                },
                1e-16L);
            BasicIntegralPlan<double> plan = planOf(c, k);
            const BasicPotential<double> got = integratePlan(*model, plan);
            const double size =
                std::hypot(static_cast<double>(wantRe), static_cast<double>(wantIm));
            EXPECT_NEAR(got.re, static_cast<double>(wantRe), 1e-4 * size);
            EXPECT_NEAR(got.im, static_cast<double>(wantIm), 1e-4 * size);
        }
    }
}

}  // namespace
}  // namespace zantrix
