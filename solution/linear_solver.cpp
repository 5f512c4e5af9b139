#include "solution/linear_solver.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/numeric.h"

namespace zantrix {

void addLoads(ModelState& model) {
    ImpedanceMatrix& z = model.impedanceMatrix;
    for (int l = 1; l <= model.loadCount; ++l) {
        const int p = model.loadPulse(l);
        const Complex load = model.loadValue(l);
        z.re(p, p) = S(X(load.re) + X(z.re(p, p)));
        z.im(p, p) = S(X(load.im) + X(z.im(p, p)));
    }
}

// ---------------------------------------------------------------- inverse
//
// The elimination formulas
//
//     t.re := S((X(p.im) X(d.im) + X(t.re)) - X(p.re) X(d.re))
//     t.im := S((X(t.im) - X(p.im) X(d.re)) - X(p.re) X(d.im))
//
// and the pivot magnitude S(X(re) X(re) + X(im) X(im)) are evaluated in
// double precision, several entries at a time, and proved to round to the
// same single as the extended evaluation; when the proof fails for an entry
// the extended formula itself is evaluated for it.
//
// Why the double evaluation can be trusted. Every value is a single, so each
// product of two singles is exact in double (48 significant bits) as in
// extended, and every nonzero sum of such products and singles is a
// multiple of 2^-298 below 2^258: no overflow or underflow in either format.
// Write either formula as r = (c + P) - Q with exact P, c, Q (P = p.im d.im,
// Q = p.re d.re for the real part; P = -p.im d.re, Q = p.re d.im for the
// imaginary part) and M = |P| + |c| + |Q|; u = 2^-53, v = 2^-64. The double
// result r_d and the extended result r_x are each two additions rounded to
// nearest, so
//
//     |r_d - r_x| <= u |s_d - Q| + (u + v) |c + P| + v |s_x - Q|
//                 <= (2u + 2v + u^2 + v^2) M < 2.01 u M
//
// (s_d, s_x the rounded first sums). The kernels bound M from above by
// |c| + (|p.re| + |p.im|)(|d.re| + |d.im|) and form, in double,
//
//     B = 2^-50 |c| + (2^-50 (|p.re| + |p.im|)) (|d.re| + |d.im|),
//
// at least 8 u M / (1 + u)^4 after the four roundings of its sums and
// product (the scalings by 2^-50 are exact). The ends lo = r_d - B and
// hi = r_d + B, each rounded once more (by at most u (|r_d| + B), and
// |r_d| <= (1 + u)^2 M), still enclose r_x, since
// 8 u M (1 - u) / (1 + u)^4 > 2.01 u M + u (1 + u)^2 M. Rounding to single
// is monotone, so when S(lo) and S(hi) have the same bits, r_x rounds to
// them as well; this holds for ties (rounded to even in both) and for
// results beyond the single range (infinite in both). Both the x87 and the
// SSE conversions round to nearest, the mode the program never changes.
//
// Signed zeros. r_x is -0 only when P, c and Q are all zeros, and r_d is
// then the same zero (the sign rules for zero sums are those of every IEEE
// format): lo = r_d - B is -0 or negative while hi = -0 + B is +0 or
// positive, so the entry takes the extended path. Ends that both round to
// +0 are both >= 0 (and not -0, as just seen), so r_x >= 0 is not -0 and
// rounds to +0. Ends that both round to -0 are both < 0 (hi = r_d + B is -0
// only for r_d = B = -0, and B is never -0), so r_x < 0 rounds to -0.
//
// Non-finite operands make B infinite or NaN (an infinite part of p or d
// makes the product of the two sizes infinite or NaN), and then lo is NaN,
// or the ends are infinities of opposite signs, or an infinity and a NaN:
// an entry is accepted only when lo is not NaN and the bits of S(lo) and
// S(hi) agree, which rules out all of these. Every NaN result therefore
// comes from the extended formula. (Which payload the x87 returns when a
// signaling NaN meets another NaN depends on whether the compiler made it a
// memory operand, so such payloads belong to a compilation rather than to
// the formula; the program forms no signaling NaN.)
//
// The pivot magnitude m = re^2 + im^2 is one rounded addition of exact
// squares: |m_d - m_x| <= (u + v) m; see choosePivot for how the search uses
// the double value.

namespace {

constexpr int kLd = ImpedanceMatrix::leadingDimension;

// 2^-50 = 8 u: the factor K u of the bound, K = 8 (K = 3.03 would do).
constexpr double kBoundScale = 0x1p-50;

// One entry of the elimination in extended precision: the method's formulas.
inline void eliminateEntryExtended(float& tre, float& tim, float pre, float pim, float dre,
                                   float dim) {
    const float re = S((X(pim) * X(dim) + X(tre)) - X(pre) * X(dre));
    const float im = S((X(tim) - X(pim) * X(dre)) - X(pre) * X(dim));
    tre = re;
    tim = im;
}

inline float magnitudeExtended(float re, float im) {
    return S(X(re) * X(re) + X(im) * X(im));
}

// The multipliers of one pivot step: the entry of each row in the pivot
// column, zero in the pivot row itself (which the step leaves alone) and
// in the rows beyond the matrix; in double for the kernels, with the size
// |re| + |im| for the bound, and as the stored singles for the extended path.
struct Multipliers {
    alignas(32) double re[kLd];
    alignas(32) double im[kLd];
    alignas(32) double size[kLd];
    float reF[kLd];
    float imF[kLd];
    // The pivot row, entry l for column l: in double, as stored, and the
    // first factor 2^-50 (|p.re| + |p.im|) of the bound.
    double rowRe[kLd];
    double rowIm[kLd];
    double rowBound[kLd];
    float rowReF[kLd];
    float rowImF[kLd];
};

// Reads the pivot column c (0-based) into d and sets its entries to zero in
// every row of the matrix but the pivot row. Rows from n up to the next
// multiple of four (at most 72) get zero multipliers, for the last vector.
void takeMultipliers(float* re0, float* im0, int n, int c, Multipliers& d) {
    float* colRe = re0 + kLd * c;
    float* colIm = im0 + kLd * c;
    const int rowsPadded = (n + 3) & ~3;
    for (int r = 0; r < rowsPadded; ++r) {
        float a = 0.0f;
        float b = 0.0f;
        if (r < n && r != c) {
            a = colRe[r];
            b = colIm[r];
            colRe[r] = 0.0f;
            colIm[r] = 0.0f;
        }
        d.reF[r] = a;
        d.imF[r] = b;
        d.re[r] = a;
        d.im[r] = b;
        d.size[r] = std::fabs(d.re[r]) + std::fabs(d.im[r]);
    }
    for (int l = 0; l < n; ++l) {
        const float a = re0[c + kLd * l];
        const float b = im0[c + kLd * l];
        d.rowReF[l] = a;
        d.rowImF[l] = b;
        d.rowRe[l] = a;
        d.rowIm[l] = b;
        d.rowBound[l] = (std::fabs(d.rowRe[l]) + std::fabs(d.rowIm[l])) * kBoundScale;
    }
}

// The entries of rows r..r + lanes - 1 of column l, in extended precision,
// where a vector of them was not decided; `decided` has bit i set for each
// lane the double evaluation did decide (those are recomputed too, to the
// same bits). Returns the number of undecided lanes.
[[gnu::noinline, gnu::cold]] long eliminateLanesExtended(float* tre, float* tim,
                                                         const Multipliers& d, int r, int l,
                                                         int lanes, unsigned decided) {
    for (int i = 0; i < lanes; ++i)
        eliminateEntryExtended(tre[r + i], tim[r + i], d.rowReF[l], d.rowImF[l], d.reF[r + i],
                               d.imF[r + i]);
    return lanes - __builtin_popcount(decided & ((1u << lanes) - 1u));
}

// One column of the step: the broadcast pivot-row entry and the first
// factor of the bound.
struct PivotEntrySse2 {
    __m128d re, im, bound;
};

// The double evaluation of two consecutive rows r, r + 1 of one column:
// both parts rounded to single in fr, fi, and bit i of the result set when
// lane i is decided.
inline unsigned eliminatePairSse2(const float* tre, const float* tim, const Multipliers& d, int r,
                                  const PivotEntrySse2& p, __m128& fr, __m128& fi) {
    const __m128d scale = _mm_set1_pd(kBoundScale);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128d tr = _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tre + r))));
    const __m128d ti = _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tim + r))));
    const __m128d dr = _mm_load_pd(d.re + r);
    const __m128d di = _mm_load_pd(d.im + r);
    const __m128d rr = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(p.im, di), tr), _mm_mul_pd(p.re, dr));
    const __m128d ri = _mm_sub_pd(_mm_sub_pd(ti, _mm_mul_pd(p.im, dr)), _mm_mul_pd(p.re, di));
    const __m128d ad = _mm_mul_pd(p.bound, _mm_load_pd(d.size + r));
    const __m128d br = _mm_add_pd(_mm_mul_pd(_mm_and_pd(tr, absMask), scale), ad);
    const __m128d bi = _mm_add_pd(_mm_mul_pd(_mm_and_pd(ti, absMask), scale), ad);
    const __m128d loR = _mm_sub_pd(rr, br);
    const __m128d loI = _mm_sub_pd(ri, bi);
    fr = _mm_cvtpd_ps(loR);
    fi = _mm_cvtpd_ps(loI);
    const __m128i same = _mm_and_si128(
        _mm_cmpeq_epi32(_mm_castps_si128(fr), _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(rr, br)))),
        _mm_cmpeq_epi32(_mm_castps_si128(fi), _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(ri, bi)))));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same))) &
           static_cast<unsigned>(_mm_movemask_pd(_mm_cmpord_pd(loR, loI)));
}

// The elimination step over columns 0..n-1, rows by vectors of two. The
// column is the inner dimension of the storage, so a vector holds
// consecutive rows of one column; every entry of a step depends only on
// itself, its multiplier and the pivot row, which the step does not change,
// so the order of rows and columns does not change any value. The pivot
// row's lane is computed with a zero multiplier and then given back its
// value. A last, partial vector reads the rows beyond the matrix (inside the
// stored column, multipliers zero) and stores only the rows of the matrix.
long eliminateSse2(float* re0, float* im0, int n, int c, const Multipliers& d) {
    const int full = n & ~1;
    long extended = 0;
    for (int l = 0; l < n; ++l) {
        float* tre = re0 + kLd * l;
        float* tim = im0 + kLd * l;
        const PivotEntrySse2 p{_mm_load1_pd(d.rowRe + l), _mm_load1_pd(d.rowIm + l),
                               _mm_load1_pd(d.rowBound + l)};
        __m128 fr;
        __m128 fi;
        for (int r = 0; r < full; r += 2) {
            const unsigned decided = eliminatePairSse2(tre, tim, d, r, p, fr, fi);
            if (decided == 3u) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(tre + r), _mm_castps_si128(fr));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(tim + r), _mm_castps_si128(fi));
            } else {
                extended += eliminateLanesExtended(tre, tim, d, r, l, 2, decided);
            }
        }
        if (full < n) {  // one row left
            const unsigned decided = eliminatePairSse2(tre, tim, d, full, p, fr, fi);
            if ((decided & 1u) != 0) {
                _mm_store_ss(tre + full, fr);
                _mm_store_ss(tim + full, fi);
            } else {
                extended += eliminateLanesExtended(tre, tim, d, full, l, 1, decided);
            }
        }
        tre[c] = d.rowReF[l];
        tim[c] = d.rowImF[l];
    }
    return extended;
}

struct PivotEntryAvx2 {
    __m256d re, im, bound;
};

// The double evaluation of four consecutive rows, as eliminatePairSse2. A
// fused multiply-add of an exact product rounds once, as the separate
// product and sum do: the values are those of the SSE2 kernel.
__attribute__((target("avx2,fma"), always_inline)) inline unsigned eliminateQuadAvx2(
    const float* tre, const float* tim, const Multipliers& d, int r, const PivotEntryAvx2& p,
    __m128& fr, __m128& fi) {
    const __m256d scale = _mm256_set1_pd(kBoundScale);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m256d tr = _mm256_cvtps_pd(_mm_loadu_ps(tre + r));
    const __m256d ti = _mm256_cvtps_pd(_mm_loadu_ps(tim + r));
    const __m256d dr = _mm256_load_pd(d.re + r);
    const __m256d di = _mm256_load_pd(d.im + r);
    const __m256d rr = _mm256_fnmadd_pd(p.re, dr, _mm256_fmadd_pd(p.im, di, tr));
    const __m256d ri = _mm256_fnmadd_pd(p.re, di, _mm256_fnmadd_pd(p.im, dr, ti));
    const __m256d ad = _mm256_mul_pd(p.bound, _mm256_load_pd(d.size + r));
    const __m256d br = _mm256_fmadd_pd(_mm256_and_pd(tr, absMask), scale, ad);
    const __m256d bi = _mm256_fmadd_pd(_mm256_and_pd(ti, absMask), scale, ad);
    const __m256d loR = _mm256_sub_pd(rr, br);
    const __m256d loI = _mm256_sub_pd(ri, bi);
    fr = _mm256_cvtpd_ps(loR);
    fi = _mm256_cvtpd_ps(loI);
    const __m128i same = _mm_and_si128(
        _mm_cmpeq_epi32(_mm_castps_si128(fr), _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(rr, br)))),
        _mm_cmpeq_epi32(_mm_castps_si128(fi), _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(ri, bi)))));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same))) &
           static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(loR, loI, _CMP_ORD_Q)));
}

// The elimination step with vectors of four rows, as eliminateSse2.
__attribute__((target("avx2,fma"))) long eliminateAvx2(float* re0, float* im0, int n, int c,
                                                      const Multipliers& d) {
    const int full = n & ~3;
    const int tail = n - full;
    const unsigned tailLanes = (1u << tail) - 1u;
    long extended = 0;
    for (int l = 0; l < n; ++l) {
        float* tre = re0 + kLd * l;
        float* tim = im0 + kLd * l;
        const PivotEntryAvx2 p{_mm256_broadcast_sd(d.rowRe + l), _mm256_broadcast_sd(d.rowIm + l),
                               _mm256_broadcast_sd(d.rowBound + l)};
        __m128 fr;
        __m128 fi;
        for (int r = 0; r < full; r += 4) {
            const unsigned decided = eliminateQuadAvx2(tre, tim, d, r, p, fr, fi);
            if (decided == 15u) {
                _mm_storeu_ps(tre + r, fr);
                _mm_storeu_ps(tim + r, fi);
            } else {
                extended += eliminateLanesExtended(tre, tim, d, r, l, 4, decided);
            }
        }
        if (tail != 0) {
            const unsigned decided = eliminateQuadAvx2(tre, tim, d, full, p, fr, fi);
            if ((decided & tailLanes) == tailLanes) {
                alignas(16) float re4[4];
                alignas(16) float im4[4];
                _mm_store_ps(re4, fr);
                _mm_store_ps(im4, fi);
                for (int i = 0; i < tail; ++i) {
                    tre[full + i] = re4[i];
                    tim[full + i] = im4[i];
                }
            } else {
                extended += eliminateLanesExtended(tre, tim, d, full, l, tail, decided);
            }
        }
        tre[c] = d.rowReF[l];
        tim[c] = d.rowImF[l];
    }
    return extended;
}

long eliminate(float* re0, float* im0, int n, int c, const Multipliers& d, VectorKernel kernel) {
    return kernel == VectorKernel::Avx2 ? eliminateAvx2(re0, im0, n, c, d)
                                        : eliminateSse2(re0, im0, n, c, d);
}

// ---- pivot search

struct Pivot {
    int row = -1;  // 0-based
    int col = -1;
    float big = 0.0f;
};

// The method's scan, in extended precision: rows outer, columns inner, over
// the rows and columns not yet used; among equal magnitudes the candidate
// met last wins. A NaN magnitude wins too, and so does the candidate after
// it, whatever its magnitude.
Pivot scanPivotExtended(const float* re0, const float* im0, int n, const int16_t* used) {
    Pivot p;
    for (int j = 0; j < n; ++j) {
        if (used[j] == 1) continue;
        for (int k = 0; k < n; ++k) {
            if (used[k] == 1) continue;
            const float mag = magnitudeExtended(re0[j + kLd * k], im0[j + kLd * k]);
            if (!(p.big > mag)) {
                p.row = j;
                p.col = k;
                p.big = mag;
            }
        }
    }
    return p;
}

// The rows of the search, as lane masks of doubles: all ones for a row not
// yet used, zero for a used row and for the rows beyond the matrix.
struct SearchRows {
    alignas(32) uint64_t mask[kLd];
};

// The largest double magnitude re^2 + im^2 among the candidates of each
// listed column, and the sum of all of them (infinite or NaN when some
// magnitude is). Rows are taken by vectors up to `rowsPadded` <= 72: the
// rows beyond the matrix lie in the same stored column and are masked out.
void columnMaximaSse2(const float* re0, const float* im0, int rowsPadded, const int* cols,
                      int count, const SearchRows& rows, double* colMax, double& total) {
    __m128d sum = _mm_setzero_pd();
    for (int i = 0; i < count; ++i) {
        const float* cre = re0 + kLd * cols[i];
        const float* cim = im0 + kLd * cols[i];
        __m128d top = _mm_setzero_pd();
        for (int r = 0; r < rowsPadded; r += 2) {
            const __m128d re = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cre + r))));
            const __m128d im = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cim + r))));
            const __m128d m = _mm_and_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)),
                                         _mm_load_pd(reinterpret_cast<const double*>(rows.mask + r)));
            top = _mm_max_pd(top, m);
            sum = _mm_add_pd(sum, m);
        }
        colMax[i] = _mm_cvtsd_f64(_mm_max_pd(top, _mm_unpackhi_pd(top, top)));
    }
    total = _mm_cvtsd_f64(_mm_add_pd(sum, _mm_unpackhi_pd(sum, sum)));
}

__attribute__((target("avx2,fma"))) void columnMaximaAvx2(const float* re0, const float* im0,
                                                         int rowsPadded, const int* cols,
                                                         int count, const SearchRows& rows,
                                                         double* colMax, double& total) {
    __m256d sum = _mm256_setzero_pd();
    for (int i = 0; i < count; ++i) {
        const float* cre = re0 + kLd * cols[i];
        const float* cim = im0 + kLd * cols[i];
        __m256d top = _mm256_setzero_pd();
        for (int r = 0; r < rowsPadded; r += 4) {
            const __m256d re = _mm256_cvtps_pd(_mm_loadu_ps(cre + r));
            const __m256d im = _mm256_cvtps_pd(_mm_loadu_ps(cim + r));
            const __m256d m =
                _mm256_and_pd(_mm256_fmadd_pd(im, im, _mm256_mul_pd(re, re)),
                              _mm256_load_pd(reinterpret_cast<const double*>(rows.mask + r)));
            top = _mm256_max_pd(top, m);
            sum = _mm256_add_pd(sum, m);
        }
        const __m128d half = _mm_max_pd(_mm256_castpd256_pd128(top), _mm256_extractf128_pd(top, 1));
        colMax[i] = _mm_cvtsd_f64(_mm_max_pd(half, _mm_unpackhi_pd(half, half)));
    }
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
    total = _mm_cvtsd_f64(_mm_add_pd(half, _mm_unpackhi_pd(half, half)));
}

// The pivot of the scan, found from double magnitudes. Let f(x) be the
// stored magnitude of candidate x (its extended magnitude rounded to
// single), m(x) the exact re^2 + im^2 and m_d(x) the double one; f is a
// monotone function of m. With D the largest m_d, the candidate of largest
// m has m_d = D and its f is the largest f, F. Any candidate with f = F has
// m_d >= T = D (1 - 2^-21): otherwise its m would lie below the largest by a
// factor under 1 - 2^-22, and two values so far apart round to different
// singles (relative spacing of singles at most 2^-23) as long as D lies
// between 2^-120 and 2^120, away from the subnormal singles and from
// overflow. So the candidates with m_d >= T, usually one, hold every
// candidate of magnitude F; their f is evaluated in extended precision and
// the last of them in the scan order (largest row, then largest column)
// among those with f = F is the pivot the scan finds. Returns false, for the
// extended scan, when a magnitude is infinite or NaN or D lies outside that
// range (a zero D included: the singular case).
bool choosePivot(const float* re0, const float* im0, int n, const int16_t* used,
                 VectorKernel kernel, Pivot& out) {
    SearchRows rows;
    int cols[kLd];
    int count = 0;
    const int rowsPadded = (n + 3) & ~3;  // <= 72, a multiple of either vector
    for (int r = 0; r < rowsPadded; ++r) rows.mask[r] = (r < n && used[r] != 1) ? ~uint64_t{0} : 0;
    for (int k = 0; k < n; ++k)
        if (used[k] != 1) cols[count++] = k;
    double colMax[kLd];
    double total = 0.0;
    if (kernel == VectorKernel::Avx2)
        columnMaximaAvx2(re0, im0, rowsPadded, cols, count, rows, colMax, total);
    else
        columnMaximaSse2(re0, im0, rowsPadded, cols, count, rows, colMax, total);
    if (!(total <= 0x1.fffffffffffffp1023)) return false;
    double top = 0.0;
    for (int i = 0; i < count; ++i) top = colMax[i] > top ? colMax[i] : top;
    if (!(top >= 0x1p-120 && top <= 0x1p120)) return false;
    const double threshold = top * (1.0 - 0x1p-21);
    Pivot best;
    best.big = -1.0f;
    for (int i = 0; i < count; ++i) {
        if (colMax[i] < threshold) continue;
        const int k = cols[i];
        for (int j = 0; j < n; ++j) {
            if (used[j] == 1) continue;
            const float re = re0[j + kLd * k];
            const float im = im0[j + kLd * k];
            const double m = static_cast<double>(re) * re + static_cast<double>(im) * im;
            if (m < threshold) continue;
            const float mag = magnitudeExtended(re, im);
            // Columns ascending, rows ascending within one: an equal
            // magnitude comes later in the scan when its row is not lower.
            if (mag > best.big || (mag == best.big && j >= best.row)) {
                best.row = j;
                best.col = k;
                best.big = mag;
            }
        }
    }
    out = best;
    return true;
}

// The pivot of one step, by the kernel's search or, where that cannot
// decide, by the extended scan.
Pivot findPivot(const float* re0, const float* im0, int n, const int16_t* used,
                VectorKernel kernel, InversionCounts& tally) {
    ++tally.pivotSearches;
    Pivot p;
    if (!choosePivot(re0, im0, n, used, kernel, p)) {
        ++tally.extendedSearches;
        p = scanPivotExtended(re0, im0, n, used);
    }
    return p;
}

bool usable(VectorKernel kernel) {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return kernel == VectorKernel::Sse2 || avx2;
}

}  // namespace

bool kernelAvailable(VectorKernel kernel) { return usable(kernel); }

VectorKernel widestKernel() {
    static const VectorKernel kernel = usable(VectorKernel::Avx2) ? VectorKernel::Avx2
                                                                   : VectorKernel::Sse2;
    return kernel;
}

long eliminatePivotColumn(ImpedanceMatrix& z, int n, int icol, VectorKernel kernel) {
    if (!usable(kernel)) kernel = VectorKernel::Sse2;
    float* re0 = &z.re(1, 1);
    float* im0 = &z.im(1, 1);
    Multipliers d;
    takeMultipliers(re0, im0, n, icol - 1, d);
    return eliminate(re0, im0, n, icol - 1, d, kernel);
}

PivotFound searchPivot(const ImpedanceMatrix& z, int n, const std::array<int16_t, kMaxPulses>& used,
                       VectorKernel kernel) {
    if (!usable(kernel)) kernel = VectorKernel::Sse2;
    InversionCounts tally;
    const Pivot p = findPivot(z.realParts(), z.imagParts(), n, used.data(), kernel, tally);
    return PivotFound{p.row + 1, p.col + 1, p.big};
}

bool invertMatrix(ModelState& model) { return invertMatrixWith(model, widestKernel()); }

bool invertMatrixWith(ModelState& model, VectorKernel kernel, InversionCounts* counts) {
    if (!usable(kernel)) kernel = VectorKernel::Sse2;
    ImpedanceMatrix& z = model.impedanceMatrix;
    const int n = model.pulseCount;
    float* re0 = &z.re(1, 1);  // element (r - 1) + 72 (c - 1) of each table
    float* im0 = &z.im(1, 1);
    InversionCounts tally;

    // Work records of the elimination, entry i - 1 for index i.
    std::array<int16_t, kMaxPulses> pivotUsed{};
    std::array<int16_t, kMaxPulses> pivotRow{};
    std::array<int16_t, kMaxPulses> pivotColumn{};
    Multipliers d;
    bool complete = true;

    for (int i = 1; i <= n; ++i) {
        // Pivot search over the rows and columns not yet used, columns
        // inner; among equal magnitudes the candidate met last wins.
        const Pivot p = findPivot(re0, im0, n, pivotUsed.data(), kernel, tally);
        // Singular: every remaining candidate is zero.
        if (p.big == 0.0f) {
            complete = false;
            break;
        }
        const int irow = p.row + 1;
        const int icol = p.col + 1;
        ++pivotUsed[static_cast<size_t>(p.col)];

        // Bring the pivot onto the diagonal.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) {
                std::swap(z.re(irow, l), z.re(icol, l));
                std::swap(z.im(irow, l), z.im(icol, l));
            }
        }
        pivotRow[static_cast<size_t>(i - 1)] = static_cast<int16_t>(irow);
        pivotColumn[static_cast<size_t>(i - 1)] = static_cast<int16_t>(icol);

        // Pivot row divided by the pivot; its diagonal receives 1 / pivot.
        const Complex piv{z.re(icol, icol), z.im(icol, icol)};
        const float q = S(X(piv.re) * X(piv.re) + X(piv.im) * X(piv.im));
        if (q == 0.0f) {
            complete = false;
            break;
        }
        z.re(icol, icol) = 1.0f;
        z.im(icol, icol) = 0.0f;
        for (int l = 1; l <= n; ++l) {
            const Complex old{z.re(icol, l), z.im(icol, l)};
            z.re(icol, l) = S((X(old.re) * X(piv.re) + X(old.im) * X(piv.im)) / X(q));
            z.im(icol, l) = S((X(old.im) * X(piv.re) - X(old.re) * X(piv.im)) / X(q));
        }

        // Elimination of the pivot column from every other row, rows whose
        // entry there is zero included.
        takeMultipliers(re0, im0, n, icol - 1, d);
        tally.eliminatedEntries += static_cast<long>(n - 1) * n;
        tally.extendedEntries += eliminate(re0, im0, n, icol - 1, d, kernel);
    }

    if (complete) {
        // Unscramble: undo the row exchanges as column exchanges, last first.
        for (int l = n; l >= 1; --l) {
            const int a = pivotRow[static_cast<size_t>(l - 1)];
            const int b = pivotColumn[static_cast<size_t>(l - 1)];
            if (a == b) continue;
            for (int k = 1; k <= n; ++k) {
                std::swap(z.re(k, a), z.re(k, b));
                std::swap(z.im(k, a), z.im(k, b));
            }
        }
    }
    if (counts != nullptr) {
        counts->eliminatedEntries += tally.eliminatedEntries;
        counts->extendedEntries += tally.extendedEntries;
        counts->pivotSearches += tally.pivotSearches;
        counts->extendedSearches += tally.extendedSearches;
    }
    return complete;
}

void computeCurrents(ModelState& model) {
    const ImpedanceMatrix& y = model.impedanceMatrix;
    const int n = model.pulseCount;
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = Complex{};

    // Sources outer, pulses inner; each part accumulated and stored in turn.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const Complex v = model.sourceVoltage(s);
        const int m = isGroundPulse(model, p) ? 2 : 1;  // a ground pulse drives twice its voltage
        for (int k = 1; k <= n; ++k) {
            Complex& current = model.pulseCurrent(k);
            current.re = S((X(int{m}) * (X(v.im) * X(y.re(k, p)) + X(v.re) * X(y.im(k, p)))) /
                               X(model.matrixScale) +
                           X(current.re));
            current.im = S(((X(y.im(k, p)) * X(v.im) - X(y.re(k, p)) * X(v.re)) * X(int{m})) /
                               X(model.matrixScale) +
                           X(current.im));
        }
    }
}

}  // namespace zantrix
