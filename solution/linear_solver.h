#pragma once
// The solution of the loaded system: loads onto the diagonal, the in-place
// inverse of the stored matrix, and the pulse currents from the inverse and
// the sources.
//
// The stored matrix is the impedance matrix in ohms divided by j matrixScale.
// The run driver calls, right after the assembly: matrixSolved := 1,
// addLoads, invertMatrix, computeCurrents; on a pass that keeps the inverse
// ("Change Excitation") computeCurrents alone. None of these writes text.

#include <array>
#include <cstdint>

#include "core/model_state.h"

namespace zantrix {

// Reads loadCount, loadPulse, loadValue; writes the diagonal entries
// (loadPulse(l), loadPulse(l)) of impedanceMatrix: loadValue(l) is added to
// its entry for l = 1..loadCount in input order, real part then imaginary
// part, each sum stored at once. Loads on one pulse add up; with no loads
// the matrix is unchanged.
void addLoads(ModelState& model);

// Replaces rows and columns 1..pulseCount of impedanceMatrix by its inverse,
// by Gauss-Jordan elimination with full pivoting, in place. Returns true when
// the inverse is complete. Returns false as soon as a pivot of magnitude zero
// is met (every remaining candidate is zero): the matrix is singular, nothing
// has been divided by zero, and the matrix holds partly eliminated values of
// no use to anyone; the caller must not treat it as an inverse.
bool invertMatrix(ModelState& model);

// The elimination and the pivot search are written twice, for the SSE2 that
// every x86-64 processor has and for AVX2 with fused multiply-add; both
// return exactly what the extended-precision formulas return (see the
// implementation for the error bound that decides when they may not, and
// then take the extended path). invertMatrix uses the widest one the
// processor runs. The choice is open here for the tests and measurements.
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
    long extendedSearches = 0;   // searches that scanned in extended precision
};

// invertMatrix with a chosen kernel, adding to *counts when given.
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

// Reads the inverse in impedanceMatrix, sourceCount, sourcePulse,
// sourceVoltage, pulseWire and matrixScale; writes pulseCurrent(1..pulseCount)
// in amperes: the sum over the sources, in order, of -j m Y(n,p) V /
// matrixScale, with m = 2 for a source on a ground pulse and 1 otherwise.
// The matrix is not changed, so it may be called again for a new excitation.
void computeCurrents(ModelState& model);

}  // namespace zantrix
