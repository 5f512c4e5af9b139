#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "app/precise_model.h"
#include "geometry/segmentation.h"
#include "matrix/assembly.h"
#include "setup/loads.h"
#include "setup/program_control.h"
#include "solution/linear_solver.h"
#include "tests/reference/reference.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

using Cx = std::complex<long double>;

// A matrix given row by row, entry (r, c) at index (r - 1) n + (c - 1).
using Rows = std::vector<Complex>;

void setMatrix(ModelState& model, int n, const Rows& rows) {
    model.pulseCount = static_cast<int16_t>(n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            model.impedanceMatrix.re(r, c) = rows[static_cast<size_t>((r - 1) * n + (c - 1))].re;
            model.impedanceMatrix.im(r, c) = rows[static_cast<size_t>((r - 1) * n + (c - 1))].im;
        }
}

Rows readMatrix(const ModelState& model) {
    const int n = model.pulseCount;
    Rows rows(static_cast<size_t>(n * n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            rows[static_cast<size_t>((r - 1) * n + (c - 1))] = {model.impedanceMatrix.re(r, c),
                                                                model.impedanceMatrix.im(r, c)};
    return rows;
}

bool sameBits(const Complex& a, const Complex& b) {
    return floatBits(a.re) == floatBits(b.re) && floatBits(a.im) == floatBits(b.im);
}

// A uniform float in [-1, 1) from the raw generator output, the same on every
// standard library.
float unitFloat(std::mt19937& g) {
    return static_cast<float>(static_cast<long>(g() >> 8) - (1L << 23)) / 8388608.0f;
}

// A complex matrix whose rows are a random permutation of a strictly
// diagonally dominant matrix: every diagonal entry has magnitude at least
// 3 n, every other part lies in [-1, 1), so each row's off-diagonal sum is
// below sqrt(2) n, less than half the diagonal. Such a matrix has an
// infinity-norm condition number below 3 (Varah's bound on the inverse), and
// the row permutation keeps that while forcing the full pivot search off the
// diagonal, so row exchanges and the unscrambling are exercised.
Rows wellConditioned(int n, uint32_t seed) {
    std::mt19937 g(seed);
    Rows a(static_cast<size_t>(n * n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            Complex& e = a[static_cast<size_t>(r * n + c)];
            e.re = unitFloat(g);
            e.im = unitFloat(g);
            if (r == c) {
                const float angle = unitFloat(g) * 3.0f;
                const float size = 3.0f * static_cast<float>(n) + 1.0f;
                e = {size * std::cos(angle), size * std::sin(angle)};
            }
        }
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) order[static_cast<size_t>(r)] = r;
    std::shuffle(order.begin(), order.end(), g);
    Rows permuted(a.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            permuted[static_cast<size_t>(r * n + c)] =
                a[static_cast<size_t>(order[static_cast<size_t>(r)] * n + c)];
    return permuted;
}

// The reference inversion (tests/reference) of a row-major array, with the
// pivot positions it took; its fault switches show that each rule of the
// inversion changes what comes out.
using Faults = crossref::InversionFaults;

struct Reference {
    Rows y;
    std::vector<std::pair<int, int>> pivots;  // (row, column), 1-based
};

Reference referenceInverse(const Rows& a, int n, Faults fault) {
    crossref::Matrix z(crossref::kPulses + 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const Complex e = a[static_cast<size_t>(r * n + c)];
            z[r + 1][c + 1] = crossref::Cx{e.re, e.im};
        }
    Reference out;
    out.pivots = crossref::invert(z, n, fault).pivots;
    out.y = a;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out.y[static_cast<size_t>(r * n + c)] = Complex{z[r + 1][c + 1].re, z[r + 1][c + 1].im};
    return out;
}

bool sameBits(const Rows& a, const Rows& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

// ---------------------------------------------------------------- loads

TEST(AddLoads, LoadsAddToTheirDiagonalEntriesInInputOrder) {
    auto model = testing::freshModel();
    setMatrix(*model, 3, Rows(9, Complex{0.5f, -1.25f}));
    model->impedanceMatrix.re(3, 3) = 1.0f;
    model->impedanceMatrix.im(3, 3) = 0.0f;
    model->loadCount = 4;
    // Two exact loads on pulse 2 act as their sum.
    model->loadPulse(1) = 2;
    model->loadValue(1) = {0.25f, 2.0f};
    model->loadPulse(2) = 2;
    model->loadValue(2) = {-0.125f, 0.375f};
    // On pulse 3 each sum is stored before the next load is added:
    // 1 + 1.0E8 rounds to 1.0E8 in single, so the result is 0, not 1.
    model->loadPulse(3) = 3;
    model->loadValue(3) = {1.0E8f, 0.0f};
    model->loadPulse(4) = 3;
    model->loadValue(4) = {-1.0E8f, 0.0f};

    addLoads(*model);

    EXPECT_EQ(model->impedanceMatrix.re(2, 2), 0.625f);
    EXPECT_EQ(model->impedanceMatrix.im(2, 2), 1.125f);
    EXPECT_EQ(model->impedanceMatrix.re(3, 3), 0.0f);
    EXPECT_EQ(model->impedanceMatrix.re(1, 1), 0.5f);
    EXPECT_EQ(model->impedanceMatrix.re(2, 3), 0.5f);
    EXPECT_EQ(model->impedanceMatrix.im(3, 2), -1.25f);
}

TEST(AddLoads, NoLoadsLeaveTheMatrixAlone) {
    auto model = testing::freshModel();
    const Rows a = wellConditioned(4, 11);
    setMatrix(*model, 4, a);
    model->loadCount = 0;
    model->loadPulse(1) = 1;  // a stale entry beyond the count
    model->loadValue(1) = {5.0f, 5.0f};
    addLoads(*model);
    EXPECT_TRUE(sameBits(readMatrix(*model), a));
}

// ---------------------------------------------------------------- inverse

TEST(InvertMatrix, OneByOneIsTheReciprocalRoundedOnce) {
    struct Case {
        float re, im;
    };
    // (0.3, -1.7) gives other bits when q or the quotients are formed in
    // single precision; (0.7, 0.2) and (0.123, 4.56) when formed in double.
    const Case cases[] = {{0.3f, -1.7f}, {0.7f, 0.2f}, {0.123f, 4.56f}, {-2.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.re << " " << c.im);
        auto model = testing::freshModel();
        setMatrix(*model, 1, {{c.re, c.im}});
        ASSERT_TRUE(invertMatrix(*model));
        const float q = S(X(c.re) * X(c.re) + X(c.im) * X(c.im));
        EXPECT_EQ(floatBits(model->impedanceMatrix.re(1, 1)), floatBits(S(X(c.re) / X(q))));
        EXPECT_EQ(floatBits(model->impedanceMatrix.im(1, 1)), floatBits(S(-X(c.im) / X(q))));
    }
    // The first case does tell single-precision arithmetic apart.
    const float qSingle = 0.3f * 0.3f + -1.7f * -1.7f;
    const float q = S(X(0.3f) * X(0.3f) + X(-1.7f) * X(-1.7f));
    EXPECT_NE(floatBits(0.3f / qSingle), floatBits(S(X(0.3f) / X(q))));
}

// Magnitudes 25 tie at (2,3) and (3,2): the scan rows-outer with the later
// candidate winning takes (3,2) and exchanges rows 3 and 2; the second pivot
// (1,3) is off the diagonal too, so the two column exchanges of the
// unscrambling do not commute; and rows whose pivot-column entry is zero
// carry signed zeros that only the full elimination formulas turn into +0.
TEST(InvertMatrix, FollowsThePivotScanTieRuleAndUnscramblingBitForBit) {
    const Rows fixture = {{0.0f, -0.0f}, {-0.0f, 0.0f},  {-0.0f, -4.0f},
                          {2.0f, -4.0f}, {-1.0f, -3.0f}, {-3.0f, -4.0f},
                          {3.0f, -0.0f}, {4.0f, -3.0f},  {-1.0f, -4.0f}};
    const Reference right = referenceInverse(fixture, 3, Faults{});
    const std::vector<std::pair<int, int>> expectedPivots = {{3, 2}, {1, 3}, {1, 1}};
    EXPECT_EQ(right.pivots, expectedPivots);

    struct Variant {
        const char* name;
        Faults fault;
    };
    const Variant faults[] = {{"first candidate wins", {true, false, false, false}},
                              {"columns outer", {false, true, false, false}},
                              {"rows with zero skipped", {false, false, true, false}},
                              {"unscrambled forward", {false, false, false, true}}};
    for (const Variant& v : faults) {
        SCOPED_TRACE(v.name);
        EXPECT_FALSE(sameBits(referenceInverse(fixture, 3, v.fault).y, right.y));
    }

    auto model = testing::freshModel();
    setMatrix(*model, 3, fixture);
    ASSERT_TRUE(invertMatrix(*model));
    const Rows y = readMatrix(*model);
    for (size_t e = 0; e < y.size(); ++e) {
        SCOPED_TRACE(::testing::Message() << "entry " << e);
        EXPECT_EQ(floatBits(y[e].re), floatBits(right.y[e].re));
        EXPECT_EQ(floatBits(y[e].im), floatBits(right.y[e].im));
    }
}

// Y A is compared with the identity in extended precision. The inverse is
// formed in single precision (unit roundoff u = 2^-24); for these matrices
// (condition number below 3, no pivot growth to speak of) each entry of the
// residual is a sum of n terms each off by a few u, so 16 n u (7.6e-6 for
// n = 8, 6.9e-5 for n = 72) is a safe bound that any fault in the
// elimination, the pivoting or the unscrambling exceeds by orders of
// magnitude.
TEST(InvertMatrix, InverseTimesMatrixIsNearTheIdentity) {
    struct Case {
        int n;
        uint32_t seed;
    };
    const Case cases[] = {{3, 1}, {3, 2}, {8, 3}, {8, 4}, {72, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n = " << c.n << ", seed " << c.seed);
        const Rows a = wellConditioned(c.n, c.seed);
        auto model = testing::freshModel();
        setMatrix(*model, c.n, a);
        ASSERT_TRUE(invertMatrix(*model));
        const long double tolerance = 16.0L * c.n * std::ldexp(1.0L, -24);
        long double worst = 0.0L;
        for (int r = 1; r <= c.n; ++r)
            for (int col = 1; col <= c.n; ++col) {
                Cx sum = 0.0L;
                for (int k = 1; k <= c.n; ++k) {
                    const Complex e = a[static_cast<size_t>((k - 1) * c.n + (col - 1))];
                    sum += Cx(model->impedanceMatrix.re(r, k), model->impedanceMatrix.im(r, k)) *
                           Cx(e.re, e.im);
                }
                worst = std::max(worst, std::abs(sum - Cx(r == col ? 1.0L : 0.0L, 0.0L)));
            }
        EXPECT_LT(worst, tolerance);
    }
}

// Divides by zero on purpose to show that the flag test of the singular
// cases can see a division by zero; the sanitizer build, which stops every
// division by zero, is told that this one is meant.
__attribute__((no_sanitize("float-divide-by-zero"))) bool divisionByZeroRaisesItsFlag() {
    volatile long double zero = 0.0L;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double infinite = 1.0L / zero;
    (void)infinite;
    return std::fetestexcept(FE_DIVBYZERO) != 0;
}

// A singular matrix is refused at the first zero pivot, before anything is
// divided by zero; nothing undefined is left in the matrix.
TEST(InvertMatrix, SingularMatrixIsRefusedWithoutDividingByZero) {
    struct Case {
        const char* name;
        int n;
        Rows rows;
    };
    const Case cases[] = {
        {"1 x 1 zero", 1, {{0.0f, 0.0f}}},
        {"2 x 2 zero", 2, Rows(4, Complex{})},
        {"real rank one", 2, {{1.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.0f}}},
        // Row 2 is (1 + j) times row 1; the elimination cancels exactly.
        {"complex rank one", 2, {{1.0f, 1.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}, {2.0f, 2.0f}}},
        {"zero row among others",
         3,
         {{1.0f, 0.5f},
          {0.25f, 0.0f},
          {0.0f, 1.0f},
          {0.0f, 0.0f},
          {0.0f, 0.0f},
          {0.0f, 0.0f},
          {2.0f, -1.0f},
          {0.0f, 3.0f},
          {1.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = testing::freshModel();
        setMatrix(*model, c.n, c.rows);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_FALSE(invertMatrix(*model));
        EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
        for (const Complex& e : readMatrix(*model)) {
            EXPECT_TRUE(std::isfinite(e.re));
            EXPECT_TRUE(std::isfinite(e.im));
        }
    }
    // The flags above do report a division by zero in extended precision.
    EXPECT_TRUE(divisionByZeroRaisesItsFlag());
}

// ---------------------------------------------------------------- currents

// The currents are -j m Y(n,p) V / matrixScale summed over the sources.
TEST(ComputeCurrents, CurrentsAreMinusJTimesInverseTimesVoltageOverScale) {
    auto model = testing::freshModel();
    testing::buildGeometry(*model, {testing::dipoleAlongZ(5, 0.25f, 0.001f)});
    testing::setControl(*model, 300.0f, 1);
    const int n = model->pulseCount;
    ASSERT_EQ(n, 4);
    setMatrix(*model, n, wellConditioned(n, 21));
    ASSERT_TRUE(invertMatrix(*model));
    model->sourceCount = 3;
    model->sourcePulse(1) = 2;
    model->sourceVoltage(1) = {1.0f, 0.0f};
    model->sourcePulse(2) = 3;
    model->sourceVoltage(2) = {-0.3f, 0.8f};
    model->sourcePulse(3) = 2;  // a second source on pulse 2 adds to the first
    model->sourceVoltage(3) = {0.0f, -0.5f};

    computeCurrents(*model);

    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        Cx expected = 0.0L;
        for (int s = 1; s <= model->sourceCount; ++s) {
            const int p = model->sourcePulse(s);
            const Cx y(model->impedanceMatrix.re(k, p), model->impedanceMatrix.im(k, p));
            const Cx v(model->sourceVoltage(s).re, model->sourceVoltage(s).im);
            expected += Cx(0.0L, -1.0L) * y * v / static_cast<long double>(model->matrixScale);
        }
        const Cx got(model->pulseCurrent(k).re, model->pulseCurrent(k).im);
        EXPECT_LT(std::abs(got - expected), 1.0E-6L * std::abs(expected));
    }
}

TEST(ComputeCurrents, SourceOnAGroundPulseGivesTwiceTheCurrents) {
    auto grounded = testing::freshModel();
    testing::buildGeometry(*grounded, {testing::monopoleOnGround(4, 0.25f, 0.001f)});
    testing::setControl(*grounded, 300.0f, 2);
    ASSERT_TRUE(isGroundPulse(*grounded, 1));
    const int n = grounded->pulseCount;
    setMatrix(*grounded, n, wellConditioned(n, 31));
    ASSERT_TRUE(invertMatrix(*grounded));
    grounded->sourceCount = 1;
    grounded->sourcePulse(1) = 1;
    grounded->sourceVoltage(1) = {0.7f, -0.3f};

    // The same inverse and source, the base pulse made an ordinary pulse.
    auto plain = std::make_unique<ModelState>(*grounded);
    plain->pulseWire(1, 1) = plain->pulseWire(1, 2);
    ASSERT_FALSE(isGroundPulse(*plain, 1));

    computeCurrents(*grounded);
    computeCurrents(*plain);
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(plain->pulseCurrent(k).re, 0.0f);
        EXPECT_EQ(floatBits(grounded->pulseCurrent(k).re),
                  floatBits(2.0f * plain->pulseCurrent(k).re));
        EXPECT_EQ(floatBits(grounded->pulseCurrent(k).im),
                  floatBits(2.0f * plain->pulseCurrent(k).im));
    }
}

TEST(ComputeCurrents, NoSourcesGiveZeroCurrents) {
    auto model = testing::freshModel();
    setMatrix(*model, 5, wellConditioned(5, 41));
    ASSERT_TRUE(invertMatrix(*model));
    model->matrixScale = 4.7778335f;
    for (int k = 1; k <= 5; ++k) model->pulseCurrent(k) = {1.0f, -1.0f};  // a previous pass
    model->sourceCount = 0;
    model->sourcePulse(1) = 1;  // stale entries beyond the count
    model->sourceVoltage(1) = {1.0f, 0.0f};
    computeCurrents(*model);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(floatBits(model->pulseCurrent(k).re), 0u);
        EXPECT_EQ(floatBits(model->pulseCurrent(k).im), 0u);
    }
}

// "Change Excitation" forms the currents from the stored inverse: the result
// is that of a fresh inversion with the new excitation, and the inverse
// itself is left as it was.
TEST(ComputeCurrents, NewExcitationOnTheStoredInverseEqualsAFreshSolution) {
    auto setSources = [](ModelState& m, std::vector<std::pair<int16_t, Complex>> sources) {
        m.sourceCount = static_cast<int16_t>(sources.size());
        for (size_t s = 0; s < sources.size(); ++s) {
            m.sourcePulse(static_cast<int>(s + 1)) = sources[s].first;
            m.sourceVoltage(static_cast<int>(s + 1)) = sources[s].second;
        }
    };
    const Rows a = wellConditioned(6, 51);
    auto reused = testing::freshModel();
    reused->matrixScale = 9.5556670f;
    setMatrix(*reused, 6, a);
    ASSERT_TRUE(invertMatrix(*reused));
    setSources(*reused, {{3, {1.0f, 0.0f}}});
    computeCurrents(*reused);
    const Rows inverse = readMatrix(*reused);
    setSources(*reused, {{1, {0.5f, 0.25f}}, {6, {-0.75f, 1.5f}}});
    computeCurrents(*reused);
    EXPECT_TRUE(sameBits(readMatrix(*reused), inverse));

    auto fresh = testing::freshModel();
    fresh->matrixScale = 9.5556670f;
    setMatrix(*fresh, 6, a);
    ASSERT_TRUE(invertMatrix(*fresh));
    setSources(*fresh, {{1, {0.5f, 0.25f}}, {6, {-0.75f, 1.5f}}});
    computeCurrents(*fresh);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(sameBits(reused->pulseCurrent(k), fresh->pulseCurrent(k)));
    }
}

TEST(PreciseSolver, FactorsOfAnAssembledStructureSolveItToDoublePrecision) {
    // The loaded matrix of a monopole over ground (a ground pulse, a load on
    // it) in double precision, factored: the currents of a unit source on
    // each pulse in turn, turned back into the solution x = j scale I / m,
    // satisfy Z x = e to a few units of double rounding times the matrix's
    // condition. A second excitation reuses the same factors.
    auto typed = testing::freshModel();
    testing::buildGeometry(*typed, {testing::monopoleOnGround(8, 0.25f, 0.001f)});
    testing::setControl(*typed, 299.8f, 2);
    auto precise = std::make_unique<PreciseModelState>();
    setStartUpConstants(*precise);
    precise->wireCount = typed->wireCount;
    precise->wireRadius(1) = typed->wireRadius(1);
    segmentWire(*precise, 1, 8, BasicPoint3<double>{0, 0, 0}, int16_t{-1},
                BasicPoint3<double>{0, 0, 0.25}, int16_t{0});
    precise->pulseWire = typed->pulseWire;
    const WaveQuantities<double> q = waveQuantities(precise->pi, 299.8);
    precise->waveNumber = q.waveNumber;
    precise->halfWaveNumberSquared = q.halfWaveNumberSquared;
    precise->matrixScale = q.matrixScale;
    precise->environment = 2;
    precise->loadCount = 1;
    precise->loadPulse(1) = 1;
    precise->loadValue(1) = loadInMatrixScale(BasicComplex<double>{50.0, 10.0}, q.matrixScale);
    assembleMatrix(*precise);
    addLoads(*precise);
    const int n = precise->pulseCount;
    ASSERT_EQ(n, 8);
    const BasicImpedanceMatrix<double> loaded = precise->impedanceMatrix;
    ASSERT_TRUE(factorMatrix(*precise));
    double worst = 0.0;
    precise->sourceCount = 1;
    for (int c = 1; c <= n; ++c) {
        precise->sourcePulse(1) = static_cast<int16_t>(c);
        precise->sourceVoltage(1) = BasicComplex<double>{1.0, 0.0};
        computeCurrents(*precise);
        const double m = isGroundPulse(*precise, c) ? 2.0 : 1.0;
        for (int r = 1; r <= n; ++r) {
            std::complex<double> sum = 0.0;
            for (int k = 1; k <= n; ++k) {
                const BasicComplex<double> i = precise->pulseCurrent(k);
                const std::complex<double> x =
                    std::complex<double>(0.0, q.matrixScale) * std::complex<double>(i.re, i.im) / m;
                sum += std::complex<double>(loaded.re(r, k), loaded.im(r, k)) * x;
            }
            worst = std::fmax(worst, std::abs(sum - (r == c ? 1.0 : 0.0)));
        }
    }
    EXPECT_LT(worst, 1e-11);
}

TEST(PreciseSolver, SingularMatrixIsReportedBeforeAnyFactorIsUsed) {
    // A matrix with a zero column cannot be factored: factorMatrix says so.
    auto precise = std::make_unique<PreciseModelState>();
    precise->pulseCount = 3;
    precise->impedanceMatrix.resize(3);
    for (int r = 1; r <= 3; ++r) {
        precise->impedanceMatrix.re(r, 1) = r;
        precise->impedanceMatrix.im(r, 3) = 2.0 * r + 1.0;
    }
    EXPECT_FALSE(factorMatrix(*precise));
    precise->impedanceMatrix.re(2, 2) = 1.0;
    EXPECT_TRUE(factorMatrix(*precise));

    // The same beyond the order the library factors: the identity but for
    // one zero column.
    const int n = kLibraryFactorisationOrder + 50;
    precise->pulseCount = static_cast<int16_t>(n);
    precise->impedanceMatrix.resize(n);
    for (int r = 1; r <= n; ++r) precise->impedanceMatrix.re(r, r) = r == 7 ? 0.0 : 1.0;
    EXPECT_FALSE(factorMatrix(*precise));
    precise->impedanceMatrix.re(7, 7) = 1.0;
    EXPECT_TRUE(factorMatrix(*precise));
}

// The factorisation on this thread with its column updates two entries to a
// vector gives the factors and row exchanges of the one-at-a-time loop, to
// the bit: orders odd and even (a lone last entry in the vector loop), rows
// of zeros in the pivot row that the update skips, and signed zeros.
TEST(PreciseSolver, VectorColumnUpdatesGiveTheBitsOfTheScalarOnes) {
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> part(-1.0, 1.0);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 17, 72, 151}) {
        SCOPED_TRACE(n);
        std::vector<double> a(2 * static_cast<size_t>(n) * static_cast<size_t>(n));
        for (double& x : a) x = part(random);
        // A few zero and negative-zero entries, some in what become pivot
        // rows.
        for (size_t k = 0; k < a.size(); k += 7) a[k] = (k / 7) % 2 == 0 ? 0.0 : -0.0;
        std::vector<double> scalar = a, vector = a;
        std::vector<int> scalarPivots(static_cast<size_t>(n)), vectorPivots(scalarPivots);
        ASSERT_TRUE(factorPairs(scalar.data(), n, scalarPivots.data(), false));
        ASSERT_TRUE(factorPairs(vector.data(), n, vectorPivots.data(), true));
        EXPECT_EQ(vectorPivots, scalarPivots);
        EXPECT_EQ(std::memcmp(vector.data(), scalar.data(), scalar.size() * sizeof(double)), 0);
    }
}

TEST(PreciseSolver, LibraryAndInHouseFactorsAgreeFarBelowThePrintedDigitsOnAnyThreadCount) {
    // A square loop of 4 x 80 segments (320 pulses, beyond the order the
    // library is loaded for): its factors from the library on 1 and on 8
    // threads, and from the factorisation on this thread, solve for the
    // same currents to 1E-12 of the largest. The library's last bits
    // depend on its thread count, so exact equality is not asked for; the
    // printed digits (4 decimals of ohms, 7 of amperes) are 8 orders of
    // magnitude above this.
    auto typed = testing::freshModel();
    const float h = 0.27f;
    testing::buildGeometry(*typed, {{80, {-h, 0, -h}, {h, 0, -h}, 0.001f, 0, 0},
                                    {80, {h, 0, -h}, {h, 0, h}, 0.001f, 1, 0},
                                    {80, {h, 0, h}, {-h, 0, h}, 0.001f, 2, 0},
                                    {80, {-h, 0, h}, {-h, 0, -h}, 0.001f, 3, 1}});
    testing::setControl(*typed, 145.0f, 1);
    ASSERT_EQ(typed->pulseCount, 320);
    ASSERT_GT(typed->pulseCount, kLibraryFactorisationOrder);
    auto loaded = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *loaded);
    assembleMatrix(*loaded);
    addLoads(*loaded);
    loaded->sourceCount = 1;
    loaded->sourcePulse(1) = 40;
    loaded->sourceVoltage(1) = BasicComplex<double>{1.0, 0.0};

    auto currentsOf = [&](int threads, bool library) {
        auto m = std::make_unique<PreciseModelState>(*loaded);
        m->threadCount = threads;
        EXPECT_TRUE(library ? factorMatrix(*m) : factorMatrixInPlace(*m));
        computeCurrents(*m);
        std::vector<std::complex<double>> i;
        for (int k = 1; k <= m->pulseCount; ++k)
            i.emplace_back(m->pulseCurrent(k).re, m->pulseCurrent(k).im);
        return i;
    };
    const std::vector<std::complex<double>> inHouse = currentsOf(1, false);
    double largest = 0.0;
    for (const auto& c : inHouse) largest = std::fmax(largest, std::abs(c));
    ASSERT_GT(largest, 0.0);
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const std::vector<std::complex<double>> library = currentsOf(threads, true);
        double worst = 0.0;
        for (size_t k = 0; k < inHouse.size(); ++k)
            worst = std::fmax(worst, std::abs(library[k] - inHouse[k]));
        EXPECT_LT(worst, 1e-12 * largest);
    }
}

}  // namespace
}  // namespace zantrix
