#include "solution/inversion_kernels.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/machine.h"

// The AVX2 lanes pass 256-bit vectors between inline functions that are
// always inlined into an AVX2 function; the note that such a vector changes
// the calling convention of a function compiled without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrix {

// The vector kernels of the elimination and the pivot search.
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
        eliminateEntry(tre[r + i], tim[r + i], d.rowReF[l], d.rowImF[l], d.reF[r + i],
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
inline unsigned evaluateSse2(const float* tre, const float* tim, const Multipliers& d, int r,
                             const PivotEntrySse2& p, __m128& fr, __m128& fi) {
    const __m128d scale = _mm_set1_pd(kBoundScale);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128d tr =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tre + r))));
    const __m128d ti =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tim + r))));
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

struct PivotEntryAvx2 {
    __m256d re, im, bound;
};

// The double evaluation of four consecutive rows, as evaluateSse2. A
// fused multiply-add of an exact product rounds once, as the separate
// product and sum do: the values are those of the SSE2 kernel.
__attribute__((target("avx2,fma"))) inline unsigned evaluateAvx2(const float* tre, const float* tim,
                                                                 const Multipliers& d, int r,
                                                                 const PivotEntryAvx2& p,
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
    const __m128i same =
        _mm_and_si128(_mm_cmpeq_epi32(_mm_castps_si128(fr),
                                      _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(rr, br)))),
                      _mm_cmpeq_epi32(_mm_castps_si128(fi),
                                      _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(ri, bi)))));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same))) &
           static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(loR, loI, _CMP_ORD_Q)));
}

// The lanes of each kernel: how many rows a vector holds, the broadcast of
// a pivot-row entry, the evaluation of one vector of rows, and the store of
// its first `count` lanes.
struct Sse2Lanes {
    static constexpr int kLanes = 2;
    using Entry = PivotEntrySse2;
    static Entry broadcast(const Multipliers& d, int l) {
        return Entry{_mm_load1_pd(d.rowRe + l), _mm_load1_pd(d.rowIm + l),
                     _mm_load1_pd(d.rowBound + l)};
    }
    static unsigned evaluate(const float* tre, const float* tim, const Multipliers& d, int r,
                             const Entry& p, __m128& fr, __m128& fi) {
        return evaluateSse2(tre, tim, d, r, p, fr, fi);
    }
    static void store(float* t, int r, __m128 f, int count) {
        if (count == 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t + r), _mm_castps_si128(f));
        } else {
            _mm_store_ss(t + r, f);
        }
    }
};

struct Avx2Lanes {
    static constexpr int kLanes = 4;
    using Entry = PivotEntryAvx2;
    __attribute__((target("avx2,fma"))) static Entry broadcast(const Multipliers& d, int l) {
        return Entry{_mm256_broadcast_sd(d.rowRe + l), _mm256_broadcast_sd(d.rowIm + l),
                     _mm256_broadcast_sd(d.rowBound + l)};
    }
    __attribute__((target("avx2,fma"))) static unsigned evaluate(const float* tre, const float* tim,
                                                                 const Multipliers& d, int r,
                                                                 const Entry& p, __m128& fr,
                                                                 __m128& fi) {
        return evaluateAvx2(tre, tim, d, r, p, fr, fi);
    }
    static void store(float* t, int r, __m128 f, int count) {
        if (count == 4) {
            _mm_storeu_ps(t + r, f);
            return;
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, f);
        for (int i = 0; i < count; ++i) t[r + i] = lanes[i];
    }
};

// The elimination step over columns 0..n-1, rows by vectors of the kernel's
// lanes. The column is the inner dimension of the storage, so a vector
// holds consecutive rows of one column; every entry of a step depends only
// on itself, its multiplier and the pivot row, which the step does not
// change, so the order of rows and columns does not change any value. The
// pivot row's lane is computed with a zero multiplier and then given back
// its value. A last, partial vector reads the rows beyond the matrix (inside
// the stored column, multipliers zero) and stores only the rows of the
// matrix. Always inlined into the driver compiled for the kernel's
// instructions.
template <typename Lanes>
[[gnu::always_inline]] inline long eliminateVectors(float* re0, float* im0, int n, int c,
                                                    const Multipliers& d) {
    constexpr int kLanes = Lanes::kLanes;
    constexpr unsigned kAll = (1u << kLanes) - 1u;
    const int full = n - n % kLanes;
    const int tail = n - full;
    const unsigned tailLanes = (1u << tail) - 1u;
    long extended = 0;
    for (int l = 0; l < n; ++l) {
        float* tre = re0 + kLd * l;
        float* tim = im0 + kLd * l;
        const typename Lanes::Entry p = Lanes::broadcast(d, l);
        __m128 fr;
        __m128 fi;
        for (int r = 0; r < full; r += kLanes) {
            const unsigned decided = Lanes::evaluate(tre, tim, d, r, p, fr, fi);
            if (decided == kAll) {
                Lanes::store(tre, r, fr, kLanes);
                Lanes::store(tim, r, fi, kLanes);
            } else {
                extended += eliminateLanesExtended(tre, tim, d, r, l, kLanes, decided);
            }
        }
        if (tail != 0) {
            const unsigned decided = Lanes::evaluate(tre, tim, d, full, p, fr, fi);
            if ((decided & tailLanes) == tailLanes) {
                Lanes::store(tre, full, fr, tail);
                Lanes::store(tim, full, fi, tail);
            } else {
                extended += eliminateLanesExtended(tre, tim, d, full, l, tail, decided);
            }
        }
        tre[c] = d.rowReF[l];
        tim[c] = d.rowImF[l];
    }
    return extended;
}

long eliminateSse2(float* re0, float* im0, int n, int c, const Multipliers& d) {
    return eliminateVectors<Sse2Lanes>(re0, im0, n, c, d);
}

__attribute__((target("avx2,fma"))) long eliminateAvx2(float* re0, float* im0, int n, int c,
                                                       const Multipliers& d) {
    return eliminateVectors<Avx2Lanes>(re0, im0, n, c, d);
}

long eliminate(float* re0, float* im0, int n, int c, const Multipliers& d, VectorKernel kernel) {
    return kernel == VectorKernel::Avx2 ? eliminateAvx2(re0, im0, n, c, d)
                                        : eliminateSse2(re0, im0, n, c, d);
}

// ---- pivot search

// The rows of the search, as lane masks of doubles: all ones for a row not
// yet used, zero for a used row and for the rows beyond the matrix.
struct SearchRows {
    alignas(32) uint64_t mask[kLd];
};

// The lanes of the magnitudes of the search, as the elimination's.
struct Sse2Magnitudes {
    static constexpr int kLanes = 2;
    using V = __m128d;
    static V zero() { return _mm_setzero_pd(); }
    static V load(const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static V magnitude(V re, V im) { return _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)); }
    static V mask(const uint64_t* m) { return _mm_load_pd(reinterpret_cast<const double*>(m)); }
    static V keep(V v, V m) { return _mm_and_pd(v, m); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static double largest(V v) { return _mm_cvtsd_f64(_mm_max_pd(v, _mm_unpackhi_pd(v, v))); }
    static double sum(V v) { return _mm_cvtsd_f64(_mm_add_pd(v, _mm_unpackhi_pd(v, v))); }
};

// A fused multiply-add of exact squares rounds once, as the separate sum
// does: the magnitudes are those of the SSE2 lanes.
//
// The 256-bit vector is passed wrapped in a struct, as the elimination's
// pivot entry is: a compiler that checks the calling convention of vector
// arguments where the template calling them is compiled (before it is
// inlined into the AVX2 driver) would otherwise refuse them.
struct Avx2Magnitudes {
    static constexpr int kLanes = 4;
    struct V {
        __m256d x;
    };
    __attribute__((target("avx2,fma"))) static V zero() { return {_mm256_setzero_pd()}; }
    __attribute__((target("avx2,fma"))) static V load(const float* p) {
        return {_mm256_cvtps_pd(_mm_loadu_ps(p))};
    }
    __attribute__((target("avx2,fma"))) static V magnitude(V re, V im) {
        return {_mm256_fmadd_pd(im.x, im.x, _mm256_mul_pd(re.x, re.x))};
    }
    __attribute__((target("avx2,fma"))) static V mask(const uint64_t* m) {
        return {_mm256_load_pd(reinterpret_cast<const double*>(m))};
    }
    __attribute__((target("avx2,fma"))) static V keep(V v, V m) {
        return {_mm256_and_pd(v.x, m.x)};
    }
    __attribute__((target("avx2,fma"))) static V max(V a, V b) { return {_mm256_max_pd(a.x, b.x)}; }
    __attribute__((target("avx2,fma"))) static V add(V a, V b) { return {_mm256_add_pd(a.x, b.x)}; }
    __attribute__((target("avx2,fma"))) static double largest(V v) {
        const __m128d half = _mm_max_pd(_mm256_castpd256_pd128(v.x), _mm256_extractf128_pd(v.x, 1));
        return _mm_cvtsd_f64(_mm_max_pd(half, _mm_unpackhi_pd(half, half)));
    }
    __attribute__((target("avx2,fma"))) static double sum(V v) {
        const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(v.x), _mm256_extractf128_pd(v.x, 1));
        return _mm_cvtsd_f64(_mm_add_pd(half, _mm_unpackhi_pd(half, half)));
    }
};

// The largest double magnitude re^2 + im^2 among the candidates of each
// listed column, and the sum of all of them (infinite or NaN when some
// magnitude is). Rows are taken by vectors up to `rowsPadded` <= 72: the
// rows beyond the matrix lie in the same stored column and are masked out.
template <typename Lanes>
[[gnu::always_inline]] inline void columnMaxima(const float* re0, const float* im0, int rowsPadded,
                                                const int* cols, int count, const SearchRows& rows,
                                                double* colMax, double& total) {
    using V = typename Lanes::V;
    V sum = Lanes::zero();
    for (int i = 0; i < count; ++i) {
        const float* cre = re0 + kLd * cols[i];
        const float* cim = im0 + kLd * cols[i];
        V top = Lanes::zero();
        for (int r = 0; r < rowsPadded; r += Lanes::kLanes) {
            const V m = Lanes::keep(Lanes::magnitude(Lanes::load(cre + r), Lanes::load(cim + r)),
                                    Lanes::mask(rows.mask + r));
            top = Lanes::max(top, m);
            sum = Lanes::add(sum, m);
        }
        colMax[i] = Lanes::largest(top);
    }
    total = Lanes::sum(sum);
}

void columnMaximaSse2(const float* re0, const float* im0, int rowsPadded, const int* cols,
                      int count, const SearchRows& rows, double* colMax, double& total) {
    columnMaxima<Sse2Magnitudes>(re0, im0, rowsPadded, cols, count, rows, colMax, total);
}

__attribute__((target("avx2,fma"))) void columnMaximaAvx2(const float* re0, const float* im0,
                                                          int rowsPadded, const int* cols,
                                                          int count, const SearchRows& rows,
                                                          double* colMax, double& total) {
    columnMaxima<Avx2Magnitudes>(re0, im0, rowsPadded, cols, count, rows, colMax, total);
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
                 VectorKernel kernel, Pivot<float>& out) {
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
    Pivot<float> best;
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
            const float mag = pivotMagnitude(re, im);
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

bool usable(VectorKernel kernel) { return kernel == VectorKernel::Sse2 || processorHasAvx2Fma(); }

// The steps of the default arithmetic's inversion: the kernel's pivot
// search and elimination, the written formulas where a kernel cannot
// decide, and the tally of both.
class VectorSteps {
public:
    explicit VectorSteps(VectorKernel kernel) : kernel_(kernel) {}

    Pivot<float> findPivot(const float* re0, const float* im0, int n, const int16_t* used) {
        ++tally.pivotSearches;
        Pivot<float> p;
        if (!choosePivot(re0, im0, n, used, kernel_, p)) {
            ++tally.extendedSearches;
            p = WrittenSteps<float>().findPivot(re0, im0, n, used);
        }
        return p;
    }

    void eliminate(float* re0, float* im0, int n, int c) {
        takeMultipliers(re0, im0, n, c, d_);
        tally.eliminatedEntries += static_cast<long>(n - 1) * n;
        tally.extendedEntries += zantrix::eliminate(re0, im0, n, c, d_, kernel_);
    }

    InversionCounts tally;

private:
    VectorKernel kernel_;
    Multipliers d_;
};

}  // namespace

bool kernelAvailable(VectorKernel kernel) { return usable(kernel); }

VectorKernel widestKernel() {
    static const VectorKernel kernel =
        usable(VectorKernel::Avx2) ? VectorKernel::Avx2 : VectorKernel::Sse2;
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
    VectorSteps steps(kernel);
    const Pivot<float> p = steps.findPivot(z.realParts(), z.imagParts(), n, used.data());
    return PivotFound{p.row + 1, p.col + 1, p.big};
}

bool invertMatrixWith(ModelState& model, VectorKernel kernel, InversionCounts* counts) {
    if (!usable(kernel)) kernel = VectorKernel::Sse2;
    VectorSteps steps(kernel);
    const bool complete = invertInPlace(model.impedanceMatrix, model.pulseCount, steps);
    if (counts != nullptr) {
        counts->eliminatedEntries += steps.tally.eliminatedEntries;
        counts->extendedEntries += steps.tally.extendedEntries;
        counts->pivotSearches += steps.tally.pivotSearches;
        counts->extendedSearches += steps.tally.extendedSearches;
    }
    return complete;
}

}  // namespace zantrix
