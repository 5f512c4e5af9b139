// formatF builds Fw.d with integer arithmetic; formatFExpanded builds it from
// the exact decimal expansion of the value, which is the rule itself. These
// tests check that the two give the same characters on the fields the reports
// use and on others, over floats chosen where a fault would show: the whole
// reported range, every neighbourhood of a rounding boundary, the limits of
// the fields and of the integer arithmetic, and the special values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "core/records.h"

namespace zantrix {
namespace {

struct Field {
    int w;
    int d;
};

// Every Fw.d the program writes, then fields of other shapes: wide ones, in
// which large values still print digits instead of asterisks; d = 0, where a
// lone 0 stands before the point; d up to 18, the largest that the integer
// arithmetic takes, and 19, one beyond it; widths of 0 and below; widths
// about the 48 columns that formatF lays out in one piece.
const std::vector<Field>& fields() {
    // clang-format off
    static const std::vector<Field> all = {
        // The program's fields.
        {5, 1}, {6, 1}, {8, 3}, {6, 2}, {7, 2}, {7, 3}, {9, 3}, {9, 4},
        {6, 4}, {10, 5}, {8, 5}, {11, 4}, {12, 4}, {11, 6}, {10, 7}, {11, 7},
        // Other shapes.
        {1, 0}, {2, 0}, {5, 0}, {12, 0}, {4, 2}, {12, 8}, {14, 9}, {20, 12},
        {25, 15}, {30, 18}, {30, 19}, {45, 0}, {45, 3}, {45, 7}, {45, 18}, {0, 2},
        {-1, 1}, {48, 5}, {49, 5}, {60, 18},
    };
    // clang-format on
    return all;
}

// Compares the two on the given fields for every value (floats, or the
// doubles of the precise arithmetic's reports); reports the first few
// disagreements in full.
template <typename Real>
void expectAgreement(const std::vector<Real>& values,
                     const std::vector<Field>& onFields = fields()) {
    int disagreements = 0;
    for (Real v : values) {
        for (const Field& f : onFields) {
            const std::string fast = formatF(v, f.w, f.d);
            const std::string exact = formatFExpanded(v, f.w, f.d);
            if (fast == exact) continue;
            if (++disagreements <= 10) {
                ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " (" << v << ") F"
                              << f.w << "." << f.d << ": \"" << fast
                              << "\" where the expansion gives \"" << exact << "\"";
            }
        }
    }
    EXPECT_EQ(disagreements, 0) << "over " << values.size() << " values";
}

// The value v and its k neighbours on either side, each with both signs.
template <typename Real>
void addNeighbourhood(std::vector<Real>& out, Real v, int k) {
    Real up = v;
    Real down = v;
    out.push_back(v);
    out.push_back(-v);
    for (int i = 0; i < k; ++i) {
        up = std::nextafter(up, std::numeric_limits<Real>::infinity());
        down = std::nextafter(down, -std::numeric_limits<Real>::infinity());
        for (Real u : {up, down}) {
            out.push_back(u);
            out.push_back(-u);
        }
    }
}

long double tenTo(int n) { return std::pow(10.0L, static_cast<long double>(n)); }

TEST(FixedPointAgreement, OnAStrideThroughTheReportedRange) {
    // Every kStride-th float from 0 to 1000 (gains, phases, angles, lengths
    // and currents all lie there), with both signs. The stride is odd, so
    // the low bits of the mantissa take every value.
    constexpr uint32_t kStride = 50021;
    std::vector<float> values;
    const uint32_t top = floatBits(1000.0f);
    for (uint32_t b = 0; b <= top; b += kStride) {
        values.push_back(floatFromBits(b));
        values.push_back(-floatFromBits(b));
    }
    expectAgreement(values);
}

TEST(FixedPointAgreement, NextToEveryRoundingBoundaryOfTheFraction) {
    // (k + 1/2) 10^-d: the points where the last printed digit changes, for
    // each d of a field; the nearest floats and three ulps around them, on
    // the fields with that d and a wide one. The ties that are floats (such
    // as 0.125 or 2.5) are among them.
    std::vector<int> ds;
    for (const Field& f : fields()) {
        if (std::find(ds.begin(), ds.end(), f.d) == ds.end()) ds.push_back(f.d);
    }
    for (int d : ds) {
        SCOPED_TRACE(testing::Message() << "d = " << d);
        std::vector<Field> withD = {{45, d}};
        for (const Field& f : fields()) {
            if (f.d == d) withD.push_back(f);
        }
        std::vector<float> values;
        for (long k = 0; k < 2000; ++k) {
            addNeighbourhood(values, static_cast<float>((k + 0.5L) / tenTo(d)), 3);
        }
        for (long k = 2000; k < 10000000; k = k * 21 / 20 + 7) {
            addNeighbourhood(values, static_cast<float>((k + 0.5L) / tenTo(d)), 3);
        }
        expectAgreement(values, withD);
    }
}

TEST(FixedPointAgreement, NextToEveryBoundaryOfTheSeventhSignificantDigit) {
    // (a + 1/2) 10^z for 7-digit a: where the 7th significant digit changes
    // and the later positions print 0, from just past 10^6 to past 2^64.
    std::vector<float> values;
    std::mt19937 gen(20240107u);
    std::uniform_int_distribution<long> lead(1000000, 9999999);
    for (int z = -12; z <= 14; ++z) {
        for (int i = 0; i < 120; ++i) {
            addNeighbourhood(values, static_cast<float>((lead(gen) + 0.5L) * tenTo(z)), 2);
        }
        addNeighbourhood(values, static_cast<float>(9999999.5L * tenTo(z)), 3);
    }
    expectAgreement(values);
}

TEST(FixedPointAgreement, AtPowersOfTenAndTheLimitsOfTheFields) {
    std::vector<float> values;
    // Powers of ten, their halves and fives over the whole float range.
    for (int i = -46; i <= 38; ++i) {
        for (long double m : {1.0L, 0.5L, 5.0L}) {
            addNeighbourhood(values, static_cast<float>(m * tenTo(i)), 3);
        }
    }
    // The largest magnitudes that still fit each field, positive and
    // negative: 10^n - 1/2 10^-d with n integer digits.
    for (const Field& f : fields()) {
        for (int n = f.w - f.d - 3; n <= f.w - f.d; ++n) {
            if (n < 0 || n > 38) continue;
            addNeighbourhood(values, static_cast<float>(tenTo(n) - 0.5L / tenTo(f.d)), 3);
        }
    }
    // 10^7 in the scaled value, where the rounding switches from the units
    // to the seventh digit; and 2^64, beyond which the integer arithmetic
    // gives way to the expansion.
    for (int d = 0; d <= 19; ++d) {
        addNeighbourhood(values, static_cast<float>(1.0e7L / tenTo(d)), 4);
        addNeighbourhood(values, static_cast<float>(0x1p64L / tenTo(d)), 4);
        addNeighbourhood(values, static_cast<float>(0x1p63L / tenTo(d)), 4);
    }
    // Exact binary values with every shift the integer path takes.
    for (int e = -150; e <= 127; ++e) {
        addNeighbourhood(values, std::ldexp(1.0f, e), 2);
        addNeighbourhood(values, std::ldexp(1.5f, e), 1);
    }
    expectAgreement(values);
}

TEST(FixedPointAgreement, OnZerosSubnormalsExtremesAndNonFiniteValues) {
    std::vector<float> values = {0.0f, -0.0f};
    for (uint32_t b : {1u, 2u, 3u, 0x1234u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu, 0x800000u}) {
        values.push_back(floatFromBits(b));
        values.push_back(floatFromBits(b | 0x80000000u));
    }
    for (uint32_t b = 0x7F7FFFFFu; b > 0x7F7FFFFFu - 16u; --b) {
        values.push_back(floatFromBits(b));
        values.push_back(floatFromBits(b | 0x80000000u));
    }
    for (uint32_t b :
         {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FFFFFFFu}) {
        values.push_back(floatFromBits(b));
    }
    expectAgreement(values);
}

TEST(FixedPointAgreement, OnRandomBitPatterns) {
    std::vector<float> values;
    std::mt19937 gen(7919u);
    for (int i = 0; i < 10000; ++i) values.push_back(floatFromBits(static_cast<uint32_t>(gen())));
    // Random floats of moderate size, where most fields print digits.
    std::uniform_int_distribution<uint32_t> moderate(floatBits(1.0e-8f), floatBits(1.0e12f));
    for (int i = 0; i < 10000; ++i) {
        values.push_back(floatFromBits(moderate(gen)));
        values.push_back(-floatFromBits(moderate(gen)));
    }
    expectAgreement(values);
}

// The doubles of the precise arithmetic's reports, where their integer
// arithmetic has its limits: 10^7 and 2^63, 2^64 in the scaled value, the
// largest left shift it takes (11) and the right shifts that leave less
// than a half, rounding boundaries of the fraction and of the seventh
// digit, subnormals and the extremes, and random doubles.
TEST(FixedPointAgreement, DoublesAtTheLimitsOfTheIntegerArithmetic) {
    std::vector<double> values = {0.0, -0.0};
    for (int d = 0; d <= 19; ++d) {
        addNeighbourhood(values, static_cast<double>(1.0e7L / tenTo(d)), 4);
        addNeighbourhood(values, static_cast<double>(0x1p64L / tenTo(d)), 4);
        addNeighbourhood(values, static_cast<double>(0x1p63L / tenTo(d)), 4);
        for (long k = 0; k < 300; k = k * 3 + 1) {
            addNeighbourhood(values, static_cast<double>((k + 0.5L) / tenTo(d)), 3);
        }
    }
    for (int e = -1075; e <= 1023; e += (e > -60 && e < 70) ? 1 : 37) {
        addNeighbourhood(values, std::ldexp(1.0, e), 2);
        addNeighbourhood(values, std::ldexp(1.5, e), 1);
    }
    for (int e = 50; e <= 66; ++e) addNeighbourhood(values, std::ldexp(1.0, e), 3);
    std::mt19937_64 gen(20270102u);
    std::uniform_int_distribution<long> lead(1000000, 9999999);
    for (int z = -12; z <= 14; ++z) {
        for (int i = 0; i < 20; ++i) {
            addNeighbourhood(values, static_cast<double>((lead(gen) + 0.5L) * tenTo(z)), 2);
        }
    }
    for (uint64_t b : {uint64_t{1}, uint64_t{0xFFFFFFFFFFFFF}, uint64_t{0x10000000000000},
                       uint64_t{0x7FEFFFFFFFFFFFFF}}) {
        double v;
        std::memcpy(&v, &b, sizeof v);
        addNeighbourhood(values, v, 2);
    }
    std::uniform_int_distribution<uint64_t> moderate(0x3E10000000000000u, 0x4270000000000000u);
    for (int i = 0; i < 4000; ++i) {
        uint64_t b = gen();
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        b = moderate(gen);
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
        values.push_back(-v);
    }
    values.push_back(std::numeric_limits<double>::infinity());
    values.push_back(std::nan(""));
    expectAgreement(values);
}

}  // namespace
}  // namespace zantrix
