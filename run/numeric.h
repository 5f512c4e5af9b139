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

// A value held in extended precision while an expression is evaluated.
struct X {
    long double v;

    constexpr X(float f) : v(f) {}  // NOLINT: implicit widening is the point
    constexpr explicit X(int n) : v(n) {}
    constexpr explicit X(long double e, int /*raw*/) : v(e) {}
    X(double) = delete;  // literals must be single-precision constants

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
inline float sinF(float x) { return static_cast<float>(sinl(x)); }
inline float cosF(float x) { return static_cast<float>(cosl(x)); }
inline float atanF(float x) { return static_cast<float>(atanl(x)); }
inline float logF(float x) { return static_cast<float>(logl(x)); }
inline float sqrtF(float x) { return static_cast<float>(sqrtl(x)); }
// The general power function, as used for the amplitude x ** 0.5.
inline float powF(float x, float y) { return static_cast<float>(powl(x, y)); }

// Three-valued sign of a real, as a real: -1, 0 or +1 (zero of either sign
// gives 0).
constexpr float signF(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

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
