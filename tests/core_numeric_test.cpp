// The arithmetic rule: widen, evaluate in extended precision, round once.

#include <gtest/gtest.h>

#include <cmath>

#include "core/numeric.h"

namespace zantrix {
namespace {

const float kOnePlus2m12 = floatFromBits(0x3F800800u);  // 1 + 2^-12
const float k2m24 = floatFromBits(0x33800000u);         // 2^-24

TEST(ExtendedEvaluation, RoundsOnceWhereSingleArithmeticRoundsTwice) {
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: single precision drops the 2^-24
    // (a tie to even) before the addition; extended keeps it, and the sum
    // with another 2^-24 reaches 1 + 2^-11 + 2^-23 exactly.
    const float a = kOnePlus2m12;
    const float single = a * a + k2m24;
    const float extended = S(X(a) * X(a) + X(k2m24));
    EXPECT_EQ(floatBits(single), 0x3F801000u);
    EXPECT_EQ(floatBits(extended), 0x3F801001u);
}

TEST(ExtendedEvaluation, FollowsTheWrittenGroupingLeftToRight) {
    // 2^30 + 1 - 2^30: in extended the 1 survives the first addition.
    const float big = 1073741824.0f;
    EXPECT_EQ(S(X(big) + X(1.0f) - X(big)), 1.0f);
    EXPECT_EQ(S(X(big) - X(big) + X(1.0f)), 1.0f);
    // Grouped the other way the small term is lost only when stored between.
    const float stored = S(X(big) + X(1.0f));
    EXPECT_EQ(S(X(stored) - X(big)), 0.0f);
}

TEST(ExtendedEvaluation, QuotientIsRoundedOnceFromTheExtendedQuotient) {
    // pi / 180 rounded once gives the start-up degToRad bits.
    const float pi = floatFromBits(0x40490FDBu);
    EXPECT_EQ(floatBits(S(X(pi) / X(180.0f))), 0x3C8EFA35u);
}

TEST(SinglePrecisionIntrinsics, ReturnTheCorrectlyRoundedSingle) {
    struct Case {
        const char* name;
        float value;
        uint32_t bits;
    };
    const Case cases[] = {
        {"atan(1)", atanF(1.0f), 0x3F490FDBu},  // 0.78539818525314331
        {"sqrt(2)", sqrtF(2.0f), 0x3FB504F3u},
        {"ln(10)", logF(10.0f), 0x40135D8Eu},
        {"2^0.5", powF(2.0f, 0.5f), 0x3FB504F3u},
        {"cos(0)", cosF(0.0f), 0x3F800000u},
        {"sin(pi/2 single)", sinF(floatFromBits(0x3FC90FDBu)), 0x3F800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(floatBits(c.value), c.bits);
    }
}

TEST(SinglePrecisionIntrinsics, AgreeWithTheDoubleResultRoundedToSingle) {
    // Away from rounding boundaries the single result of the extended and of
    // the double evaluation coincide; a wrong function or argument would not.
    for (float x = -20.0f; x <= 20.0f; x += 0.37f) {
        SCOPED_TRACE(x);
        EXPECT_EQ(sinF(x), static_cast<float>(std::sin(static_cast<double>(x))));
        EXPECT_EQ(cosF(x), static_cast<float>(std::cos(static_cast<double>(x))));
        EXPECT_EQ(atanF(x), static_cast<float>(std::atan(static_cast<double>(x))));
    }
}

TEST(Sign, IsThreeValuedAndZeroForBothZeros) {
    EXPECT_EQ(signF(-0.0f), 0.0f);
    EXPECT_EQ(signF(0.0f), 0.0f);
    EXPECT_EQ(signF(1e-30f), 1.0f);
    EXPECT_EQ(signF(-3.0f), -1.0f);
    EXPECT_EQ(integerSign(int16_t{-32768}), -1);
    EXPECT_EQ(integerSign(int16_t{0}), 0);
    EXPECT_EQ(integerSign(int16_t{26}), 1);
}

}  // namespace
}  // namespace zantrix
