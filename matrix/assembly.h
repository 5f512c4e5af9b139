#pragma once
// Assembly of the impedance matrix of the pulse expansion, in the scale of
// the stored matrix (ohms divided by j matrixScale). Runs whenever
// matrixSolved is 0, before the solver loads and inverts the matrix.

#include <array>

#include "core/model_state.h"

namespace zantrix {

// Sum of the signed segment vectors under the two halves of a pulse (twice
// the vector across it); for a ground pulse the horizontal part cancels.
template <typename Real>
struct BasicTestingVector {
    Real x = Real(0);
    Real y = Real(0);
    Real z = Real(0);
};
using TestingVector = BasicTestingVector<float>;

// Reads pulseWire(pulse, 1..2) and the segment length and direction of the
// two halves' wires.
template <typename Real>
BasicTestingVector<Real> testingVector(const BasicModelState<Real>& model, int pulse);

// A record of the potential integrals evaluated for each entry and pass,
// for checking which entries are computed and which are copied.
struct IntegralTally {
    std::array<int, 2 * kMaxPulses * kMaxPulses> counts{};
    int& at(int pass, int row, int column) {
        return counts[static_cast<size_t>(((pass - 1) * kMaxPulses + (row - 1)) * kMaxPulses +
                                          (column - 1))];
    }
};

// Reads pulseCount, pulseWire, the point table, the wire data, waveNumber,
// halfWaveNumberSquared, environment and gaussTable. Clears rows and columns
// 1..pulseCount of impedanceMatrix and fills them: one pass in free space, a
// second pass over the ground image when environment is 2 or 3 (3: a real
// ground, model.ground, whose image is weighted by the Fresnel reflection
// coefficients at the specular angle of each entry, in the
// reflection-coefficient approximation stated in assembly.cpp; the precise
// arithmetic only). Entries that the
// translation symmetry of a uniformly divided straight wire makes equal are
// copied from the first pass (they carry the copied bits); image parts are
// computed for every entry.
//
// The same steps in either arithmetic (the precise one integrates the static
// part of its 8-point intervals exactly: matrix/potential_integral.h); in
// both the integrals already evaluated during the assembly are looked up by
// their operands (matrix/integral_memo.h), which returns the same bits.
template <typename Real>
void assembleMatrix(BasicModelState<Real>& model);

// In the precise arithmetic assembleMatrix is assembleMatrixOnThreads on
// model.threadCount threads.

// The same, in the written order on one thread, counting into `tally` (when
// not null) every potential integral each entry takes, by pass, row and
// column (a charge-cell integral reused from the row above counts as taken).
template <typename Real>
void assembleMatrix(BasicModelState<Real>& model, IntegralTally* tally);

// The same matrix, every entry to the bit, on `threads` threads: first the
// entries of the first pass that the written order evaluates (the copy
// rules decide which, from the structure alone), column by column on the
// threads; then the copies in the written order; then the image pass of
// every entry, column by column on the threads. Each thread evaluates with
// its own memo and charge-cell integrals, which return the bits an
// evaluation returns, so the entries do not depend on the thread count. In
// the precise arithmetic a column's integrals are gathered before they are
// evaluated, those of the 2-point rule together, two intervals a vector.
//
// The threads are the process's team (core/thread_team.h), fillThreadCount
// of them. In the precise arithmetic over ground, for a structure of at most
// imageAlongsidePulses pulses, the image pass of every column is evaluated
// together with the first pass into a matrix of its own, which is added to
// the first pass's once the copies are made (the same bits; the threads are
// then not held between the passes); a larger structure, whose second matrix
// would cost more memory than that is worth, takes the passes one after the
// other.
constexpr int kImageAlongsidePulses = 1024;
template <typename Real>
void assembleMatrixOnThreads(BasicModelState<Real>& model, int threads,
                             int imageAlongsidePulses = kImageAlongsidePulses);

// How many threads assembleMatrixOnThreads takes for a structure of
// `pulses` pulses given `threads` (at least 1, at most `threads`): more
// where the team has more threads started already.
int fillThreadCount(int pulses, int threads);

// How many threads are worth starting for a structure of `pulses` pulses
// given `threads`, when its matrix is to be filled `fills` times (a sweep's
// frequencies): those a single fill pays for, or more where the fills to
// come use them again.
int fillThreadsToStart(int pulses, int threads, long fills = 1);

}  // namespace zantrix
