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
}  // namespace batch_sincos

}  // namespace zantrix
