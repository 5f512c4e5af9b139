#pragma once
// The arithmetic rule of the whole program, in one place.
//
// Every real of the model is a single-precision float. Every assignment is
// evaluated in the x87 extended format (64-bit significand), in the grouping
// written, left to right, and rounded to single precision once, when it is
// stored. Every literal is a single-precision constant. The intrinsics take a
// float and return a float, rounded once from an extended-precision result.
//
// In code this reads:
//
//     float r = S(X(a) * X(b) + X(0.001f));
//
// X widens a float (or, explicitly, an integer) to the extended format; the
// operators of X stay in that format; S rounds the finished expression to
// single precision. X has no constructor from double, so a double literal
// such as 0.5 does not compile where 0.5f is meant. Two floats multiplied
// without X are multiplied in single precision; always widen every operand.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zantrix {

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the arithmetic rule needs the 80-bit x87 extended format");

// A literal of a step written for both arithmetics (core/arithmetic.h):
// its single-precision and its double-precision value, each the nearest to
// the decimal written. X takes the single one.
struct Literal {
    float single;
    double precise;
};
#define ZK(value) (::zantrix::Literal{value##f, value})

// A value held in extended precision while an expression is evaluated.
struct X {
    long double v;

    constexpr X(float f) : v(f) {}  // NOLINT: implicit widening is the point
    constexpr explicit X(int n) : v(n) {}
    constexpr explicit X(long double e, int /*raw*/) : v(e) {}
    constexpr X(Literal k) : v(k.single) {}  // NOLINT
    X(double) = delete;                      // literals must be single-precision constants

    friend constexpr X operator+(X a, X b) { return X(a.v + b.v, 0); }
    friend constexpr X operator-(X a, X b) { return X(a.v - b.v, 0); }
    friend constexpr X operator*(X a, X b) { return X(a.v * b.v, 0); }
    friend constexpr X operator/(X a, X b) { return X(a.v / b.v, 0); }
    friend constexpr X operator-(X a) { return X(-a.v, 0); }
    friend constexpr bool operator<(X a, X b) { return a.v < b.v; }
    friend constexpr bool operator>(X a, X b) { return a.v > b.v; }
    friend constexpr bool operator<=(X a, X b) { return a.v <= b.v; }
    friend constexpr bool operator>=(X a, X b) { return a.v >= b.v; }
};

// Rounds a finished extended-precision expression to single precision: the
// one rounding of an assignment.
constexpr float S(X e) { return static_cast<float>(e.v); }

// Single-precision intrinsics: a float argument, the function evaluated in
// extended precision, the result rounded once to single precision.
//
// The reference forms below say what each intrinsic returns. The forms the
// program calls return exactly the same bits, faster: a double-precision
// evaluation, whose error is below one double ulp, rounds to the same float
// as the extended-precision one unless it lies within a few double ulps of a
// point halfway between two floats (or outside the range of normal floats);
// those rare arguments take the reference path.
namespace reference {
inline float sinF(float x) { return static_cast<float>(sinl(x)); }
inline float cosF(float x) { return static_cast<float>(cosl(x)); }
inline float atanF(float x) { return static_cast<float>(atanl(x)); }
inline float logF(float x) { return static_cast<float>(logl(x)); }
inline float sqrtF(float x) { return static_cast<float>(sqrtl(x)); }
}  // namespace reference

// Double ulps on either side of a halfway point inside which a double
// result is not trusted to round like the extended one: far above the
// combined error of the double and the extended evaluations.
constexpr uint64_t kHalfwayMargin = 64;

// True when rounding d to single precision might differ from rounding a
// slightly different, more precise value of the same function: d lies
// within kHalfwayMargin double ulps of a halfway point between two floats,
// or is zero, subnormal as a float, beyond the float range, infinite or NaN.
inline bool nearFloatHalfway(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    const uint64_t biased = (u >> 52) & 0x7FFu;
    if (biased < 1023u - 126u || biased > 1023u + 127u) return true;
    // A normal float keeps 24 of the 53 significand bits; the 29 dropped bits
    // of a halfway point are 1 followed by zeros.
    const uint64_t dropped = u & ((uint64_t{1} << 29) - 1u);
    return dropped - ((uint64_t{1} << 28) - kHalfwayMargin) <= 2u * kHalfwayMargin;
}

inline float sinF(float x) {
    const double d = std::sin(static_cast<double>(x));
    return nearFloatHalfway(d) ? reference::sinF(x) : static_cast<float>(d);
}
inline float cosF(float x) {
    const double d = std::cos(static_cast<double>(x));
    return nearFloatHalfway(d) ? reference::cosF(x) : static_cast<float>(d);
}
// sinF(x) and cosF(x) of one argument together.
inline void sinCosF(float x, float& s, float& c) {
    double ds, dc;
    ::sincos(static_cast<double>(x), &ds, &dc);
    s = nearFloatHalfway(ds) ? reference::sinF(x) : static_cast<float>(ds);
    c = nearFloatHalfway(dc) ? reference::cosF(x) : static_cast<float>(dc);
}
inline float atanF(float x) {
    const double d = std::atan(static_cast<double>(x));
    return nearFloatHalfway(d) ? reference::atanF(x) : static_cast<float>(d);
}
inline float logF(float x) {
    const double d = std::log(static_cast<double>(x));
    return nearFloatHalfway(d) ? reference::logF(x) : static_cast<float>(d);
}
// The square root is correctly rounded in every format, and rounding the
// 64-bit root to 24 bits cannot differ from rounding the exact root (64 >=
// 2 * 24 + 2), so the single-precision root is the extended one rounded.
inline float sqrtF(float x) { return x >= 0.0f ? std::sqrt(x) : reference::sqrtF(x); }
// The general power function, as used for the amplitude x ** 0.5.
inline float powF(float x, float y) { return static_cast<float>(powl(x, y)); }

// Three-valued sign of a real, as a real: -1, 0 or +1 (zero of either sign
// gives 0).
constexpr float signF(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Three-valued sign of an integer: -1, 0 or +1 as n is negative, zero or
// positive.
constexpr int16_t integerSign(int16_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// The bits of a float, for tests and for checks that must be exact.
inline uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float floatFromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

}  // namespace zantrix
