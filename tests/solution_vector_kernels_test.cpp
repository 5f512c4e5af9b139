// The vector kernels of the inversion against the extended-precision
// formulas they replace: one elimination step and whole inversions, bit for
// bit, on random matrices of many kinds and on fixtures built where a plain
// double-precision evaluation rounds differently.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matrix/assembly.h"
#include "solution/inversion_kernels.h"
#include "solution/linear_solver.h"
#include "tests/reference/program_model.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// ------------------------------------------------ the reference

// The elimination step and the whole inversion of the reference
// (tests/reference), every real evaluated in extended precision, on all
// 72 x 72 entries of a stored matrix.
void referenceEliminate(ImpedanceMatrix& z, int n, int icol) {
    crossref::Matrix m = crossref::matrixOf(z);
    crossref::eliminate(m, n, icol);
    crossref::storeMatrix(m, z);
}

bool referenceInvert(ImpedanceMatrix& z, int n) {
    crossref::Matrix m = crossref::matrixOf(z);
    const bool complete = crossref::invert(m, n).complete;
    crossref::storeMatrix(m, z);
    return complete;
}

// ------------------------------------------------ helpers

std::vector<VectorKernel> kernelsToTest() {
    std::vector<VectorKernel> ks{VectorKernel::Sse2};
    if (kernelAvailable(VectorKernel::Avx2)) ks.push_back(VectorKernel::Avx2);
    return ks;
}

const char* nameOf(VectorKernel k) { return k == VectorKernel::Avx2 ? "AVX2" : "SSE2"; }

// The first entry, over the whole stored 72 x 72 tables, where two matrices
// differ in their bits; empty when none does.
std::string firstDifference(const ImpedanceMatrix& a, const ImpedanceMatrix& b) {
    for (int c = 1; c <= kMaxPulses; ++c)
        for (int r = 1; r <= kMaxPulses; ++r) {
            const char* part = nullptr;
            float x = 0.0f;
            float y = 0.0f;
            if (floatBits(a.re(r, c)) != floatBits(b.re(r, c))) {
                part = "re";
                x = a.re(r, c);
                y = b.re(r, c);
            } else if (floatBits(a.im(r, c)) != floatBits(b.im(r, c))) {
                part = "im";
                x = a.im(r, c);
                y = b.im(r, c);
            }
            if (part != nullptr) {
                char text[160];
                std::snprintf(text, sizeof text, "%s(%d,%d): %a (0x%08x) against %a (0x%08x)", part,
                              r, c, static_cast<double>(x), floatBits(x), static_cast<double>(y),
                              floatBits(y));
                return text;
            }
        }
    return "";
}

// Kinds of entries. Each matrix draws its entries from a mixture, so that
// ordinary values meet zeros of either sign, exact small values (ties of
// magnitude, exact cancellations), widely spread exponents and the ends of
// the single range.
enum class Kind { Ordinary, Spread, Dyadic, Zero, Huge, Tiny, Subnormal };

struct Profile {
    const char* name;
    std::vector<std::pair<Kind, int>> weights;
};

const std::vector<Profile>& profiles() {
    static const std::vector<Profile> all = {
        {"ordinary", {{Kind::Ordinary, 1}}},
        {"spread exponents", {{Kind::Spread, 6}, {Kind::Ordinary, 2}, {Kind::Zero, 1}}},
        {"dyadic with zeros", {{Kind::Dyadic, 6}, {Kind::Zero, 3}, {Kind::Ordinary, 1}}},
        {"near overflow and underflow",
         {{Kind::Huge, 2},
          {Kind::Tiny, 2},
          {Kind::Subnormal, 1},
          {Kind::Ordinary, 2},
          {Kind::Zero, 1}}},
    };
    return all;
}

class Entries {
public:
    explicit Entries(uint32_t seed) : g_(seed) {}

    float draw(const Profile& p) {
        int total = 0;
        for (const auto& [kind, w] : p.weights) total += w;
        int pick = static_cast<int>(g_() % static_cast<uint32_t>(total));
        for (const auto& [kind, w] : p.weights) {
            if (pick < w) return draw(kind);
            pick -= w;
        }
        return 0.0f;
    }

    float draw(Kind kind) {
        const float sign = (g_() & 1u) ? -1.0f : 1.0f;
        switch (kind) {
            case Kind::Ordinary:
                return sign * std::ldexp(mantissa(), exponent(-3, 3));
            case Kind::Spread:
                return sign * std::ldexp(mantissa(), exponent(-40, 40));
            case Kind::Dyadic:  // small integers over small powers of two
                return sign * std::ldexp(static_cast<float>(g_() % 5u), exponent(-2, 1));
            case Kind::Zero:
                return sign * 0.0f;
            case Kind::Huge:
                return sign * std::ldexp(mantissa(), exponent(100, 127));
            case Kind::Tiny:
                return sign * std::ldexp(mantissa(), exponent(-126, -90));
            case Kind::Subnormal:
                return sign * floatFromBits(1u + g_() % 0x7FFFFFu);
        }
        return 0.0f;
    }

    uint32_t next() { return g_(); }

private:
    // A significand in [1, 2) with all 24 bits random.
    float mantissa() { return 1.0f + static_cast<float>(g_() & 0x7FFFFFu) * 0x1p-23f; }
    int exponent(int lo, int hi) {
        return lo + static_cast<int>(g_() % static_cast<uint32_t>(hi - lo + 1));
    }
    std::mt19937 g_;
};

// Fills the whole stored tables, beyond row and column n too (so that an
// entry written or read outside the matrix shows).
void fillTables(ImpedanceMatrix& z, Entries& e, const Profile& p) {
    for (int c = 1; c <= kMaxPulses; ++c)
        for (int r = 1; r <= kMaxPulses; ++r) {
            z.re(r, c) = e.draw(p);
            z.im(r, c) = e.draw(p);
        }
}

// ------------------------------------------------ one elimination step

// Every size, every profile, a random pivot position: the kernels' step
// leaves the same bits everywhere as the extended step.
TEST(VectorElimination, MatchesTheExtendedStepOnRandomMatrices) {
    auto fast = std::make_unique<ImpedanceMatrix>();
    auto slow = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (const Profile& p : profiles()) {
            SCOPED_TRACE(p.name);
            long extended = 0;
            long entries = 0;
            Entries e(1234u);
            for (int n = 1; n <= kMaxPulses; ++n)
                for (int trial = 0; trial < 3; ++trial) {
                    fillTables(*slow, e, p);
                    const int icol = 1 + static_cast<int>(e.next() % static_cast<uint32_t>(n));
                    *fast = *slow;
                    referenceEliminate(*slow, n, icol);
                    extended += eliminatePivotColumn(*fast, n, icol, kernel);
                    entries += static_cast<long>(n - 1) * n;
                    const std::string diff = firstDifference(*fast, *slow);
                    ASSERT_EQ(diff, "") << "n = " << n << ", pivot column " << icol;
                }
            // Entries of one size decide in double almost everywhere; the
            // other profiles mix sizes so widely that many take the extended
            // path (the bound uses |p.re| + |p.im| for both parts).
            if (&p == &profiles()[0]) {
                EXPECT_LT(extended, entries / 10000);
            }
        }
    }
}

// Rows whose update nearly cancels: each entry is set to the rounded value
// of the products it is updated with, plus or minus a few units in its last
// place, so that results are tiny against the operands, exactly zero, or
// zeros of either sign. These are the entries the bound cannot decide.
TEST(VectorElimination, MatchesTheExtendedStepWhereTheUpdateCancels) {
    auto fast = std::make_unique<ImpedanceMatrix>();
    auto slow = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        Entries e(99u);
        long extended = 0;
        for (int n : {2, 3, 5, 8, 17, 31, 64, 71, 72}) {
            for (int trial = 0; trial < 4; ++trial) {
                fillTables(*slow, e, profiles()[trial % 2 == 0 ? 0 : 2]);
                const int icol = 1 + static_cast<int>(e.next() % static_cast<uint32_t>(n));
                for (int r = 1; r <= n; ++r) {
                    if (r == icol) continue;
                    const float dre = slow->re(r, icol);
                    const float dim = slow->im(r, icol);
                    for (int l = 1; l <= n; ++l) {
                        if (l == icol) continue;
                        const float pre = slow->re(icol, l);
                        const float pim = slow->im(icol, l);
                        const int nudgeRe = static_cast<int>(e.next() % 5u) - 2;
                        const int nudgeIm = static_cast<int>(e.next() % 5u) - 2;
                        float re = S(X(pre) * X(dre) - X(pim) * X(dim));
                        float im = S(X(pim) * X(dre) + X(pre) * X(dim));
                        for (int k = 0; k < std::abs(nudgeRe); ++k)
                            re = std::nextafter(re, nudgeRe > 0 ? 1.0f : -1.0f);
                        for (int k = 0; k < std::abs(nudgeIm); ++k)
                            im = std::nextafter(im, nudgeIm > 0 ? 1.0f : -1.0f);
                        slow->re(r, l) = re;
                        slow->im(r, l) = im;
                    }
                }
                *fast = *slow;
                referenceEliminate(*slow, n, icol);
                extended += eliminatePivotColumn(*fast, n, icol, kernel);
                ASSERT_EQ(firstDifference(*fast, *slow), "") << "n = " << n << ", pivot " << icol;
            }
        }
        // The fixture does reach the extended path.
        EXPECT_GT(extended, 0);
    }
}

// The plain double evaluation of the real-part formula, rounded to single:
// what a kernel without the bound would store.
float naiveDoubleRe(float tre, float pre, float pim, float dre, float dim) {
    return static_cast<float>((static_cast<double>(pim) * dim + tre) -
                              static_cast<double>(pre) * dre);
}

// Entries built to lie just off a point halfway between two singles, off by
// less than a double ulp: the double sum rounds onto the halfway point and
// then to even, the extended sum keeps the offset and rounds the other way.
// Row r (r >= 2) holds t.re in [1, 2) with multiplier d = (2^-30, 2^-12);
// the pivot row holds p = (+-2^-30 or 0, 2^-12), so that
// t.re + p.im d.im - p.re d.re = t.re + 2^-24 -+ 2^-60.
TEST(VectorElimination, DecidesEntriesJustOffAHalfwayPoint) {
    constexpr int n = 72;
    auto fast = std::make_unique<ImpedanceMatrix>();
    auto slow = std::make_unique<ImpedanceMatrix>();
    std::mt19937 g(7u);
    for (int l = 1; l <= n; ++l) {
        const float choices[] = {0x1p-30f, -0x1p-30f, 0.0f};
        slow->re(1, l) = choices[l % 3];
        slow->im(1, l) = 0x1p-12f;
    }
    for (int r = 2; r <= n; ++r) {
        slow->re(r, 1) = 0x1p-30f;
        slow->im(r, 1) = 0x1p-12f;
        for (int l = 2; l <= n; ++l) {
            slow->re(r, l) = 1.0f + static_cast<float>(g() & 0x7FFFFFu) * 0x1p-23f;
            slow->im(r, l) = 1.0f + static_cast<float>(g() & 0x7FFFFFu) * 0x1p-23f;
        }
    }
    // The fixture bites: the plain double evaluation differs from the
    // extended one in many entries.
    int naiveWrong = 0;
    for (int r = 2; r <= n; ++r)
        for (int l = 2; l <= n; ++l) {
            const float tre = slow->re(r, l);
            const float pre = slow->re(1, l);
            const float pim = slow->im(1, l);
            const float exact = S((X(pim) * X(0x1p-12f) + X(tre)) - X(pre) * X(0x1p-30f));
            if (floatBits(exact) != floatBits(naiveDoubleRe(tre, pre, pim, 0x1p-30f, 0x1p-12f)))
                ++naiveWrong;
        }
    EXPECT_GT(naiveWrong, 1000);

    const ImpedanceMatrix original = *slow;
    referenceEliminate(*slow, n, 1);
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        *fast = original;
        const long extended = eliminatePivotColumn(*fast, n, 1, kernel);
        EXPECT_EQ(firstDifference(*fast, *slow), "");
        EXPECT_GE(extended, naiveWrong);
    }
}

// Zeros of either sign in every role, and infinities and NaNs: the signs of
// zero results and the bits of NaN results are those of the extended step.
TEST(VectorElimination, SignedZerosInfinitiesAndNaNsAreThoseOfTheExtendedStep) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0x1p-149f, -0x1p127f,
                             3.5f, inf,   -inf, nan,   -nan};
    constexpr int kSpecial = sizeof special / sizeof special[0];
    auto fast = std::make_unique<ImpedanceMatrix>();
    auto slow = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (bool withNonFinite : {false, true}) {
            SCOPED_TRACE(withNonFinite ? "with infinities and NaNs" : "finite");
            const int choices = withNonFinite ? kSpecial : kSpecial - 4;
            std::mt19937 g(withNonFinite ? 3u : 4u);
            for (int trial = 0; trial < 20; ++trial) {
                const int n = 1 + static_cast<int>(g() % 72u);
                for (int c = 1; c <= kMaxPulses; ++c)
                    for (int r = 1; r <= kMaxPulses; ++r) {
                        // Mostly zeros, so that many updates have all-zero operands.
                        const bool zero = g() % 3u != 0;
                        slow->re(r, c) = zero ? ((g() & 1u) ? -0.0f : 0.0f)
                                              : special[g() % static_cast<uint32_t>(choices)];
                        slow->im(r, c) = zero ? ((g() & 1u) ? -0.0f : 0.0f)
                                              : special[g() % static_cast<uint32_t>(choices)];
                    }
                const int icol = 1 + static_cast<int>(g() % static_cast<uint32_t>(n));
                *fast = *slow;
                referenceEliminate(*slow, n, icol);
                eliminatePivotColumn(*fast, n, icol, kernel);
                ASSERT_EQ(firstDifference(*fast, *slow), "") << "n = " << n << ", pivot " << icol;
            }
        }
    }
}

// ------------------------------------------------ the pivot search

// The method's scan over the unused rows and columns.
PivotFound referenceSearch(const ImpedanceMatrix& z, int n,
                           const std::array<int16_t, kMaxPulses>& used) {
    PivotFound p;
    for (int j = 1; j <= n; ++j) {
        if (used[static_cast<size_t>(j - 1)] == 1) continue;
        for (int k = 1; k <= n; ++k) {
            if (used[static_cast<size_t>(k - 1)] == 1) continue;
            const float mag = S(X(z.re(j, k)) * X(z.re(j, k)) + X(z.im(j, k)) * X(z.im(j, k)));
            if (!(p.magnitude > mag)) {
                p.row = j;
                p.col = k;
                p.magnitude = mag;
            }
        }
    }
    return p;
}

std::string describe(const PivotFound& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%d, %d) magnitude 0x%08x", p.row, p.col,
                  floatBits(p.magnitude));
    return text;
}

// Random matrices of every profile, of Gaussian integers (ties everywhere),
// with infinities and NaNs, and at the ends of the range, each with a random
// set of used rows and columns: the search finds the scan's pivot.
TEST(VectorPivotSearch, FindsThePivotOfTheScan) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto z = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        Entries e(77u);
        std::mt19937 g(78u);
        for (int trial = 0; trial < 600; ++trial) {
            const int n = 1 + trial % 72;
            const int kind = trial % 6;
            SCOPED_TRACE(::testing::Message()
                         << "trial " << trial << ", n = " << n << ", kind " << kind);
            if (kind < 4) {
                fillTables(*z, e, profiles()[static_cast<size_t>(kind)]);
            } else {
                const float parts[] = {-2.0f, -1.0f, -0.0f, 0.0f, 1.0f, 2.0f};
                for (int c = 1; c <= kMaxPulses; ++c)
                    for (int r = 1; r <= kMaxPulses; ++r) {
                        z->re(r, c) = parts[g() % 6u];
                        z->im(r, c) = parts[g() % 6u];
                    }
            }
            if (kind == 5 || trial % 7 == 0) {  // a few infinities and NaNs
                const float bad[] = {inf, -inf, nan, -nan};
                for (int k = 0; k < 1 + trial % 3; ++k)
                    z->re(1 + static_cast<int>(g() % static_cast<uint32_t>(n)),
                          1 + static_cast<int>(g() % static_cast<uint32_t>(n))) = bad[g() % 4u];
            }
            std::array<int16_t, kMaxPulses> used{};
            for (int k = 0; k < n; ++k) used[static_cast<size_t>(k)] = g() % 3u == 0 ? 1 : 0;
            if (trial % 10 == 0) used.fill(0);
            const PivotFound want = referenceSearch(*z, n, used);
            const PivotFound got = searchPivot(*z, n, used, kernel);
            ASSERT_EQ(describe(got), describe(want));
        }
    }
}

// A NaN magnitude wins (no magnitude is "greater" than it), the candidate
// after it wins whatever its magnitude, and the scan goes on from there: a
// larger magnitude met before the NaN is forgotten.
TEST(VectorPivotSearch, ANaNMagnitudeRestartsTheScan) {
    struct Case {
        int n;
        int nanRow, nanCol;
        int row, col;  // the pivot
    };
    const Case cases[] = {
        {5, 2, 2, 5, 5},  // the largest after the NaN, not the 1000 before it
        {5, 5, 5, 5, 5},  // the NaN itself, met last
        {72, 40, 3, 72, 72}, {8, 8, 2, 8, 8}, {8, 7, 8, 8, 8},
    };
    auto z = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "n = " << c.n << ", NaN at " << c.nanRow << "," << c.nanCol);
            for (int col = 1; col <= c.n; ++col)
                for (int row = 1; row <= c.n; ++row) {
                    z->re(row, col) = static_cast<float>(row + col);
                    z->im(row, col) = 0.5f;
                }
            z->re(1, 1) = 1000.0f;
            z->re(c.nanRow, c.nanCol) = std::numeric_limits<float>::quiet_NaN();
            std::array<int16_t, kMaxPulses> used{};
            const PivotFound got = searchPivot(*z, c.n, used, kernel);
            EXPECT_EQ(describe(got), describe(referenceSearch(*z, c.n, used)));
            EXPECT_EQ(got.row, c.row);
            EXPECT_EQ(got.col, c.col);
            const bool nanWins = c.row == c.nanRow && c.col == c.nanCol;
            EXPECT_EQ(std::isnan(got.magnitude), nanWins);
            if (!nanWins) {
                EXPECT_EQ(got.magnitude, S(X(2.0f * c.n) * X(2.0f * c.n) + X(0.25f)));
            }
        }
    }
}

// Candidates whose exact magnitudes differ by nearly a unit in the last
// place of a single can still share one stored magnitude, and then the one
// met later wins even though its magnitude is the smaller in double:
// (1 + 2^-12, 2^-28) lies at the bottom of the rounding interval of
// 1 + 2^-11 + 2^-23 (see below), (1 + 2^-12, 1.4 2^-12) near its top.
TEST(VectorPivotSearch, EqualStoredMagnitudesTieWhateverTheirExactSizes) {
    const float re = 1.0f + 0x1p-12f;
    const float low = 0x1p-28f;
    const float high = 1.4f * 0x1p-12f;
    const float stored = S(X(re) * X(re) + X(low) * X(low));
    ASSERT_EQ(stored, S(X(re) * X(re) + X(high) * X(high)));
    const double dLow = static_cast<double>(re) * re + static_cast<double>(low) * low;
    const double dHigh = static_cast<double>(re) * re + static_cast<double>(high) * high;
    ASSERT_LT(dLow, dHigh * (1.0 - 0x1p-24));

    struct Case {
        int n;
        int highRow, highCol;  // met first
        int lowRow, lowCol;    // met later: the pivot
    };
    const Case cases[] = {
        {2, 1, 1, 2, 2}, {9, 2, 3, 2, 5}, {9, 1, 9, 2, 1}, {72, 3, 70, 71, 2}, {72, 70, 70, 72, 1}};
    auto z = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "n = " << c.n << ", first at " << c.highRow << "," << c.highCol);
            std::mt19937 g(static_cast<uint32_t>(c.n + c.lowRow));
            for (int col = 1; col <= kMaxPulses; ++col)
                for (int row = 1; row <= kMaxPulses; ++row) {
                    z->re(row, col) = static_cast<float>(g() % 256u) * 0x1p-9f;
                    z->im(row, col) = static_cast<float>(g() % 256u) * 0x1p-9f;
                }
            z->re(c.highRow, c.highCol) = -re;
            z->im(c.highRow, c.highCol) = high;
            z->re(c.lowRow, c.lowCol) = re;
            z->im(c.lowRow, c.lowCol) = -low;
            std::array<int16_t, kMaxPulses> used{};
            const PivotFound got = searchPivot(*z, c.n, used, kernel);
            EXPECT_EQ(describe(got), describe(referenceSearch(*z, c.n, used)));
            EXPECT_EQ(got.row, c.lowRow);
            EXPECT_EQ(got.col, c.lowCol);
            EXPECT_EQ(got.magnitude, stored);
        }
    }
}

// ------------------------------------------------ whole inversions

void expectSameInversion(const ImpedanceMatrix& a, int n, VectorKernel kernel,
                         InversionCounts* counts = nullptr) {
    auto model = testing::freshModel();
    model->pulseCount = static_cast<int16_t>(n);
    model->impedanceMatrix = a;
    auto expected = std::make_unique<ImpedanceMatrix>(a);
    const bool expectedComplete = referenceInvert(*expected, n);
    const bool complete = invertMatrixWith(*model, kernel, counts);
    EXPECT_EQ(complete, expectedComplete);
    // A refused matrix holds the same partly eliminated values too.
    EXPECT_EQ(firstDifference(model->impedanceMatrix, *expected), "");
}

TEST(VectorInversion, MatchesTheExtendedInversionOnRandomMatrices) {
    auto a = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (const Profile& p : profiles()) {
            SCOPED_TRACE(p.name);
            Entries e(2024u);
            for (int n = 1; n <= kMaxPulses; ++n) {
                SCOPED_TRACE(::testing::Message() << "n = " << n);
                fillTables(*a, e, p);
                expectSameInversion(*a, n, kernel);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST(WrittenInversion, IsTheExtendedInversionInTheDefaultArithmetic) {
    // The loop the precise arithmetic runs in double, run on singles with
    // the written steps: the bits of the inversion as it stood before the
    // vector kernels, refused matrices included.
    auto a = std::make_unique<ImpedanceMatrix>();
    auto expected = std::make_unique<ImpedanceMatrix>();
    for (const Profile& p : profiles()) {
        SCOPED_TRACE(p.name);
        Entries e(77u);
        for (int n : {1, 2, 3, 7, 16, 33, 72}) {
            SCOPED_TRACE(::testing::Message() << "n = " << n);
            fillTables(*a, e, p);
            *expected = *a;
            const bool expectedComplete = referenceInvert(*expected, n);
            WrittenSteps<float> steps;
            EXPECT_EQ(invertInPlace(*a, n, steps), expectedComplete);
            EXPECT_EQ(firstDifference(*a, *expected), "");
        }
    }
}

// Entries from a handful of small Gaussian integers: magnitudes tie all the
// time, so the scan order and its rule for equal magnitudes decide the
// pivots, and many matrices turn out singular part way.
TEST(VectorInversion, FollowsTheScanThroughTiesOfMagnitude) {
    auto a = std::make_unique<ImpedanceMatrix>();
    int refused = 0;
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        std::mt19937 g(5u);
        for (int trial = 0; trial < 120; ++trial) {
            const int n = 1 + trial % 24 + (trial >= 96 ? 48 : 0);
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", n = " << n);
            const float parts[] = {-2.0f, -1.0f, -0.0f, 0.0f, 1.0f, 2.0f};
            for (int c = 1; c <= kMaxPulses; ++c)
                for (int r = 1; r <= kMaxPulses; ++r) {
                    a->re(r, c) = parts[g() % 6u];
                    a->im(r, c) = parts[g() % 6u];
                }
            auto probe = std::make_unique<ImpedanceMatrix>(*a);
            if (!referenceInvert(*probe, n)) ++refused;
            expectSameInversion(*a, n, kernel);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(refused, 0);  // the singular path is exercised
}

// The pivot search compares stored single magnitudes. Entry (1 + 2^-12,
// +-2^-28) has re^2 + im^2 = 1 + 2^-11 + 2^-24 + 2^-56, just above the point
// halfway between two singles: its single magnitude is 1 + 2^-11 + 2^-23,
// while in double the sum rounds onto the halfway point and then to
// 1 + 2^-11, the magnitude of (1 + 2^-12, 0). The later entries of the scan
// are of that smaller kind, so a search on double magnitudes (or on
// double magnitudes rounded to single) would pick a later, wrong pivot.
TEST(VectorInversion, PivotSearchUsesTheSingleMagnitudesJustOffAHalfwayPoint) {
    const float above = 1.0f + 0x1p-12f;
    const float mags[] = {S(X(above) * X(above) + X(0x1p-28f) * X(0x1p-28f)),
                          S(X(above) * X(above))};
    ASSERT_EQ(mags[0], 1.0f + 0x1p-11f + 0x1p-23f);
    ASSERT_EQ(mags[1], 1.0f + 0x1p-11f);
    const double d = static_cast<double>(above) * above + 0x1p-28 * 0x1p-28;
    ASSERT_EQ(static_cast<float>(d), mags[1]);  // the double route lands on the other single

    auto a = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        for (int n : {3, 4, 9, 16, 40, 72}) {
            SCOPED_TRACE(::testing::Message() << "n = " << n);
            std::mt19937 g(static_cast<uint32_t>(n));
            // Small off-diagonal entries, one early trap entry and later
            // entries of the tied smaller kind, in several rows and columns.
            for (int c = 1; c <= kMaxPulses; ++c)
                for (int r = 1; r <= kMaxPulses; ++r) {
                    a->re(r, c) = static_cast<float>(g() % 256u) * 0x1p-12f;
                    a->im(r, c) = static_cast<float>(g() % 256u) * 0x1p-12f;
                }
            for (int r = 1; r <= n; ++r) {
                const int c = 1 + (r * 7) % n;
                a->re(r, c) = (g() & 1u) ? above : -above;
                a->im(r, c) = (r % 3 == 1) ? ((g() & 1u) ? 0x1p-28f : -0x1p-28f) : 0.0f;
            }
            expectSameInversion(*a, n, kernel);
        }
    }
}

// Magnitudes close to the ends of the range the double search trusts
// (2^-120 and 2^120) and beyond it, where the scan runs in extended
// precision; and matrices with infinite or NaN entries.
TEST(VectorInversion, MatchesTheExtendedInversionAtTheEndsOfTheRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto a = std::make_unique<ImpedanceMatrix>();
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        std::mt19937 g(11u);
        InversionCounts counts;
        for (int exponentShift : {-64, -61, -60, -59, -30, 0, 30, 59, 60, 61, 63}) {
            for (int n : {1, 2, 5, 12, 33, 72}) {
                SCOPED_TRACE(::testing::Message() << "scale 2^" << exponentShift << ", n = " << n);
                for (int c = 1; c <= kMaxPulses; ++c)
                    for (int r = 1; r <= kMaxPulses; ++r) {
                        const float base = 1.0f + static_cast<float>(g() & 0x7FFFFFu) * 0x1p-23f;
                        const float boost = r == c ? 8.0f : 1.0f;
                        a->re(r, c) =
                            std::ldexp(base * boost, exponentShift) * ((g() & 1u) ? -1.0f : 1.0f);
                        a->im(r, c) = std::ldexp(base, exponentShift) * ((g() & 1u) ? -1.0f : 1.0f);
                    }
                expectSameInversion(*a, n, kernel, &counts);
            }
        }
        // Both searches ran.
        EXPECT_GT(counts.extendedSearches, 0);
        EXPECT_GT(counts.pivotSearches, counts.extendedSearches);

        // NaNs of several payloads and signs.
        const float bad[] = {inf,
                             -inf,
                             nan,
                             floatFromBits(0x7FC01234u),
                             floatFromBits(0xFFC56789u),
                             floatFromBits(0x7FE00F00u)};
        for (int trial = 0; trial < 24; ++trial) {
            const int n = 2 + (trial * 3) % 71;
            SCOPED_TRACE(::testing::Message() << "non-finite, trial " << trial << ", n = " << n);
            Entries e(static_cast<uint32_t>(trial));
            fillTables(*a, e, profiles()[0]);
            for (int k = 0; k < 1 + trial % 3; ++k) {
                const int r = 1 + static_cast<int>(g() % static_cast<uint32_t>(n));
                const int c = 1 + static_cast<int>(g() % static_cast<uint32_t>(n));
                (g() & 1u ? a->re(r, c) : a->im(r, c)) = bad[g() % 6u];
            }
            expectSameInversion(*a, n, kernel);
        }
    }
}

// On a matrix assembled for a real structure the double evaluation decides
// nearly every entry (a loose bound or a broken test of it would send them
// all the extended way and make the inversion slow again), and the result
// is that of the extended inversion.
TEST(VectorInversion, AssembledStructureIsDecidedInDoubleAlmostEverywhere) {
    auto model = testing::freshModel();
    std::vector<testing::TypedWire> wires;
    for (int w = 0; w < 8; ++w) {
        const float x = 0.2f * static_cast<float>(w);
        wires.push_back(testing::TypedWire{10, {x, 0.0f, 0.1f}, {x, 0.0f, 0.6f}, 0.001f, 0, 0});
    }
    testing::buildGeometry(*model, wires);
    testing::setControl(*model, 299.8f, 2);
    ASSERT_EQ(model->pulseCount, 72);
    assembleMatrix(*model);
    for (VectorKernel kernel : kernelsToTest()) {
        SCOPED_TRACE(nameOf(kernel));
        InversionCounts counts;
        expectSameInversion(model->impedanceMatrix, 72, kernel, &counts);
        EXPECT_EQ(counts.eliminatedEntries, 72L * 71 * 72);
        EXPECT_LT(counts.extendedEntries, counts.eliminatedEntries / 1000);
        EXPECT_EQ(counts.extendedSearches, 0);
    }
}

}  // namespace
}  // namespace zantrix
