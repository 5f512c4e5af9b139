#pragma once
// The two arithmetics of the method, behind one spelling.
//
// The default arithmetic holds every real in single precision and
// evaluates every assignment in the x87 extended format, rounded once where
// it is stored (X widens, S stores; see core/numeric.h). The precise
// arithmetic holds every real in double precision and evaluates every
// assignment in double, each operation rounded as double arithmetic rounds
// it. A step written once, as a template on the real type, reads
//
//     using W = Wide<Real>;
//     const Real r = S(W(a) * W(b) + W(ZK(0.001)));
//
// and is the default's written arithmetic for Real = float (W is X, the
// literal its single-precision constant 0.001f) and the plain double
// evaluation for Real = double (W is D, the literal the double 0.001).
// D refuses a float, so a float literal left in a step written for both
// does not compile where the precise one is meant; integers widen
// explicitly in both.

#include <cmath>
#include <type_traits>

#include "core/numeric.h"

namespace zantrix {

// The arithmetic a run evaluates the method in. Default (also named
// Written): the written arithmetic, every real single precision, each
// assignment evaluated in extended precision and rounded once where it is
// stored; the program computes it unless told otherwise. Precise: the sound
// evaluation, every real double precision and the static part of every
// close interval integrated exactly (matrix/potential_integral.h); the
// companions and the analysis interface compute it unless told otherwise.
enum class Arithmetic { Default, Precise, Written = Default };

// A value held in double precision while an expression is evaluated.
struct D {
    double v;

    constexpr D(double d) : v(d) {}  // NOLINT: implicit, as X from float
    constexpr explicit D(int n) : v(n) {}
    constexpr D(Literal k) : v(k.precise) {}  // NOLINT
    D(float) = delete;                        // a widened float is not a double-precision value

    friend constexpr D operator+(D a, D b) { return D(a.v + b.v); }
    friend constexpr D operator-(D a, D b) { return D(a.v - b.v); }
    friend constexpr D operator*(D a, D b) { return D(a.v * b.v); }
    friend constexpr D operator/(D a, D b) { return D(a.v / b.v); }
    friend constexpr D operator-(D a) { return D(-a.v); }
    friend constexpr bool operator<(D a, D b) { return a.v < b.v; }
    friend constexpr bool operator>(D a, D b) { return a.v > b.v; }
    friend constexpr bool operator<=(D a, D b) { return a.v <= b.v; }
    friend constexpr bool operator>=(D a, D b) { return a.v >= b.v; }
};

// The store of a finished double expression: the value itself.
constexpr double S(D e) { return e.v; }

// The widened form of each real type.
template <typename Real>
using Wide = std::conditional_t<std::is_same_v<Real, float>, X, D>;

// A literal as a real of either type, for comparisons and initial values.
template <typename Real>
constexpr Real lit(Literal k) {
    if constexpr (std::is_same_v<Real, float>) {
        return k.single;
    } else {
        return k.precise;
    }
}

// The intrinsics of either arithmetic: for a float the single-precision
// intrinsics of core/numeric.h, for a double the library's double ones.
inline float sqrtOf(float x) { return sqrtF(x); }
inline double sqrtOf(double x) { return std::sqrt(x); }
inline float sinOf(float x) { return sinF(x); }
inline double sinOf(double x) { return std::sin(x); }
inline float cosOf(float x) { return cosF(x); }
inline double cosOf(double x) { return std::cos(x); }
inline void sinCosOf(float x, float& s, float& c) { sinCosF(x, s, c); }
inline void sinCosOf(double x, double& s, double& c) { ::sincos(x, &s, &c); }
inline float atanOf(float x) { return atanF(x); }
inline double atanOf(double x) { return std::atan(x); }
inline float logOf(float x) { return logF(x); }
inline double logOf(double x) { return std::log(x); }
inline float sqrtHalfPowerOf(float x) { return powF(x, 0.5f); }
inline double sqrtHalfPowerOf(double x) { return std::pow(x, 0.5); }

// Three-valued sign of a real of either type, as a real.
template <typename Real>
constexpr Real signOf(Real x) {
    return x > Real(0) ? Real(1) : (x < Real(0) ? Real(-1) : Real(0));
}

}  // namespace zantrix
