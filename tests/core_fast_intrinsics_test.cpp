// The fast intrinsics against their reference forms (the extended-precision
// function rounded once to single): bit for bit, edge arguments first, then
// many random ones. The halfway test that decides which path is taken is
// checked on its own, at and around its boundaries.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/numeric.h"

namespace zantrix {
namespace {

double doubleFromBits(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
uint64_t doubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

TEST(HalfwayCheck, TrustsOnlyDoublesClearOfHalfwayPointsInTheNormalRange) {
    // 1 + 2^-24 lies halfway between the floats 1 and 1 + 2^-23.
    const uint64_t half = doubleBits(1.0 + std::ldexp(1.0, -24));
    const uint64_t m = kHalfwayMargin;
    struct Case {
        const char* name;
        double value;
        bool near;
    };
    const Case cases[] = {
        {"halfway", doubleFromBits(half), true},
        {"one ulp above", doubleFromBits(half + 1), true},
        {"one ulp below", doubleFromBits(half - 1), true},
        {"margin above", doubleFromBits(half + m), true},
        {"margin below", doubleFromBits(half - m), true},
        {"beyond the margin above", doubleFromBits(half + m + 1), false},
        {"beyond the margin below", doubleFromBits(half - m - 1), false},
        {"negative halfway", -doubleFromBits(half), true},
        {"halfway below a power of two", 2.0 - std::ldexp(1.0, -24), true},
        {"halfway in a small binade", std::ldexp(1.0 + std::ldexp(1.0, -24), -100), true},
        {"a float", 1.0, false},
        {"a float next to a power of two", doubleFromBits(doubleBits(2.0) - 1), false},
        {"a quarter of a float spacing", 1.0 + std::ldexp(1.0, -25), false},
        {"zero", 0.0, true},
        {"negative zero", -0.0, true},
        {"smallest normal float", static_cast<double>(FLT_MIN), false},
        {"below the normal floats", static_cast<double>(FLT_MIN) / 2.0, true},
        {"largest float", static_cast<double>(FLT_MAX), false},
        {"beyond the largest float", static_cast<double>(FLT_MAX) * 2.0, true},
        {"infinity", std::numeric_limits<double>::infinity(), true},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nearFloatHalfway(c.value), c.near);
    }
}

// Arguments (as bits) at which a function's double result, rounded to
// single, is not its reference result; the sweep over every float lists them.
const uint32_t kPlainDoubleTraps[] = {
    0x46199998u, 0xC6199998u,  // sin(+-9830.4)
    0x5F18B878u, 0xDF18B878u,  // cos(+-1.0999e19)
    0x6115CB11u, 0xE115CB11u,  // cos(+-1.7293e20)
};

struct Intrinsic {
    const char* name;
    float (*fast)(float);
    float (*reference)(float);
};

float sinOfPair(float x) {
    float s, c;
    sinCosF(x, s, c);
    return s;
}
float cosOfPair(float x) {
    float s, c;
    sinCosF(x, s, c);
    return c;
}

const Intrinsic kIntrinsics[] = {
    {"sin", sinF, reference::sinF},
    {"cos", cosF, reference::cosF},
    {"sincos.sin", sinOfPair, reference::sinF},
    {"sincos.cos", cosOfPair, reference::cosF},
    {"atan", atanF, reference::atanF},
    {"log", logF, reference::logF},
    {"sqrt", sqrtF, reference::sqrtF},
};

void expectSameBits(const std::vector<float>& arguments) {
    for (const Intrinsic& f : kIntrinsics) {
        int failures = 0;
        for (float x : arguments) {
            const uint32_t want = floatBits(f.reference(x));
            const uint32_t got = floatBits(f.fast(x));
            if (got != want && ++failures <= 5)
                ADD_FAILURE() << f.name << "(bits 0x" << std::hex << floatBits(x) << "): fast 0x"
                              << got << ", reference 0x" << want;
        }
        EXPECT_EQ(failures, 0) << f.name;
    }
}

TEST(FastIntrinsics, EdgeArgumentsGiveTheReferenceBits) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = floatFromBits(0x40490FDBu);
    std::vector<float> edges = {0.0f,
                                -0.0f,
                                floatFromBits(1u),
                                -floatFromBits(1u),
                                FLT_MIN,
                                -FLT_MIN,
                                1e-20f,
                                1e-7f,
                                0.5f,
                                1.0f,
                                -1.0f,
                                2.0f,
                                pi / 4.0f,
                                pi / 2.0f,
                                pi,
                                2.0f * pi,
                                100.0f * pi,
                                1e4f,
                                1e10f,
                                1e30f,
                                FLT_MAX,
                                -FLT_MAX,
                                inf,
                                -inf,
                                std::numeric_limits<float>::quiet_NaN()};
    // Arguments at which the double result, rounded to single, is not the
    // reference result: the cases the halfway check exists for (found by the
    // exhaustive sweep in bench/intrinsics_exhaustive.cpp).
    for (uint32_t bits : kPlainDoubleTraps) edges.push_back(floatFromBits(bits));
    // Neighbours of each: one float either side.
    std::vector<float> all;
    for (float x : edges) {
        all.push_back(x);
        if (std::isfinite(x)) {
            all.push_back(std::nextafter(x, inf));
            all.push_back(std::nextafter(x, -inf));
        }
    }
    expectSameBits(all);
}

TEST(FastIntrinsics, RandomArgumentsGiveTheReferenceBits) {
    std::mt19937 random(20240601u);
    std::vector<float> arguments;
    // Any bit pattern: every sign, binade, subnormal, infinity and NaN.
    std::uniform_int_distribution<uint32_t> anyBits;
    for (int i = 0; i < 200000; ++i) arguments.push_back(floatFromBits(anyBits(random)));
    // The values the program meets: phases and distances of a few hundred
    // radians or metres, ratios for the arctangent, levels for the logarithm.
    std::uniform_real_distribution<float> moderate(-400.0f, 400.0f);
    for (int i = 0; i < 400000; ++i) arguments.push_back(moderate(random));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) arguments.push_back(unit(random));
    expectSameBits(arguments);
}

}  // namespace
}  // namespace zantrix
