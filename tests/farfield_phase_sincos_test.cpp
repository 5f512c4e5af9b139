// The phase sine and cosine of the far field against the reference
// intrinsics (the extended-precision function rounded once to single), bit
// for bit: a sample of every binade up to the limit and every float close to
// a multiple of pi/4. Every float up to the limit is among the exhaustive
// checks (tests/exhaustive).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/numeric.h"
#include "farfield/phase_sincos.h"
#include "tests/phase_sincos_check.h"

namespace zantrix {
namespace {

using testing::Checker;
using testing::checkStrided;
using testing::Tally;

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

}  // namespace
}  // namespace zantrix
