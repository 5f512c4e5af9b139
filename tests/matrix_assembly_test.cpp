#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/precise_model.h"
#include "matrix/assembly.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using Cplx = std::complex<double>;
using testing::TypedWire;

Cplx entry(const ModelState& model, int r, int c) {
    return Cplx(model.impedanceMatrix.re(r, c), model.impedanceMatrix.im(r, c));
}

// Builds and assembles a structure at 299.8 MHz (wavelength 1 m).
std::unique_ptr<ModelState> assembled(const std::vector<TypedWire>& wires, int16_t environment,
                                      IntegralTally* tally = nullptr) {
    auto model = testing::freshModel();
    testing::buildGeometry(*model, wires);
    testing::setControl(*model, 299.8f, environment);
    assembleMatrix(*model, tally);
    return model;
}

// Input impedance in ohms at pulse `feed` for a unit source there, by
// Gaussian elimination of the stored matrix (ohms divided by j matrixScale).
Cplx inputImpedance(const ModelState& model, int feed) {
    const int n = model.pulseCount;
    std::vector<Cplx> a(static_cast<size_t>(n) * n);
    std::vector<Cplx> b(static_cast<size_t>(n), 0.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) a[r * n + c] = entry(model, r + 1, c + 1);
    b[feed - 1] = 1.0;
    for (int k = 0; k < n; ++k)
        for (int r = k + 1; r < n; ++r) {
            const Cplx f = a[r * n + k] / a[k * n + k];
            for (int c = k; c < n; ++c) a[r * n + c] -= f * a[k * n + c];
            b[r] -= f * b[k];
        }
    for (int k = n - 1; k >= 0; --k) {
        for (int c = k + 1; c < n; ++c) b[k] -= a[k * n + c] * b[c];
        b[k] /= a[k * n + k];
    }
    const Cplx current = b[feed - 1] / Cplx(0.0, model.matrixScale);
    return 1.0 / current;
}

// A straight wire with every direction cosine non-zero, both ends free.
const TypedWire kSlantedWire{10, {-0.1f, 0.05f, -0.2f}, {0.1f, -0.05f, 0.2f}, 0.002f};

TEST(AssemblyFreeSpace, StraightWireIsSymmetricWithConstantDiagonalsFromRowOneAlone) {
    IntegralTally tally;
    auto model = assembled({kSlantedWire}, 1, &tally);
    const int n = model->pulseCount;
    ASSERT_EQ(n, 9);
    const ImpedanceMatrix& z = model->impedanceMatrix;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            SCOPED_TRACE(::testing::Message() << "entry (" << r << ", " << c << ")");
            EXPECT_EQ(floatBits(z.re(r, c)), floatBits(z.re(c, r)));
            EXPECT_EQ(floatBits(z.im(r, c)), floatBits(z.im(c, r)));
            if (r < n && c < n) {
                EXPECT_EQ(floatBits(z.re(r + 1, c + 1)), floatBits(z.re(r, c)));
                EXPECT_EQ(floatBits(z.im(r + 1, c + 1)), floatBits(z.im(r, c)));
            }
            // Row 1 alone is computed: five integrals on the diagonal (both
            // halves equal there), six elsewhere; no image pass.
            const int expected = r == 1 ? (c == 1 ? 5 : 6) : 0;
            EXPECT_EQ(tally.at(1, r, c), expected);
            EXPECT_EQ(tally.at(2, r, c), 0);
        }
}

TEST(AssemblyFreeSpace, ThinWireMatrixHasTheSignsAndDominanceOfThePhysics) {
    // In the stored scale an entry is (X - jR) / matrixScale: a short
    // segment's self reactance is capacitive (negative) and its self
    // resistance positive, and the self term is the largest in its row.
    const TypedWire wires[] = {kSlantedWire, testing::dipoleAlongZ(20, 0.25f, 0.001f)};
    for (const TypedWire& wire : wires) {
        SCOPED_TRACE(wire.segments);
        auto model = assembled({wire}, 1);
        for (int r = 1; r <= model->pulseCount; ++r) {
            SCOPED_TRACE(r);
            EXPECT_LT(model->impedanceMatrix.re(r, r), 0.0f);
            EXPECT_LT(model->impedanceMatrix.im(r, r), 0.0f);
            for (int c = 1; c <= model->pulseCount; ++c)
                if (c != r) {
                    EXPECT_GT(std::abs(entry(*model, r, r)), std::abs(entry(*model, r, c)));
                }
        }
    }
}

TEST(AssemblyFreeSpace, HalfWaveDipoleHasTheUsualInputImpedance) {
    // A centre-fed dipole half a wavelength long and 1/1000 wavelength in
    // radius: pulse expansions of this kind give about 80 + j40 ohms.
    for (int16_t segments : {10, 20}) {
        SCOPED_TRACE(segments);
        auto model = assembled({testing::dipoleAlongZ(segments, 0.25f, 0.001f)}, 1);
        const Cplx zin = inputImpedance(*model, (model->pulseCount + 1) / 2);
        EXPECT_GT(zin.real(), 70.0);
        EXPECT_LT(zin.real(), 90.0);
        EXPECT_GT(zin.imag(), 20.0);
        EXPECT_LT(zin.imag(), 60.0);
    }
}

TEST(AssemblyGround, ImagePartIsComputedForEveryEntryAndNeverCopied) {
    // A vertical wire above the ground: the direct parts form a shifted
    // copy, the image parts do not (the image distance changes along the
    // diagonals).
    const TypedWire wire{10, {0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.6f}, 0.002f};
    IntegralTally tally;
    auto ground = assembled({wire}, 2, &tally);
    auto free = assembled({wire}, 1);
    const int n = ground->pulseCount;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            SCOPED_TRACE(::testing::Message() << "entry (" << r << ", " << c << ")");
            EXPECT_EQ(tally.at(1, r, c), r == 1 ? (c == 1 ? 5 : 6) : 0);
            EXPECT_EQ(tally.at(2, r, c), 6);
            const Cplx g = entry(*ground, r, c);
            EXPECT_NE(g, entry(*free, r, c));
            // Reciprocity holds to the rounding of independently computed
            // image parts.
            EXPECT_NEAR(std::abs(g - entry(*ground, c, r)), 0.0, 1e-5 * std::abs(g));
            if (r < n && c < n) {
                EXPECT_NE(floatBits(ground->impedanceMatrix.re(r + 1, c + 1)),
                          floatBits(ground->impedanceMatrix.re(r, c)));
                EXPECT_NE(floatBits(ground->impedanceMatrix.im(r + 1, c + 1)),
                          floatBits(ground->impedanceMatrix.im(r, c)));
            }
        }
}

TEST(AssemblyGround, GroundPulseActsAsTheWireJoinedToItsExplicitImage) {
    // A slanted wire standing on the ground (its base pulse a ground pulse)
    // against the same wire in free space joined to an explicit image wire
    // (the mirror of the wire, run from its mirrored top down to the base).
    // With S segments the ground model's pulse i is pulse S - 1 + i of the
    // free model, and the image of its pulse i >= 2 is pulse S + 1 - i.
    const int16_t s = 8;
    const Point3 base{0.0f, 0.0f, 0.0f};
    const Point3 top{0.1f, 0.05f, 0.2f};
    const Point3 mirroredTop{0.1f, 0.05f, -0.2f};
    IntegralTally tally;
    auto ground = assembled({TypedWire{s, base, top, 0.002f, -1, 0}}, 2, &tally);
    auto mirrored = assembled(
        {TypedWire{s, mirroredTop, base, 0.002f, 0, 0}, TypedWire{s, base, top, 0.002f, 1, 0}}, 1);
    ASSERT_EQ(ground->pulseCount, s);
    ASSERT_EQ(mirrored->pulseCount, 2 * s - 1);
    ASSERT_TRUE(isGroundPulse(*ground, 1));

    for (int r = 1; r <= s; ++r) {
        double rowScale = 0.0;
        for (int c = 1; c <= s; ++c) rowScale = std::max(rowScale, std::abs(entry(*ground, r, c)));
        for (int c = 1; c <= s; ++c) {
            SCOPED_TRACE(::testing::Message() << "entry (" << r << ", " << c << ")");
            // The ground pulse as source already holds its image half: only
            // the direct pass runs for its column.
            if (c == 1) {
                EXPECT_EQ(tally.at(2, r, c), 0);
            }
            Cplx expected = entry(*mirrored, s - 1 + r, s - 1 + c);
            if (c >= 2) expected += entry(*mirrored, s - 1 + r, s + 1 - c);
            const Cplx got = entry(*ground, r, c);
            // Both models round the same quantities on slightly different
            // points; 1e-5 of the row's largest entry is many roundings.
            EXPECT_NEAR(got.real(), expected.real(), 1e-5 * rowScale);
            EXPECT_NEAR(got.imag(), expected.imag(), 1e-5 * std::abs(expected.imag()) + 1e-6);
        }
    }
}

TEST(AssemblyTestingVector, SumOfTheSignedSegmentVectorsUnderThePulse) {
    // Wire 1 slanted and grounded at end one, wire 2 vertical from its top
    // joined with its end one: pulse 1 is the ground pulse, 2 interior, the
    // last pulse of wire 1 free at its top, pulse 5 the junction.
    auto model = testing::freshModel();
    testing::buildGeometry(*model,
                           {TypedWire{4, {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.4f}, 0.001f, -1, 0},
                            TypedWire{4, {0.3f, 0.0f, 0.4f}, {0.3f, 0.0f, 0.8f}, 0.001f, 1, 0}});
    ASSERT_TRUE(isGroundPulse(*model, 1));
    ASSERT_EQ(model->pulseWire(5, 1), 1);
    ASSERT_EQ(model->pulseWire(5, 2), 2);
    struct Case {
        int pulse;
        double x, y, z;  // expected, metres (segments of 0.125 m and 0.1 m)
    };
    const Case cases[] = {
        {1, 0.0, 0.0, 0.2},    // ground pulse: no horizontal part, twice the rise
        {2, 0.15, 0.0, 0.2},   // interior: twice the segment vector
        {5, 0.075, 0.0, 0.2},  // junction: one segment of each wire
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulse);
        const TestingVector tv = testingVector(*model, c.pulse);
        EXPECT_NEAR(tv.x, c.x, 1e-6);
        EXPECT_NEAR(tv.y, c.y, 1e-6);
        EXPECT_NEAR(tv.z, c.z, 1e-6);
    }
    EXPECT_EQ(testingVector(*model, 1).x, 0.0f);  // cancels exactly
}

TEST(AssemblyJunction, JunctionPulseIsNeverTheSourceOfACopy) {
    // An L of two wires: wire 1 along x (5 pulses, 1..5), wire 2 up from its
    // end (junction pulse 6 with halves on both wires, then 7..11). Inside
    // each wire the rows after the first are copies; everything touching the
    // junction pulse or coupling the two wires is computed.
    IntegralTally tally;
    auto model = assembled({TypedWire{6, {-0.3f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.2f}, 0.002f},
                            TypedWire{6, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.5f}, 0.002f, 1, 0}},
                           1, &tally);
    ASSERT_EQ(model->pulseCount, 11);
    ASSERT_EQ(model->pulseWire(6, 1), 1);
    ASSERT_EQ(model->pulseWire(6, 2), 2);
    auto block = [](int p) { return p <= 5 ? 1 : (p == 6 ? 0 : 2); };
    auto firstOf = [](int b) { return b == 1 ? 1 : 7; };
    for (int r = 1; r <= 11; ++r)
        for (int c = 1; c <= 11; ++c) {
            SCOPED_TRACE(::testing::Message() << "entry (" << r << ", " << c << ")");
            const bool copied = block(r) != 0 && block(r) == block(c) && r != firstOf(block(r));
            const bool shortcut = r == c && block(r) != 0;
            EXPECT_EQ(tally.at(1, r, c), copied ? 0 : (shortcut ? 5 : 6));
        }
    // The wire-2 block is still a shifted copy within itself.
    EXPECT_EQ(floatBits(model->impedanceMatrix.re(8, 10)),
              floatBits(model->impedanceMatrix.re(7, 9)));
}

// Structures whose copy rules, junctions and ground pulses the threaded
// assembly has to follow: a straight wire (nearly every entry a copy), a
// bent wire joined at a corner, a closed square loop, three parallel wires,
// and a monopole and a bent wire over ground, perfect or real.
struct ThreadedCase {
    const char* name;
    std::vector<TypedWire> wires;
    int16_t environment;
};

std::vector<ThreadedCase> threadedCases() {
    const TypedWire a{6, {0, 0, 0}, {0.3f, 0, 0}, 0.001f, 0, 0};
    const TypedWire b{5, {0.3f, 0, 0}, {0.3f, 0.25f, 0.1f}, 0.001f, 1, 0};
    const float h = 0.2f;
    return {
        {"straight wire", {kSlantedWire}, 1},
        {"bent wire", {a, b}, 1},
        {"square loop",
         {{4, {-h, -h, 0}, {h, -h, 0}, 0.001f, 0, 0},
          {4, {h, -h, 0}, {h, h, 0}, 0.001f, 1, 0},
          {4, {h, h, 0}, {-h, h, 0}, 0.001f, 2, 0},
          {4, {-h, h, 0}, {-h, -h, 0}, 0.001f, 3, 1}},
         1},
        {"parallel wires",
         {testing::dipoleAlongZ(8, 0.25f, 0.001f),
          {8, {0.2f, 0, -0.24f}, {0.2f, 0, 0.24f}, 0.001f, 0, 0},
          {8, {0.4f, 0, -0.23f}, {0.4f, 0, 0.23f}, 0.001f, 0, 0}},
         1},
        {"monopole over ground", {testing::monopoleOnGround(9, 0.25f, 0.001f)}, 2},
        {"bent wire over ground",
         {{6, {0, 0, 0.1f}, {0.3f, 0, 0.1f}, 0.001f, 0, 0},
          {5, {0.3f, 0, 0.1f}, {0.3f, 0.25f, 0.3f}, 0.001f, 1, 0}},
         2},
        // Average soil below it in the precise model (the image weighted
        // entry by entry).
        {"bent wire over real ground",
         {{6, {0, 0, 0.1f}, {0.3f, 0, 0.1f}, 0.001f, 0, 0},
          {5, {0.3f, 0, 0.1f}, {0.3f, 0.25f, 0.3f}, 0.001f, 1, 0}},
         3},
    };
}

template <typename Real>
std::string firstDifferentEntry(const BasicModelState<Real>& a, const BasicModelState<Real>& b) {
    for (int r = 1; r <= a.pulseCount; ++r)
        for (int c = 1; c <= a.pulseCount; ++c) {
            const Real parts[4] = {a.impedanceMatrix.re(r, c), a.impedanceMatrix.im(r, c),
                                   b.impedanceMatrix.re(r, c), b.impedanceMatrix.im(r, c)};
            const bool same = std::memcmp(&parts[0], &parts[2], 2 * sizeof(Real)) == 0;
            if (!same) return "entry (" + std::to_string(r) + ", " + std::to_string(c) + ")";
        }
    return "";
}

TEST(AssemblyOnThreads, EveryEntryHasTheBitsOfTheWrittenOrderForAnyThreadCount) {
    for (const ThreadedCase& c : threadedCases()) {
        SCOPED_TRACE(c.name);
        auto written = assembled(c.wires, c.environment);
        auto precise = std::make_unique<PreciseModelState>();
        makePreciseStructure(*written, *precise);
        if (c.environment == 3) precise->ground = GroundConstants{13.0, 0.005};
        auto preciseWritten = std::make_unique<PreciseModelState>(*precise);
        assembleMatrix(*preciseWritten, nullptr);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            auto single = testing::freshModel();
            *single = *written;
            assembleMatrixOnThreads(*single, threads);
            EXPECT_EQ(firstDifferentEntry(*single, *written), "");
            // Over ground, the image pass alongside the first and after it.
            for (int alongside : {kImageAlongsidePulses, 0}) {
                SCOPED_TRACE(alongside);
                auto onThreads = std::make_unique<PreciseModelState>(*precise);
                assembleMatrixOnThreads(*onThreads, threads, alongside);
                EXPECT_EQ(firstDifferentEntry(*onThreads, *preciseWritten), "");
            }
        }
    }
}

}  // namespace
}  // namespace zantrix
