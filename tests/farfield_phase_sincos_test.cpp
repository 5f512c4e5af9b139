// The phase sine and cosine of the far field against the reference
// intrinsics (the extended-precision function rounded once to single), bit
// for bit: a sample of every binade up to the limit and every float close to
// a multiple of pi/4 in the regular suite, every float up to the limit in
// the long test (run by name: --gtest_also_run_disabled_tests
// --gtest_filter='*EveryFloat*', one shard per process if wanted).

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "farfield/phase_sincos.h"
#include "core/numeric.h"

namespace zantrix {
namespace {

struct Tally {
    uint64_t checked = 0;
    uint64_t mismatches = 0;
    uint64_t referencePath = 0;  // results near a halfway point, or zeros
    double worstUlps = 0.0;      // of the double kernel against the extended function
};

// Distance of a double result from the extended-precision value, in units
// of the double's last place.
double ulpsOff(double d, long double exact) {
    const double ulp = std::nextafter(std::fabs(d), INFINITY) - std::fabs(d);
    return static_cast<double>(fabsl(static_cast<long double>(d) - exact) / ulp);
}

// Collects arguments and checks them in batches of `batch` through the
// array form, as the far field calls it (an odd batch ends in the last
// argument paired with itself).
class Checker {
public:
    explicit Checker(int batch) : batch_(batch) {}
    ~Checker() { flush(); }

    void add(float x) {
        args_.push_back(x);
        if (static_cast<int>(args_.size()) == batch_) flush();
    }
    const Tally& tally() {
        flush();
        return tally_;
    }

private:
    void flush() {
        const int n = static_cast<int>(args_.size());
        if (n == 0) return;
        std::vector<float> s(args_.size()), c(args_.size());
        phaseSinCos(args_.data(), s.data(), c.data(), n);
        for (int i = 0; i < n; ++i) {
            const float x = args_[static_cast<size_t>(i)];
            const float rs = reference::sinF(x);
            const float rc = reference::cosF(x);
            ++tally_.checked;
            if (floatBits(s[i]) != floatBits(rs) || floatBits(c[i]) != floatBits(rc)) {
                if (++tally_.mismatches <= 5) {
                    ADD_FAILURE() << "x = " << x << " (bits " << std::hex << floatBits(x)
                                  << "): sin " << floatBits(s[i]) << " against " << floatBits(rs)
                                  << ", cos " << floatBits(c[i]) << " against " << floatBits(rc);
                }
            }
        }
        // The double kernel's own error, pair by pair.
        for (int i = 0; i + 1 < n; i += 2) {
            double ds[2], dc[2];
            phase_kernel::sinCosDouble2(&args_[static_cast<size_t>(i)], ds, dc);
            for (int j = 0; j < 2; ++j) {
                const float x = args_[static_cast<size_t>(i + j)];
                if (!(std::fabs(x) <= kPhaseSinCosLimit)) continue;
                if (nearFloatHalfway(ds[j]) || nearFloatHalfway(dc[j])) ++tally_.referencePath;
                if (ds[j] != 0.0)
                    tally_.worstUlps = std::max(tally_.worstUlps, ulpsOff(ds[j], sinl(x)));
                tally_.worstUlps = std::max(tally_.worstUlps, ulpsOff(dc[j], cosl(x)));
            }
        }
        args_.clear();
    }

    int batch_;
    std::vector<float> args_;
    Tally tally_;
};

// Both signs of every float whose bits are a multiple of `stride` after
// `first`, up to the limit.
Tally checkStrided(uint32_t first, uint32_t stride, int batch) {
    Checker checker(batch);
    const uint32_t last = floatBits(kPhaseSinCosLimit);
    for (uint64_t u = first; u <= last; u += stride) {
        const float x = floatFromBits(static_cast<uint32_t>(u));
        checker.add(x);
        checker.add(-x);
    }
    return checker.tally();
}

TEST(PhaseSinCos, MatchesTheReferenceOnASampleOfEveryBinade) {
    // 4093 is prime: the sample walks through every position in a binade.
    const Tally tally = checkStrided(0u, 4093u, 1024);
    EXPECT_EQ(tally.mismatches, 0u);
    EXPECT_GT(tally.checked, 500000u);
    // The kernel keeps within the error its comment states.
    EXPECT_LT(tally.worstUlps, 8.0);
}

// Near a multiple of pi/2 the reduced angle is small and cancels most of
// the argument; near an odd multiple of pi/4 the multiple chosen, and so the
// quadrant, changes.
TEST(PhaseSinCos, MatchesTheReferenceNearEveryMultipleOfAQuarterTurn) {
    Checker checker(1024);
    const long double quarter = atanl(1.0L);
    for (int k = 1; k * quarter <= kPhaseSinCosLimit + 1; ++k) {
        const float centre = static_cast<float>(k * quarter);
        const uint32_t u = floatBits(centre);
        for (uint32_t v = u - 40u; v <= u + 40u; ++v) {
            const float x = floatFromBits(v);
            checker.add(x);
            checker.add(-x);
        }
    }
    const Tally& tally = checker.tally();
    EXPECT_EQ(tally.mismatches, 0u);
    EXPECT_GT(tally.checked, 800000u);
    EXPECT_LT(tally.worstUlps, 8.0);
}

TEST(PhaseSinCos, EdgesAndArgumentsBeyondTheKernel) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {0.0f,
                           -0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::min(),
                           1.0E-20f,
                           0.78539819f,  // the float nearest pi/4
                           1.5707964f,
                           3.1415927f,
                           252.89821f,  // the float nearest a multiple of pi/2 up to the limit
                           kPhaseSinCosLimit,
                           std::nextafter(kPhaseSinCosLimit, inf),
                           1.0E6f,
                           1.0E30f,
                           std::numeric_limits<float>::max(),
                           inf,
                           std::numeric_limits<float>::quiet_NaN()};
    // Batches of every size up to 5, odd ones ending in a lone argument;
    // every case in every position of a batch.
    for (int batch = 1; batch <= 5; ++batch) {
        SCOPED_TRACE(::testing::Message() << "batches of " << batch);
        Checker checker(batch);
        for (int shift = 0; shift < batch; ++shift) {
            for (int i = 0; i < shift; ++i) checker.add(1.0f);
            for (float x : cases) {
                checker.add(x);
                checker.add(-x);
            }
        }
        EXPECT_EQ(checker.tally().mismatches, 0u);
    }
    // Zeros keep their sign through the reference path.
    const float zeros[] = {-0.0f, 0.0f, -0.0f};
    float s[3], c[3];
    phaseSinCos(zeros, s, c, 3);
    EXPECT_EQ(floatBits(s[0]), 0x80000000u);
    EXPECT_EQ(floatBits(s[1]), 0x00000000u);
    EXPECT_EQ(floatBits(s[2]), 0x80000000u);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[2], 1.0f);
}

// Every float up to the limit, both signs, in 16 shards (by the low bits of
// the argument). Takes minutes; not part of the regular suite.
class PhaseSinCosEveryFloat : public ::testing::TestWithParam<int> {};

TEST_P(PhaseSinCosEveryFloat, DISABLED_MatchesTheReference) {
    const uint32_t shard = static_cast<uint32_t>(GetParam());
    const Tally tally = checkStrided(shard, 16u, 4096);
    std::printf("shard %u: %" PRIu64 " arguments, %" PRIu64 " mismatches, %" PRIu64
                " by the reference path, worst kernel error %.2f ulps\n",
                shard, tally.checked, tally.mismatches, tally.referencePath, tally.worstUlps);
    EXPECT_EQ(tally.mismatches, 0u);
    EXPECT_LT(tally.worstUlps, 8.0);
}

INSTANTIATE_TEST_SUITE_P(Shards, PhaseSinCosEveryFloat, ::testing::Range(0, 16));

}  // namespace
}  // namespace zantrix
