#pragma once
// The sine and cosine of the phase of a far-field term: sinF(psi) and
// cosF(psi), bit for bit, evaluated by a short double-precision kernel for
// the phases a pattern meets.
//
// For |psi| <= kPhaseSinCosLimit the angle is reduced by the nearest
// multiple n of pi/2, r = psi - n pi/2, and sin r and cos r are summed from
// their Taylor series. Error of the double results:
//   - reduction: pi/2 is split in three parts, the first two of 33
//     significant bits, so that n times each is exact for |n| < 2^20; the
//     first subtraction is exact (psi and n pi/2 lie within a factor of two
//     of each other), the other two round once each, and the product with
//     the third part and the part of pi/2 the split leaves out are below
//     2^-107 for |n| <= 2608: r has a relative error below 2^-51 as long as
//     |r| >= 2^-56. No float up to the limit comes closer to a non-zero
//     multiple of pi/2 than 4.2E-9 (2^-27.8, at 252.89821 = 161 pi/2); for
//     n = 0, r is psi itself;
//   - series: through r^17 for the sine and r^16 for the cosine, the first
//     term left out is below 2^-58 of the result for |r| <= pi/4 + 2^-40;
//     the double Horner sums add a few units in the last place.
// So each result lies within a few (under 8) double ulps of the exact value,
// well inside nearFloatHalfway's margin of 64: a result outside that margin
// rounds to the float that the extended-precision value rounds to, and a
// result inside it (or a zero, a subnormal) takes the reference path, as do
// all arguments beyond the limit, infinities and NaNs. The kernel runs two
// arguments at a time in SSE2 registers.
//
// tests/farfield_phase_sincos_test.cpp compares the bits with the reference
// on a sample in the regular suite and, in a long test run by name, on every
// float up to the limit (2 332 033 026 arguments: no difference, the kernel
// at most 2.3 ulps off, 180 arguments besides zeros and subnormals by the
// reference path).

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "core/numeric.h"

namespace zantrix {

// Phases up to this size (radians, 650 wavelengths of path) take the kernel.
constexpr float kPhaseSinCosLimit = 4096.0f;

namespace phase_kernel {

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// 1.5 2^52: adding it rounds a double of magnitude below 2^51 to an integer,
// whose low bits are then those of the sum's significand.
constexpr double kIntegerShifter = 0x1.8p52;
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;   // 33 bits
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;  // the next 33 bits
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;  // the rest, rounded

// 1/n!, alternating in sign as the series do.
constexpr double kS3 = -0x1.5555555555555p-3;
constexpr double kS5 = 0x1.1111111111111p-7;
constexpr double kS7 = -0x1.a01a01a01a01ap-13;
constexpr double kS9 = 0x1.71de3a556c734p-19;
constexpr double kS11 = -0x1.ae64567f544e4p-26;
constexpr double kS13 = 0x1.6124613a86d09p-33;
constexpr double kS15 = -0x1.ae7f3e733b81fp-41;
constexpr double kS17 = 0x1.952c77030ad4ap-49;
constexpr double kC4 = 0x1.5555555555555p-5;
constexpr double kC6 = -0x1.6c16c16c16c17p-10;
constexpr double kC8 = 0x1.a01a01a01a01ap-16;
constexpr double kC10 = -0x1.27e4fb7789f5cp-22;
constexpr double kC12 = 0x1.1eed8eff8d898p-29;
constexpr double kC14 = -0x1.93974a8c07c9dp-37;
constexpr double kC16 = 0x1.ae7f3e733b81fp-45;

// The double sine and cosine of the two floats of x (|x| <=
// kPhaseSinCosLimit), two at a time in the SSE2 registers; s and c receive
// the results of x[0] and x[1] in order.
inline void sinCosDouble2(const float* x, double* s, double* c) {
    const __m128d xd =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x))));
    const __m128d shifter = _mm_set1_pd(kIntegerShifter);
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(xd, _mm_set1_pd(kTwoOverPi)), shifter);
    const __m128i quadrant = _mm_castpd_si128(shifted);
    const __m128d n = _mm_sub_pd(shifted, shifter);
    const __m128d r = _mm_sub_pd(_mm_sub_pd(_mm_sub_pd(xd, _mm_mul_pd(n, _mm_set1_pd(kHalfPi1))),
                                            _mm_mul_pd(n, _mm_set1_pd(kHalfPi2))),
                                 _mm_mul_pd(n, _mm_set1_pd(kHalfPi3)));
    const __m128d r2 = _mm_mul_pd(r, r);

    // Horner steps k + r2 p, from the highest power down:
    // sin r = r + r^3 (S3 + r2 (S5 + ...)), cos r = (1 - r2 / 2) + r2^2 (C4 + r2 (C6 + ...)).
    auto step = [&r2](double k, __m128d p) {
        return _mm_add_pd(_mm_set1_pd(k), _mm_mul_pd(r2, p));
    };
    __m128d ps = _mm_set1_pd(kS17);
    ps = step(kS15, ps);
    ps = step(kS13, ps);
    ps = step(kS11, ps);
    ps = step(kS9, ps);
    ps = step(kS7, ps);
    ps = step(kS5, ps);
    ps = step(kS3, ps);
    __m128d pc = _mm_set1_pd(kC16);
    pc = step(kC14, pc);
    pc = step(kC12, pc);
    pc = step(kC10, pc);
    pc = step(kC8, pc);
    pc = step(kC6, pc);
    pc = step(kC4, pc);
    const __m128d sinR = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r2), ps));
    const __m128d cosR = _mm_add_pd(_mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.5), r2)),
                                    _mm_mul_pd(_mm_mul_pd(r2, r2), pc));

    // Quadrant q = n mod 4 (the low bits of the shifted sum): sin x is
    // sin r, cos r, -sin r, -cos r and cos x is cos r, -sin r, -cos r, sin r
    // for q = 0, 1, 2, 3. An odd q swaps the two; the sine is negated when
    // bit 1 of q is set, the cosine when bit 1 of q + 1 is.
    const __m128i one = _mm_set1_epi64x(1);
    const __m128i two = _mm_set1_epi64x(2);
    const __m128d swap =
        _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(quadrant, one)));
    const __m128d sinSign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(quadrant, two), 62));
    const __m128d cosSign =
        _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(_mm_add_epi64(quadrant, one), two), 62));
    const __m128d sinX = _mm_or_pd(_mm_and_pd(swap, cosR), _mm_andnot_pd(swap, sinR));
    const __m128d cosX = _mm_or_pd(_mm_and_pd(swap, sinR), _mm_andnot_pd(swap, cosR));
    _mm_storeu_pd(s, _mm_xor_pd(sinX, sinSign));
    _mm_storeu_pd(c, _mm_xor_pd(cosX, cosSign));
}

}  // namespace phase_kernel

// s[i] = sinF(x[i]) and c[i] = cosF(x[i]), the same bits, for i < count.
inline void phaseSinCos(const float* x, float* s, float* c, int count) {
    for (int i = 0; i < count; i += 2) {
        // An odd last argument is taken as a pair with itself.
        const float pair[2] = {x[i], i + 1 < count ? x[i + 1] : x[i]};
        double ds[2], dc[2];
        phase_kernel::sinCosDouble2(pair, ds, dc);
        for (int j = 0; j < 2 && i + j < count; ++j) {
            const float a = pair[j];
            if (!(std::fabs(a) <= kPhaseSinCosLimit)) {
                sinCosF(a, s[i + j], c[i + j]);
                continue;
            }
            s[i + j] = nearFloatHalfway(ds[j]) ? reference::sinF(a) : static_cast<float>(ds[j]);
            c[i + j] = nearFloatHalfway(dc[j]) ? reference::cosF(a) : static_cast<float>(dc[j]);
        }
    }
}

}  // namespace zantrix
