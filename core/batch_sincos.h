#pragma once
// Sine and cosine of many doubles at once, for the precise arithmetic's
// kernel: the nodes of one quadrature interval are evaluated together.
//
// For |x| <= kBatchSinCosLimit the angle is reduced by the nearest multiple
// n of pi/2, in four parts of pi/2 (the first three of 33 significant bits,
// so that n times each is exact for |n| < 2^20), with the two rounded
// subtractions carried as a head and a tail: the reduced angle r = hi + lo
// is within 2^-135 of x - n pi/2, far below an ulp of any r a double
// argument in range reaches. sin r and cos r then follow from minimax
// polynomials on [-pi/4, pi/4] that take the tail as a correction, so each
// result lies within about one ulp of the correctly rounded value
// (tests/core_batch_sincos_test.cpp measures it against long double).
// Larger arguments, infinities and NaNs take the C library's sincos.
//
// The AVX2 path (chosen at run time when the processor has it) and the
// scalar path perform the same operations in the same order, without fused
// multiply-adds, so the results are the same bits on every machine.

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zantrix {

constexpr double kBatchSinCosLimit = 0x1p19;

// s[i] = sin x[i], c[i] = cos x[i] for 0 <= i < count.
void sinCosBatch(const double* x, double* s, double* c, int count);

namespace batch_sincos {
// The two paths by themselves, for the tests; sinCosBatchAvx2 must only be
// called when hasAvx2() is true.
bool hasAvx2();
void sinCosBatchScalar(const double* x, double* s, double* c, int count);
void sinCosBatchAvx2(const double* x, double* s, double* c, int count);

// The steps, for kernels that inline them: sinCosOne for one argument in
// the fast range (inFastRange), sinCosLanes for four (in AVX2 functions),
// the same bits lane by lane.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// 1.5 2^52: adding it rounds a double of magnitude below 2^51 to an integer,
// whose low bits are then those of the sum's significand.
constexpr double kShifter = 0x1.8p52;
// pi/2 = P1 + P2 + P3 + P4 (to 2^-160); P1, P2, P3 of 33 significant bits.
constexpr double kP1 = 0x1.921fb54400000p+0;
constexpr double kP2 = 0x1.0b4611a600000p-34;
constexpr double kP3 = 0x1.3198a2e000000p-69;
constexpr double kP4 = 0x1.b839a252049c1p-104;

// Minimax coefficients of sin r = r + r^3 (S1 + r^2 (S2 + ...)) and
// cos r = 1 - r^2/2 + r^4 (C1 + r^2 (C2 + ...)) on [-pi/4, pi/4].
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

// The steps, as the scalar path writes them; the AVX2 path below repeats
// them operation for operation on four lanes.
//
// Reduction: n = nearest(x 2/pi), r = x - n P1 exactly (x and n P1 lie
// within a factor of two of each other, or n is 0), then the exact products
// n P2 and n P3 are subtracted with their rounding errors kept (two-sum),
// and the errors and n P4 form the tail.
//
// Polynomials: with z = r^2 and tail y,
//   sin = r - ((z (y/2 - r z Ps) - y) - r z S1),   Ps = S2 + z (S3 + z S4) + z z^2 (S5 + z S6)
//   cos = w + (((1 - w) - z/2) + (z Pc - r y)),    w = 1 - z/2,
//     Pc = z (C1 + z (C2 + z C3)) + z^4 (C4 + z (C5 + z C6)).
inline bool inFastRange(double x) { return std::fabs(x) <= kBatchSinCosLimit && x != 0.0; }

inline uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double negatedIf(double x, bool negate) {
    const uint64_t b = bitsOf(x) ^ (negate ? uint64_t{1} << 63 : uint64_t{0});
    double r;
    std::memcpy(&r, &b, sizeof r);
    return r;
}

inline void twoDifference(double a, double b, double& sum, double& error) {
    sum = a - b;
    const double bb = sum - a;
    error = (a - (sum - bb)) + (-b - bb);
}

inline void sinCosOne(double x, double& s, double& c) {
    const double shifted = x * kTwoOverPi + kShifter;
    const uint64_t quadrant = bitsOf(shifted);
    const double n = shifted - kShifter;
    const double t1 = x - n * kP1;
    double hi1, e1, hi2, e2;
    twoDifference(t1, n * kP2, hi1, e1);
    twoDifference(hi1, n * kP3, hi2, e2);
    const double tail = (e1 + e2) - n * kP4;
    const double r = hi2 + tail;
    const double y = tail - (r - hi2);

    const double z = r * r;
    const double z2 = z * z;
    const double v = z * r;
    const double ps = (kS2 + z * (kS3 + z * kS4)) + (z * z2) * (kS5 + z * kS6);
    const double sinR = r - ((z * (0.5 * y - v * ps) - y) - v * kS1);
    const double pc = z * (kC1 + z * (kC2 + z * kC3)) + (z2 * z2) * (kC4 + z * (kC5 + z * kC6));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double cosR = w + (((1.0 - w) - hz) + (z * pc - r * y));

    // Quadrant q = n mod 4: sin x is sin r, cos r, -sin r, -cos r and cos x
    // is cos r, -sin r, -cos r, sin r for q = 0, 1, 2, 3.
    const bool swap = (quadrant & 1) != 0;
    s = negatedIf(swap ? cosR : sinR, (quadrant & 2) != 0);
    c = negatedIf(swap ? sinR : cosR, ((quadrant + 1) & 2) != 0);
}

// The AVX2 lanes pass 256-bit vectors between inline functions that are
// always inlined into an AVX2 function; the note that such a vector changes
// the calling convention of a function compiled without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

using V = __m256d;

#define ZANTRIX_AVX2 __attribute__((target("avx2"), always_inline)) inline

ZANTRIX_AVX2 V set(double a) { return _mm256_set1_pd(a); }
ZANTRIX_AVX2 V add(V a, V b) { return _mm256_add_pd(a, b); }
ZANTRIX_AVX2 V sub(V a, V b) { return _mm256_sub_pd(a, b); }
ZANTRIX_AVX2 V mul(V a, V b) { return _mm256_mul_pd(a, b); }

ZANTRIX_AVX2 void twoDifference(V a, V b, V& sum, V& error) {
    sum = sub(a, b);
    const V bb = sub(sum, a);
    error = add(sub(a, sub(sum, bb)), sub(sub(set(0.0), b), bb));
}

// The four lanes of x, each within the fast range (the caller replaces
// the others).
ZANTRIX_AVX2 void sinCosLanes(V x, V& sinX, V& cosX) {
    const V shifted = add(mul(x, set(kTwoOverPi)), set(kShifter));
    const __m256i quadrant = _mm256_castpd_si256(shifted);
    const V n = sub(shifted, set(kShifter));
    const V t1 = sub(x, mul(n, set(kP1)));
    V hi1, e1, hi2, e2;
    twoDifference(t1, mul(n, set(kP2)), hi1, e1);
    twoDifference(hi1, mul(n, set(kP3)), hi2, e2);
    const V tail = sub(add(e1, e2), mul(n, set(kP4)));
    const V r = add(hi2, tail);
    const V y = sub(tail, sub(r, hi2));

    const V z = mul(r, r);
    const V z2 = mul(z, z);
    const V v = mul(z, r);
    const V ps = add(add(set(kS2), mul(z, add(set(kS3), mul(z, set(kS4))))),
                     mul(mul(z, z2), add(set(kS5), mul(z, set(kS6)))));
    const V sinR = sub(r, sub(sub(mul(z, sub(mul(set(0.5), y), mul(v, ps))), y), mul(v, set(kS1))));
    const V pc = add(mul(z, add(set(kC1), mul(z, add(set(kC2), mul(z, set(kC3)))))),
                     mul(mul(z2, z2), add(set(kC4), mul(z, add(set(kC5), mul(z, set(kC6)))))));
    const V hz = mul(set(0.5), z);
    const V w = sub(set(1.0), hz);
    const V cosR = add(w, add(sub(sub(set(1.0), w), hz), sub(mul(z, pc), mul(r, y))));

    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i two = _mm256_set1_epi64x(2);
    const V swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(quadrant, one), one));
    const V sinSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(quadrant, two), 62));
    const V cosSign = _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(quadrant, one), two), 62));
    sinX = _mm256_xor_pd(_mm256_blendv_pd(sinR, cosR, swap), sinSign);
    cosX = _mm256_xor_pd(_mm256_blendv_pd(cosR, sinR, swap), cosSign);
}

// The lanes of x outside the fast range, bit i for lane i.
ZANTRIX_AVX2 unsigned lanesOutsideFastRange(V x) {
    const V magnitude = _mm256_andnot_pd(set(-0.0), x);
    const V fast = _mm256_and_pd(_mm256_cmp_pd(magnitude, set(kBatchSinCosLimit), _CMP_LE_OQ),
                                 _mm256_cmp_pd(x, set(0.0), _CMP_NEQ_OQ));
    return ~static_cast<unsigned>(_mm256_movemask_pd(fast)) & 0xFu;
}

#undef ZANTRIX_AVX2
#pragma GCC diagnostic pop
}  // namespace batch_sincos

}  // namespace zantrix
