#pragma once
// The inside of the inversion: the Gauss-Jordan loop of the method, written
// once for both arithmetics, the written formulas of its steps, and the
// vector kernels that evaluate those steps in the default arithmetic.
// Only the solver, its tests and its benchmark include this file; the
// contract is solution/linear_solver.h.
//
// The formulas of one elimination step and of a pivot magnitude stand in
// four places that change together: the written formulas below
// (eliminateEntry, pivotMagnitude), the SSE2 and the AVX2 evaluation in
// solution/inversion_kernels.cpp, whose proof of agreement is written for
// exactly these formulas, and the independent evaluation in tests/reference.

#include <array>
#include <cstdint>
#include <utility>

#include "core/arithmetic.h"
#include "core/model_state.h"

namespace zantrix {

// One entry of the elimination: t := t - p d in the method's grouping, p the
// pivot-row entry and d the multiplier, in the arithmetic of Real.
template <typename Real>
inline void eliminateEntry(Real& tre, Real& tim, Real pre, Real pim, Real dre, Real dim) {
    using W = Wide<Real>;
    const Real re = S((W(pim) * W(dim) + W(tre)) - W(pre) * W(dre));
    const Real im = S((W(tim) - W(pim) * W(dre)) - W(pre) * W(dim));
    tre = re;
    tim = im;
}

// The magnitude by which pivots are compared: re^2 + im^2, stored.
template <typename Real>
inline Real pivotMagnitude(Real re, Real im) {
    using W = Wide<Real>;
    return S(W(re) * W(re) + W(im) * W(im));
}

// A pivot found by a search, 0-based.
template <typename Real>
struct Pivot {
    int row = -1;
    int col = -1;
    Real big = Real(0);
};

// The steps of the inversion as written: the scan for the pivot and the
// elimination of its column, entry by entry. They serve the precise
// arithmetic as they stand, and the default one where its vector kernels
// cannot decide.
template <typename Real>
struct WrittenSteps {
    static constexpr int kLd = BasicImpedanceMatrix<Real>::leadingDimension;

    // Rows outer, columns inner, over the rows and columns not yet used;
    // among equal magnitudes the candidate met last wins. A NaN magnitude
    // wins too, and so does the candidate after it, whatever its magnitude.
    Pivot<Real> findPivot(const Real* re0, const Real* im0, int n, const int16_t* used) {
        Pivot<Real> p;
        for (int j = 0; j < n; ++j) {
            if (used[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (used[k] == 1) continue;
                const Real mag = pivotMagnitude(re0[j + kLd * k], im0[j + kLd * k]);
                if (!(p.big > mag)) {
                    p.row = j;
                    p.col = k;
                    p.big = mag;
                }
            }
        }
        return p;
    }

    // Column c (the pivot column, 0-based) of every row but the pivot row
    // becomes zero, and every entry (r, l) of those rows is updated with the
    // multiplier its row held in column c. The pivot row is updated with a
    // zero multiplier, so that the loop over the rows has no exception, and
    // then given back its entry (a zero update may turn -0 into +0).
    void eliminate(Real* re0, Real* im0, int n, int c) {
        Real dre[kLd], dim[kLd];
        for (int r = 0; r < n; ++r) {
            dre[r] = r == c ? Real(0) : re0[r + kLd * c];
            dim[r] = r == c ? Real(0) : im0[r + kLd * c];
            if (r == c) continue;
            re0[r + kLd * c] = Real(0);
            im0[r + kLd * c] = Real(0);
        }
        for (int l = 0; l < n; ++l) {
            Real* tre = re0 + kLd * l;
            Real* tim = im0 + kLd * l;
            const Real pre = tre[c];
            const Real pim = tim[c];
            for (int r = 0; r < n; ++r) eliminateEntry(tre[r], tim[r], pre, pim, dre[r], dim[r]);
            tre[c] = pre;
            tim[c] = pim;
        }
    }
};

// Replaces rows and columns 1..n of z by its inverse, by Gauss-Jordan
// elimination with full pivoting, in place, with the pivot search and the
// elimination of `steps` (findPivot and eliminate as in WrittenSteps).
// Returns false, the matrix partly eliminated, when a pivot of magnitude
// zero is met.
template <typename Real, typename Steps>
bool invertInPlace(BasicImpedanceMatrix<Real>& z, int n, Steps& steps) {
    using W = Wide<Real>;
    Real* re0 = &z.re(1, 1);  // element (r - 1) + 72 (c - 1) of each table
    Real* im0 = &z.im(1, 1);

    // Work records of the elimination, entry i - 1 for index i.
    std::array<int16_t, kMaxPulses> pivotUsed{};
    std::array<int16_t, kMaxPulses> pivotRow{};
    std::array<int16_t, kMaxPulses> pivotColumn{};

    for (int i = 1; i <= n; ++i) {
        // Pivot search over the rows and columns not yet used.
        const Pivot<Real> p = steps.findPivot(re0, im0, n, pivotUsed.data());
        // Singular: every remaining candidate is zero.
        if (p.big == Real(0)) return false;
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
        const BasicComplex<Real> piv{z.re(icol, icol), z.im(icol, icol)};
        const Real q = pivotMagnitude(piv.re, piv.im);
        if (q == Real(0)) return false;
        z.re(icol, icol) = Real(1);
        z.im(icol, icol) = Real(0);
        for (int l = 1; l <= n; ++l) {
            const BasicComplex<Real> old{z.re(icol, l), z.im(icol, l)};
            z.re(icol, l) = S((W(old.re) * W(piv.re) + W(old.im) * W(piv.im)) / W(q));
            z.im(icol, l) = S((W(old.im) * W(piv.re) - W(old.re) * W(piv.im)) / W(q));
        }

        // Elimination of the pivot column from every other row, rows whose
        // entry there is zero included.
        steps.eliminate(re0, im0, n, icol - 1);
    }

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
    return true;
}

// The elimination and the pivot search of the default arithmetic come in
// two vector kernels, for the SSE2 that every x86-64 processor has and for
// AVX2 with fused multiply-add; both return exactly what the written
// formulas return in extended precision (see solution/inversion_kernels.cpp
// for the error bound that decides when they may not, and then take the
// written formula). invertMatrix uses the widest one the processor runs.
enum class VectorKernel { Sse2, Avx2 };

// True when the processor (and the system) runs the kernel.
bool kernelAvailable(VectorKernel kernel);

// The kernel invertMatrix uses: the widest available.
VectorKernel widestKernel();

// How often a kernel could not decide an entry from its double-precision
// evaluation and took the extended-precision path.
struct InversionCounts {
    long eliminatedEntries = 0;  // entries (both parts) updated by an elimination
    long extendedEntries = 0;    // of these, evaluated in extended precision
    long pivotSearches = 0;
    long extendedSearches = 0;  // searches that scanned in extended precision
};

// invertMatrix of the default arithmetic with a chosen kernel, adding to
// *counts when given.
bool invertMatrixWith(ModelState& model, VectorKernel kernel, InversionCounts* counts = nullptr);

// One elimination step of the inversion, as invertMatrix performs it: pivot
// row icol (already divided by the pivot) and pivot column icol; every row r
// other than icol has its entry in column icol set to zero and then every
// entry (r, l), l = 1..n, updated with the multiplier that entry held. Only
// rows and columns 1..n are touched. Returns the number of entries that took
// the extended-precision path.
long eliminatePivotColumn(ImpedanceMatrix& z, int n, int icol, VectorKernel kernel);

// The pivot search of one step, as invertMatrix performs it: over the rows
// j and columns k in 1..n with used[j - 1] != 1 and used[k - 1] != 1, rows
// outer, the candidate of largest stored magnitude S(re^2 + im^2), the one
// met last among equal magnitudes; a NaN magnitude wins, and so does the
// candidate met next, from which the scan goes on. row and col are 1-based
// (0 when there is no candidate).
struct PivotFound {
    int row = 0;
    int col = 0;
    float magnitude = 0.0f;
};
PivotFound searchPivot(const ImpedanceMatrix& z, int n, const std::array<int16_t, kMaxPulses>& used,
                       VectorKernel kernel);

}  // namespace zantrix
