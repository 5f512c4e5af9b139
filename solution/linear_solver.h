#pragma once
// The solution of the loaded system: loads onto the diagonal, the in-place
// inverse of the stored matrix (the default arithmetic) or its LU factors
// (the precise one), and the pulse currents from them and the sources.
//
// The stored matrix is the impedance matrix in ohms divided by j matrixScale.
// The run driver calls, right after the assembly: matrixSolved := 1,
// addLoads, prepareSolution, computeCurrents; on a pass that keeps the
// inverse or the factors ("Change Excitation") computeCurrents alone. None
// of these writes text.

#include <complex>

#include "core/model_state.h"

namespace zantrix {

// Reads loadCount, loadPulse, loadValue; writes the diagonal entries
// (loadPulse(l), loadPulse(l)) of impedanceMatrix: loadValue(l) is added to
// its entry for l = 1..loadCount in input order, real part then imaginary
// part, each sum stored at once. Loads on one pulse add up; with no loads
// the matrix is unchanged.
template <typename Real>
void addLoads(BasicModelState<Real>& model);

// Replaces rows and columns 1..pulseCount of impedanceMatrix by its inverse,
// by Gauss-Jordan elimination with full pivoting, in place. Returns true when
// the inverse is complete. Returns false as soon as a pivot of magnitude zero
// is met (every remaining candidate is zero): the matrix is singular, nothing
// has been divided by zero, and the matrix holds partly eliminated values of
// no use to anyone; the caller must not treat it as an inverse. The default
// arithmetic evaluates the steps with vector kernels that return exactly
// the written formulas' values (solution/inversion_kernels.h).
bool invertMatrix(ModelState& model);

// Replaces rows and columns 1..pulseCount of the precise model's matrix by
// its LU factors with partial pivoting, in place, the row exchanges kept
// with them: the library's zgetrf (on up to model.threadCount threads)
// beyond kLibraryFactorisationOrder pulses, and up to it the same
// factorisation on this thread without loading the library, whose start-up
// (about 6 ms) costs more than such a matrix takes (the health check's
// shadow of every default run among them). Returns false when a pivot is
// exactly zero: the matrix is singular and holds no usable factors.
constexpr int kLibraryFactorisationOrder = 150;
bool factorMatrix(PreciseModelState& model);

// The same factorisation on this thread whatever the order (for the tests
// that hold the two to each other).
bool factorMatrixInPlace(PreciseModelState& model);

// LU factors with partial pivoting of the n x n complex pairs `a` (column
// order, leading dimension n) in place, on this thread, as factorMatrix
// makes them below the library's order; false at a pivot of zero. And the
// solution of a x = b from such factors (or the library's), b in place.
bool factorPairs(double* a, int n, int* pivots);
// The same with the column updates two entries to an AVX2 vector (where the
// processor has it) or one at a time: the same bits (for the tests).
bool factorPairs(double* a, int n, int* pivots, bool vector);
void solveWithPairs(const double* a, int n, const int* pivots, std::complex<double>* b);

// The solution of the stored system from the precise model's factors:
// b (pulseCount values, in volts) replaced by x, the pulse currents in the
// scale of the stored matrix (x = j matrixScale I).
void solveWithFactors(const PreciseModelState& model, std::complex<double>* b);

// The networks of the precise model joined to its factored loaded matrix
// (solution/network_solver.h): the response of the pulse currents to each
// port's voltage kept with the factors. False when the joined system is
// singular. True at once, and nothing kept, when there are no networks.
bool factorNetworks(PreciseModelState& model);

// The loaded matrix made ready for computeCurrents: the written inverse in
// the default arithmetic, the LU factors in the precise one, with the
// networks (their relations set at the frequency) joined to them.
inline bool prepareSolution(ModelState& model) { return invertMatrix(model); }
inline bool prepareSolution(PreciseModelState& model) {
    return factorMatrix(model) && factorNetworks(model);
}

// The number of threads the library factorisation and solution use from now
// on (at least 1).
void setFactorisationThreads(int threads);

// Reads the inverse in impedanceMatrix, sourceCount, sourcePulse,
// sourceVoltage, pulseWire and matrixScale; writes pulseCurrent(1..pulseCount)
// in amperes: the sum over the sources, in order, of -j m Y(n,p) V /
// matrixScale, with m = 2 for a source on a ground pulse and 1 otherwise.
// In the precise arithmetic Y v is solved from the LU factors instead (on
// this thread), v the
// sum of the sources' m V on their pulses, and the currents are -j Y v /
// matrixScale; with networks the solution joins them (solution/
// network_solver.h). The matrix is not changed, so it may be called again
// for a new excitation.
template <typename Real>
void computeCurrents(BasicModelState<Real>& model);

}  // namespace zantrix
