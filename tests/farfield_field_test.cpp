#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "farfield/far_field.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using testing::buildGeometry;
using testing::freshModel;
using testing::setControl;
using testing::TypedWire;

struct Direction {
    float theta;
    float phi;
};

// Directions all round, below the horizon included.
const Direction kDirections[] = {{0.0f, 0.0f},     {30.0f, 0.0f},   {60.0f, 45.0f},
                                 {90.0f, 90.0f},   {90.0f, 10.0f},  {120.0f, 200.0f},
                                 {150.0f, -60.0f}, {180.0f, 33.0f}, {45.0f, 300.0f}};

TEST(ElementFactor, SeriesFormHoldsUpToOneTenthMillionth) {
    // At u = 0 the closed form would be 0/0; the series gives 2a.
    EXPECT_EQ(elementFactor(0.0f, 0.15707964f), S(X(2.0f) * X(0.15707964f)));

    // A large a makes the two forms differ visibly at the boundary: with
    // u a = 0.1 the series (2 - (u a)^2 / 3) a and 2 sin(u a) / u are about
    // 1.7 apart at 2.0E6.
    const float a = 1.0E6f;
    const double ua = 1.0E-7 * 1.0E6;
    const double series = (2.0 - ua * ua / 3.0) * 1.0E6;
    EXPECT_NEAR(elementFactor(1.0E-7f, a), series, 0.3);
    EXPECT_NEAR(elementFactor(-1.0E-7f, a), series, 0.3);

    const float above = std::nextafter(1.0E-7f, 1.0f);
    const double closed = 2.0 * std::sin(double{S(X(above) * X(a))}) / double{above};
    EXPECT_NEAR(elementFactor(above, a), closed, 0.3);
    EXPECT_NEAR(elementFactor(-above, a), closed, 0.3);
    EXPECT_GT(std::fabs(series - closed), 1.0);  // the fixture does tell the forms apart

    // At ordinary sizes the two forms meet at the boundary.
    const float b = 0.3f;
    EXPECT_NEAR(elementFactor(1.0E-7f, b), elementFactor(above, b), 2.0e-7);
}

TEST(FarField, WireAlongZHasNoPhiComponent) {
    auto model = freshModel();
    buildGeometry(*model, {testing::dipoleAlongZ(8, 0.25f, 0.001f)});
    setControl(*model, 299.8f, 1);
    for (int n = 1; n <= model->pulseCount; ++n)
        model->pulseCurrent(n) = Complex{0.1f * float(n), -0.03f * float(n * n)};
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(::testing::Message() << d.theta << " " << d.phi);
        const FarField field = farFieldAt(*model, d.theta, d.phi);
        EXPECT_EQ(field.ePhi.re, 0.0f);
        EXPECT_EQ(field.ePhi.im, 0.0f);
        if (d.theta != 0.0f && d.theta != 180.0f) {
            EXPECT_NE(field.eTheta.re, 0.0f);
        }
        const ComponentLevel h = componentLevel(field.ePhi, 0.016678f, model->degToRad);
        EXPECT_EQ(h.level, -999.0f);
        EXPECT_EQ(h.phase, 0.0f);
    }
}

// Over ground, a pulse that does not touch the ground is counted twice: as
// itself and as its image. A horizontal wire at height h over ground must
// radiate exactly as the wire and a copy at -h carrying the opposite
// currents do in free space.
TEST(FarField, ImagePassMatchesTheMirroredStructureInFreeSpace) {
    const TypedWire wire{6, {-0.25f, 0.0f, 0.3f}, {0.25f, 0.1f, 0.3f}, 0.001f};
    const TypedWire image{6, {-0.25f, 0.0f, -0.3f}, {0.25f, 0.1f, -0.3f}, 0.001f};
    auto ground = freshModel();
    buildGeometry(*ground, {wire});
    setControl(*ground, 299.8f, 2);
    auto pair = freshModel();
    buildGeometry(*pair, {wire, image});
    setControl(*pair, 299.8f, 1);
    auto alone = freshModel();
    buildGeometry(*alone, {wire});
    setControl(*alone, 299.8f, 1);

    const int n = ground->pulseCount;
    ASSERT_EQ(pair->pulseCount, 2 * n);
    for (int i = 1; i <= n; ++i) {
        const Complex c{0.2f + 0.1f * float(i), 0.05f - 0.02f * float(i)};
        ground->pulseCurrent(i) = c;
        alone->pulseCurrent(i) = c;
        pair->pulseCurrent(i) = c;
        pair->pulseCurrent(n + i) = Complex{-c.re, -c.im};
    }
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(::testing::Message() << d.theta << " " << d.phi);
        const FarField g = farFieldAt(*ground, d.theta, d.phi);
        const FarField p = farFieldAt(*pair, d.theta, d.phi);
        EXPECT_EQ(g.eTheta.re, p.eTheta.re);
        EXPECT_EQ(g.eTheta.im, p.eTheta.im);
        EXPECT_EQ(g.ePhi.re, p.ePhi.re);
        EXPECT_EQ(g.ePhi.im, p.ePhi.im);
    }
    // The image does matter: off the zenith the wire alone differs.
    const FarField g = farFieldAt(*ground, 60.0f, 45.0f);
    const FarField a = farFieldAt(*alone, 60.0f, 45.0f);
    EXPECT_GT(std::fabs(g.ePhi.re - a.ePhi.re), 1.0e-3f);
}

// A monopole on the ground and the dipole that is it with its image: every
// pulse above the base counts as itself and as its image, the image's
// vertical current running the same way. (The base pulse is one whole
// element, which a centre pulse of the dipole is not; it is left without
// current here and checked on its own below.)
TEST(FarField, MonopoleOverGroundMatchesItsDipoleInFreeSpace) {
    auto mono = freshModel();
    buildGeometry(*mono, {testing::monopoleOnGround(10, 0.25f, 0.001f)});
    setControl(*mono, 299.8f, 2);
    auto dipole = freshModel();
    buildGeometry(*dipole, {testing::dipoleAlongZ(20, 0.25f, 0.001f)});
    setControl(*dipole, 299.8f, 1);
    ASSERT_EQ(mono->pulseCount, 10);
    ASSERT_EQ(dipole->pulseCount, 19);
    ASSERT_TRUE(isGroundPulse(*mono, 1));

    for (int i = 2; i <= 10; ++i) {
        const Complex c{1.0f / float(i), 0.3f - 0.02f * float(i)};
        mono->pulseCurrent(i) = c;
        dipole->pulseCurrent(10 + (i - 1)) = c;
        dipole->pulseCurrent(10 - (i - 1)) = c;
    }
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(::testing::Message() << d.theta << " " << d.phi);
        const FarField m = farFieldAt(*mono, d.theta, d.phi);
        const FarField p = farFieldAt(*dipole, d.theta, d.phi);
        const float scale = std::hypot(p.eTheta.re, p.eTheta.im) + 1.0e-3f;
        EXPECT_NEAR(m.eTheta.re, p.eTheta.re, 2.0e-6f * scale);
        EXPECT_NEAR(m.eTheta.im, p.eTheta.im, 2.0e-6f * scale);
        EXPECT_EQ(m.ePhi.re, 0.0f);
        EXPECT_EQ(m.ePhi.im, 0.0f);
    }
}

// On a slanted grounded wire the ground pulse brings only its vertical part,
// once; its horizontal part stands with its image's and cancels.
TEST(FarField, GroundPulseBringsItsVerticalPartOnceAndNoHorizontalPart) {
    auto model = freshModel();
    buildGeometry(*model, {TypedWire{4, {0.0f, 0.0f, 0.0f}, {0.1f, 0.05f, 0.2f}, 0.001f, -1, 0}});
    setControl(*model, 299.8f, 2);
    ASSERT_TRUE(isGroundPulse(*model, 1));
    const Complex c{1.0f, 0.5f};
    model->pulseCurrent(1) = c;

    const double k = model->waveNumber;
    const double dx = model->wireDirX(1), dy = model->wireDirY(1), dz = model->wireDirZ(1);
    const double a = model->segmentLength(1) * k / 2.0;
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(::testing::Message() << d.theta << " " << d.phi);
        const FarField field = farFieldAt(*model, d.theta, d.phi);
        EXPECT_EQ(field.ePhi.re, 0.0f);
        EXPECT_EQ(field.ePhi.im, 0.0f);

        // Hand sum: one element of weight 1 at the base (phase 0 there).
        const double th = d.theta * M_PI / 180.0, ph = d.phi * M_PI / 180.0;
        const double u = -(dx * std::sin(th) * std::cos(ph) + dy * std::sin(th) * std::sin(ph) +
                           dz * std::cos(th));
        const double f = std::fabs(u) < 1.0e-9 ? 2.0 * a : 2.0 * std::sin(u * a) / u;
        const double scale = -std::sin(th) * dz * f * 29.979221;
        EXPECT_NEAR(field.eTheta.re, scale * c.re, 1.0e-5 * std::fabs(scale) + 1.0e-6);
        EXPECT_NEAR(field.eTheta.im, scale * c.im, 1.0e-5 * std::fabs(scale) + 1.0e-6);
    }

    // A current on the slanted pulse above does give a horizontal field.
    model->pulseCurrent(1) = Complex{};
    model->pulseCurrent(2) = c;
    const FarField field = farFieldAt(*model, 30.0f, 0.0f);
    EXPECT_GT(std::fabs(field.ePhi.re) + std::fabs(field.ePhi.im), 1.0e-3f);
}

// A physical check of the constants: a half-wave dipole with the sinusoidal
// current of a thin wire, fed with the power that current radiates (its
// radiation resistance is 73.08 ohms), has a broadside gain of 2.15 dB and,
// being lossless, an average gain of 1 (0 dB) over the sphere.
TEST(FarField, HalfWaveDipoleGainAndPowerBalance) {
    auto model = freshModel();
    const int16_t segments = 72;
    buildGeometry(*model, {testing::dipoleAlongZ(segments, 0.25f, 0.0001f)});
    setControl(*model, 299.8f, 1);  // wavelength 1 m
    for (int n = 1; n <= model->pulseCount; ++n) {
        const double z = -0.25 + 0.5 * n / segments;
        model->pulseCurrent(n) = Complex{float(std::cos(2.0 * M_PI * z)), 0.0f};
    }
    const double inputPower = 0.5 * 73.08;
    const float patternNorm = float(0.016678 / inputPower);

    const FarField broadside = farFieldAt(*model, 90.0f, 0.0f);
    EXPECT_NEAR(componentLevel(broadside.eTheta, patternNorm, model->degToRad).level, 2.15, 0.03);

    // The pattern is round in azimuth; integrate over theta.
    double sum = 0.0;
    const int steps = 180;
    for (int i = 0; i < steps; ++i) {
        const double theta = (i + 0.5) * 180.0 / steps;
        const FarField f = farFieldAt(*model, float(theta), 20.0f);
        const double p = (double{f.eTheta.re} * f.eTheta.re + double{f.eTheta.im} * f.eTheta.im +
                          double{f.ePhi.re} * f.ePhi.re + double{f.ePhi.im} * f.ePhi.im) *
                         patternNorm;
        sum += p * std::sin(theta * M_PI / 180.0) * (M_PI / steps);
    }
    const double averageGain = sum / 2.0;  // (2 pi / 4 pi) x the theta integral
    EXPECT_NEAR(10.0 * std::log10(averageGain), 0.0, 0.02);
}

TEST(ComponentLevel, LevelsAndPhasesByQuadrantAndEdge) {
    const float degToRad = freshModel()->degToRad;
    const float big = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        Complex e;
        float norm;
        double level;  // -999 for the floor
        float phase;
    };
    const Case cases[] = {
        {"first quadrant", {3.0f, 4.0f}, 1.0f, 4.343 * std::log(25.0), 53.130102f},
        {"second quadrant", {-0.5f, 0.5f}, 2.0f, 0.0, 135.0f},
        {"third quadrant", {-0.5f, -0.5f}, 2.0f, 0.0, -135.0f},
        {"fourth quadrant", {0.5f, -0.5f}, 2.0f, 0.0, -45.0f},
        {"negative real axis", {-2.0f, 0.0f}, 1.0f, 4.343 * std::log(4.0), 180.0f},
        {"negative real axis, minus zero", {-2.0f, -0.0f}, 1.0f, 4.343 * std::log(4.0), 180.0f},
        {"positive real axis", {2.0f, 0.0f}, 1.0f, 4.343 * std::log(4.0), 0.0f},
        {"positive imaginary axis", {0.0f, 2.0f}, 1.0f, 4.343 * std::log(4.0), 90.0f},
        {"negative imaginary axis", {-0.0f, -2.0f}, 1.0f, 4.343 * std::log(4.0), -90.0f},
        {"zero field", {0.0f, 0.0f}, 1.0f, -999.0, 0.0f},
        {"power at the floor", {1.0E-15f, 0.0f}, 1.0f, -999.0, 0.0f},
        {"floor by the norm", {-1.0f, 1.0f}, 1.0E-31f, -999.0, 0.0f},
        {"huge quotient, first", {1.0E-30f, 1.0E10f}, 1.0f, 4.343 * std::log(1.0E20), 90.0f},
        {"huge quotient, second", {-1.0E-30f, 1.0E10f}, 1.0f, 4.343 * std::log(1.0E20), 90.0f},
        {"huge quotient, third", {-1.0E-30f, -1.0E10f}, 1.0f, 4.343 * std::log(1.0E20), -90.0f},
        {"huge quotient, fourth", {1.0E-30f, -1.0E10f}, 1.0f, 4.343 * std::log(1.0E20), -90.0f},
        {"large finite quotient", {1.0f, 1.0E30f}, 1.0E-40f, 4.343 * std::log(1.0E20), 90.0f},
        {"largest finite quotient",
         {-1.0f, big},
         1.0E-45f,
         4.343 * std::log(double{big} * double{big} * double{1.0E-45f}),
         90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComponentLevel r = componentLevel(c.e, c.norm, degToRad);
        if (c.level == -999.0) {
            EXPECT_EQ(r.level, -999.0f);
        } else {
            EXPECT_NEAR(r.level, c.level, 1.0e-4 * (1.0 + std::fabs(c.level)));
        }
        EXPECT_NEAR(r.phase, c.phase, 2.0e-5f);
        EXPECT_TRUE(std::isfinite(r.phase));
    }
}

TEST(FarFieldWritten, IsThePlansFieldInTheDefaultArithmetic) {
    // The evaluation the precise arithmetic runs, on singles: the bits of
    // the plan's, for a bent wire in free space and for a monopole with its
    // ground pulse and a tilted wire over ground.
    struct Structure {
        const char* name;
        std::vector<TypedWire> wires;
        int16_t environment;
    };
    const Structure structures[] = {
        {"two joined wires in free space",
         {TypedWire{5, {0.0f, 0.0f, -0.2f}, {0.0f, 0.0f, 0.2f}, 0.001f},
          TypedWire{4, {0.0f, 0.0f, 0.2f}, {0.2f, 0.1f, 0.35f}, 0.001f, 1, 0}},
         1},
        {"monopole and a tilted wire over ground",
         {testing::monopoleOnGround(6, 0.25f, 0.001f),
          TypedWire{5, {0.3f, 0.0f, 0.1f}, {0.5f, 0.2f, 0.4f}, 0.002f}},
         2},
    };
    for (const Structure& s : structures) {
        SCOPED_TRACE(s.name);
        auto model = freshModel();
        buildGeometry(*model, s.wires);
        setControl(*model, 299.8f, s.environment);
        for (int i = 1; i <= model->pulseCount; ++i)
            model->pulseCurrent(i) = Complex{S(X(0.01f) * X(i)), S(X(0.003f) - X(0.001f) * X(i))};
        for (const Direction& d : kDirections) {
            SCOPED_TRACE(::testing::Message() << d.theta << " " << d.phi);
            const FarField plan = farFieldAt(*model, d.theta, d.phi);
            const FarField written = farFieldWritten(*model, d.theta, d.phi);
            EXPECT_EQ(floatBits(written.eTheta.re), floatBits(plan.eTheta.re));
            EXPECT_EQ(floatBits(written.eTheta.im), floatBits(plan.eTheta.im));
            EXPECT_EQ(floatBits(written.ePhi.re), floatBits(plan.ePhi.re));
            EXPECT_EQ(floatBits(written.ePhi.im), floatBits(plan.ePhi.im));
        }
    }
}

}  // namespace
}  // namespace zantrix
