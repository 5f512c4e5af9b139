// The batch sine and cosine of the precise kernel against the long-double
// library functions, over a table of argument ranges, near multiples of
// pi/2, and beyond the fast range; and the AVX2 and scalar paths bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/batch_sincos.h"

namespace zantrix {
namespace {

// |got - want| in units of the last place of the double nearest want.
double ulpsOff(double got, long double want) {
    const double rounded = static_cast<double>(want);
    const double ulp = std::nextafter(std::fabs(rounded), std::numeric_limits<double>::infinity()) -
                       std::fabs(rounded);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

struct Errors {
    double worstSin = 0.0;
    double worstCos = 0.0;
};

Errors errorsOf(const std::vector<double>& x) {
    std::vector<double> s(x.size()), c(x.size());
    sinCosBatch(x.data(), s.data(), c.data(), static_cast<int>(x.size()));
    Errors e;
    for (size_t i = 0; i < x.size(); ++i) {
        const long double xl = x[i];
        e.worstSin = std::fmax(e.worstSin, ulpsOff(s[i], sinl(xl)));
        e.worstCos = std::fmax(e.worstCos, ulpsOff(c[i], cosl(xl)));
    }
    return e;
}

// count arguments spread geometrically over [from, to], of both signs.
std::vector<double> spread(double from, double to, int count) {
    std::vector<double> x;
    const double step = std::pow(to / from, 1.0 / (count - 1));
    double v = from;
    for (int i = 0; i < count; ++i, v *= step) {
        // Irregular low bits, so that the sample does not sit on round numbers.
        const double a = v * (1.0 + 1e-9 * ((i * 7919) % 1000));
        x.push_back(a);
        x.push_back(-a);
    }
    return x;
}

// Every double within 8 ulps of the doubles nearest k pi/2 and k pi/2 +
// pi/4 for the multiples k given.
std::vector<double> nearMultiples(const std::vector<long>& ks) {
    const long double halfPi = 2.0L * atanl(1.0L);
    std::vector<double> x;
    for (long k : ks) {
        for (long double centre : {k * halfPi, k * halfPi + halfPi / 2.0L}) {
            double a = static_cast<double>(centre);
            for (int i = 0; i < 8; ++i) a = std::nextafter(a, 0.0);
            for (int i = 0; i < 17; ++i, a = std::nextafter(a, 1e300)) {
                if (a != 0.0) x.push_back(a);
            }
        }
    }
    return x;
}

TEST(BatchSinCos, WithinOneUlpOverTheRangesTheKernelMeets) {
    struct Range {
        double from, to;
    };
    // Half angles kR/2 run from a small fraction of a radian (the radius of
    // a thin wire) to thousands (large structures); the fast range ends at
    // 2^19.
    const Range ranges[] = {{1e-12, 1e-6}, {1e-6, 1e-2}, {1e-2, 1.0},  {1.0, 10.0},
                            {10.0, 1e3},   {1e3, 1e5},   {1e5, 0x1p19}};
    for (const Range& range : ranges) {
        const Errors e = errorsOf(spread(range.from, range.to, 20000));
        EXPECT_LE(e.worstSin, 1.0) << range.from << " to " << range.to;
        EXPECT_LE(e.worstCos, 1.0) << range.from << " to " << range.to;
    }
}

TEST(BatchSinCos, WithinOneUlpNearMultiplesOfAQuarterTurn) {
    std::vector<long> ks;
    for (long k = 1; k <= 4000; ++k) ks.push_back(k);
    // The largest multiples in the fast range, where the reduction cancels
    // the most.
    for (long k = 333000; k <= 333750; ++k) ks.push_back(k);
    std::vector<double> x = nearMultiples(ks);
    const size_t positive = x.size();
    for (size_t i = 0; i < positive; ++i) x.push_back(-x[i]);
    const Errors e = errorsOf(x);
    EXPECT_LE(e.worstSin, 1.0);
    EXPECT_LE(e.worstCos, 1.0);
}

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Beyond the fast range, zeros, infinities and NaNs the results are the
// library's, bit for bit.
TEST(BatchSinCos, TakesTheLibraryOutsideTheFastRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x = {std::nextafter(kBatchSinCosLimit, inf),
                                   -std::nextafter(kBatchSinCosLimit, inf),
                                   1e6,
                                   1e22,
                                   -3.5e300,
                                   0.0,
                                   -0.0,
                                   inf,
                                   -inf,
                                   std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> s(x.size()), c(x.size());
    sinCosBatch(x.data(), s.data(), c.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        double ws, wc;
        ::sincos(x[i], &ws, &wc);
        EXPECT_EQ(bitsOf(s[i]), bitsOf(ws)) << x[i];
        EXPECT_EQ(bitsOf(c[i]), bitsOf(wc)) << x[i];
    }
}

TEST(BatchSinCos, VectorAndScalarPathsGiveTheSameBits) {
    if (!batch_sincos::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::vector<double> x = spread(1e-12, 0x1p20, 50000);
    const std::vector<double> near = nearMultiples({1, 2, 3, 100, 1001, 333333});
    x.insert(x.end(), near.begin(), near.end());
    x.insert(x.end(), {0.0, -0.0, std::numeric_limits<double>::infinity(), 1e300});
    // Every length up to a few vectors, for the partial last vector.
    for (int count : {1, 2, 3, 5, 7, 16, static_cast<int>(x.size())}) {
        std::vector<double> sv(count), cv(count), ss(count), cs(count);
        batch_sincos::sinCosBatchAvx2(x.data(), sv.data(), cv.data(), count);
        batch_sincos::sinCosBatchScalar(x.data(), ss.data(), cs.data(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(bitsOf(sv[i]), bitsOf(ss[i])) << "sin " << x[i];
            ASSERT_EQ(bitsOf(cv[i]), bitsOf(cs[i])) << "cos " << x[i];
        }
    }
}

}  // namespace
}  // namespace zantrix
