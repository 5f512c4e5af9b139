#include "solution/linear_solver.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The library's complex type is std::complex<double>, the pairs of the matrix.
#define LAPACK_COMPLEX_CPP
#include <immintrin.h>
#include <lapacke.h>

#include "core/arithmetic.h"
#include "core/batch_sincos.h"
#include "solution/factorisation_library.h"
#include "solution/inversion_kernels.h"
#include "solution/network_solver.h"

namespace zantrix {

namespace {

// The threads worth giving the library for a matrix of order n out of the
// run's `threads`: one for every 250 unknowns. Its threads wait for work
// by spinning, and on a machine shared with other work more threads than
// the matrix can keep busy made the factorisation slower, not faster (300
// unknowns on 15 threads: 0.8 to 1.7 s against 0.01 s on one). At 2,002
// unknowns 8 threads took 0.27 s for the whole run, where 4 took 0.33 s.
int factorisationThreads(int threads, int n) {
    const int useful = n / 250 > 1 ? n / 250 : 1;
    return threads < useful ? (threads < 1 ? 1 : threads) : useful;
}

}  // namespace

template <typename Real>
void addLoads(BasicModelState<Real>& model) {
    using W = Wide<Real>;
    BasicImpedanceMatrix<Real>& z = model.impedanceMatrix;
    for (int l = 1; l <= model.loadCount; ++l) {
        const int p = model.loadPulse(l);
        const BasicComplex<Real> load = model.loadValue(l);
        z.re(p, p) = S(W(load.re) + W(z.re(p, p)));
        z.im(p, p) = S(W(load.im) + W(z.im(p, p)));
    }
}

bool invertMatrix(ModelState& model) { return invertMatrixWith(model, widestKernel()); }

namespace {

// Column j's entries from row `from` on less the multipliers l times the
// column's entry f in the pivot row: col[i] -= l[i] f, the product formed as
// re = lr fre - li fim, im = lr fim + li fre.
void updateColumn(double* col, const double* l, int from, int n, double fre, double fim) {
    for (int i = from; i < n; ++i) {
        col[2 * i] -= l[2 * i] * fre - l[2 * i + 1] * fim;
        col[2 * i + 1] -= l[2 * i] * fim + l[2 * i + 1] * fre;
    }
}

// The same, two entries to a vector: each lane's products, difference and sum
// are the scalar loop's operations on the same operands (the sum of the
// imaginary part in the other order, which changes no bit), so every entry
// has its bits.
__attribute__((target("avx2"))) void updateColumnAvx2(double* col, const double* l, int from, int n,
                                                      double fre, double fim) {
    const __m256d realFactor = _mm256_set1_pd(fre);
    const __m256d imagFactor = _mm256_set1_pd(fim);
    int i = from;
    for (; i + 1 < n; i += 2) {
        const __m256d lv = _mm256_loadu_pd(l + 2 * i);              // lr, li, lr', li'
        const __m256d swapped = _mm256_permute_pd(lv, 0x5);         // li, lr, li', lr'
        const __m256d byReal = _mm256_mul_pd(lv, realFactor);       // lr fre, li fre
        const __m256d byImag = _mm256_mul_pd(swapped, imagFactor);  // li fim, lr fim
        const __m256d product = _mm256_addsub_pd(byReal, byImag);   // re, li fre + lr fim
        _mm256_storeu_pd(col + 2 * i, _mm256_sub_pd(_mm256_loadu_pd(col + 2 * i), product));
    }
    updateColumn(col, l, i, n, fre, fim);
}

// LU with partial pivoting of the n x n pairs `a` (column order, leading
// dimension n) in place, as the library's unblocked factorisation does it:
// in column k the entry of largest |re| + |im| from the diagonal down is the
// pivot (the first of equals), its row exchanged with row k and recorded
// in pivots[k] (1-based); the column below it divided by it and the rest
// of the matrix updated. False at a pivot of zero.
bool factorInPlace(double* a, int n, int* pivots, bool vector) {
    const size_t ld = static_cast<size_t>(n);
    auto at = [&](int r, int c) { return a + 2 * (static_cast<size_t>(r) + ld * c); };
    for (int k = 0; k < n; ++k) {
        int p = k;
        double best = -1.0;
        for (int i = k; i < n; ++i) {
            const double* e = at(i, k);
            const double size = std::fabs(e[0]) + std::fabs(e[1]);
            if (size > best) {
                best = size;
                p = i;
            }
        }
        pivots[k] = p + 1;
        if (!(best > 0.0)) return false;
        if (p != k)
            for (int j = 0; j < n; ++j) {
                std::swap(at(k, j)[0], at(p, j)[0]);
                std::swap(at(k, j)[1], at(p, j)[1]);
            }
        const double* d = at(k, k);
        const double q = d[0] * d[0] + d[1] * d[1];
        double ire = 0.0, iim = 0.0;
        if (std::isnormal(q)) {
            ire = d[0] / q;
            iim = -d[1] / q;
        } else {
            // The squares of a pivot this small (or large) leave the range
            // of the reals: its reciprocal from the parts scaled by the
            // larger first, and a pivot whose reciprocal is beyond the range
            // as good as none.
            const double scale = std::max(std::fabs(d[0]), std::fabs(d[1]));
            const double pr = d[0] / scale, pi = d[1] / scale;
            const double qs = pr * pr + pi * pi;
            ire = (pr / qs) / scale;
            iim = (-pi / qs) / scale;
            if (!std::isfinite(ire) || !std::isfinite(iim)) return false;
        }
        for (int i = k + 1; i < n; ++i) {
            double* e = at(i, k);
            const double re = e[0] * ire - e[1] * iim;
            e[1] = e[0] * iim + e[1] * ire;
            e[0] = re;
        }
        const double* l = at(0, k);
        for (int j = k + 1; j < n; ++j) {
            double* col = at(0, j);
            const double fre = col[2 * k], fim = col[2 * k + 1];
            if (fre == 0.0 && fim == 0.0) continue;
            if (vector) {
                updateColumnAvx2(col, l, k + 1, n, fre, fim);
            } else {
                updateColumn(col, l, k + 1, n, fre, fim);
            }
        }
    }
    return true;
}

// The solution of A x = b from the factors of factorInPlace or of the
// library (the same layout and pivots), b in place.
void solveInPlace(const double* a, int n, const int* pivots, std::complex<double>* b) {
    const size_t ld = static_cast<size_t>(n);
    auto at = [&](int r, int c) { return a + 2 * (static_cast<size_t>(r) + ld * c); };
    for (int k = 0; k < n; ++k) std::swap(b[k], b[pivots[k] - 1]);
    for (int k = 0; k < n; ++k) {
        const double xre = b[k].real(), xim = b[k].imag();
        for (int i = k + 1; i < n; ++i) {
            const double* l = at(i, k);
            b[i] -= std::complex<double>(l[0] * xre - l[1] * xim, l[0] * xim + l[1] * xre);
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        const double* d = at(k, k);
        const double q = d[0] * d[0] + d[1] * d[1];
        double re, im;
        if (std::isnormal(q)) {
            re = (b[k].real() * d[0] + b[k].imag() * d[1]) / q;
            im = (b[k].imag() * d[0] - b[k].real() * d[1]) / q;
        } else {
            // A pivot whose square leaves the range of the reals (the
            // factorisation took its reciprocal so): divided by its parts
            // scaled by the larger first.
            const double scale = std::max(std::fabs(d[0]), std::fabs(d[1]));
            const double pr = d[0] / scale, pi = d[1] / scale;
            const double qs = pr * pr + pi * pi;
            re = ((b[k].real() * pr + b[k].imag() * pi) / qs) / scale;
            im = ((b[k].imag() * pr - b[k].real() * pi) / qs) / scale;
        }
        b[k] = std::complex<double>(re, im);
        for (int i = 0; i < k; ++i) {
            const double* u = at(i, k);
            b[i] -= std::complex<double>(u[0] * re - u[1] * im, u[0] * im + u[1] * re);
        }
    }
}

}  // namespace

bool factorPairs(double* a, int n, int* pivots) {
    return factorInPlace(a, n, pivots, batch_sincos::hasAvx2());
}

bool factorPairs(double* a, int n, int* pivots, bool vector) {
    return factorInPlace(a, n, pivots, vector && batch_sincos::hasAvx2());
}

void solveWithPairs(const double* a, int n, const int* pivots, std::complex<double>* b) {
    solveInPlace(a, n, pivots, b);
}

void solveWithFactors(const PreciseModelState& model, std::complex<double>* b) {
    const BasicImpedanceMatrix<double>& z = model.impedanceMatrix;
    if (model.pulseCount > 0) solveInPlace(z.pairs(), model.pulseCount, z.pivotRows(), b);
}

bool factorMatrix(PreciseModelState& model) {
    const int n = model.pulseCount;
    if (n < 1) return true;
    BasicImpedanceMatrix<double>& z = model.impedanceMatrix;
    if (n <= kLibraryFactorisationOrder)
        return factorInPlace(z.pairs(), n, z.pivotRows(), batch_sincos::hasAvx2());
    const int threads = factorisationThreads(model.threadCount, n);
    setFactorisationThreads(threads);
    static_assert(sizeof(lapack_int) == sizeof(int), "the pivots are kept as int");
    const int info = factorisationLibrary(threads).zgetrf(
        LAPACK_COL_MAJOR, n, n, reinterpret_cast<std::complex<double>*>(z.pairs()),
        z.leadingDimension(), z.pivotRows());
    return info == 0;
}

bool factorMatrixInPlace(PreciseModelState& model) {
    const int n = model.pulseCount;
    BasicImpedanceMatrix<double>& z = model.impedanceMatrix;
    return n < 1 || factorInPlace(z.pairs(), n, z.pivotRows(), batch_sincos::hasAvx2());
}

void setFactorisationThreads(int threads) {
    factorisationLibrary(threads).setThreads(threads < 1 ? 1 : threads);
}

namespace {

void currentsFromFactors(PreciseModelState& model) {
    if (!model.networks.empty()) {
        currentsWithNetworks(model);
        return;
    }
    const int n = model.pulseCount;
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = BasicComplex<double>{};
    if (n < 1) return;
    // The right-hand side: each source's voltage on its pulse, twice on a
    // ground pulse; sources on one pulse add up.
    std::vector<std::complex<double>> v(static_cast<size_t>(n));
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const double m = isGroundPulse(model, p) ? 2.0 : 1.0;
        v[static_cast<size_t>(p - 1)] +=
            std::complex<double>(m * model.sourceVoltage(s).re, m * model.sourceVoltage(s).im);
    }
    // One right-hand side, O(n^2): on this thread, from either factors.
    const BasicImpedanceMatrix<double>& z = model.impedanceMatrix;
    solveInPlace(z.pairs(), n, z.pivotRows(), v.data());
    // I = -j Y v / matrixScale.
    for (int k = 1; k <= n; ++k) {
        const std::complex<double> x = v[static_cast<size_t>(k - 1)];
        model.pulseCurrent(k) =
            BasicComplex<double>{x.imag() / model.matrixScale, -x.real() / model.matrixScale};
    }
}

}  // namespace

template <typename Real>
void computeCurrents(BasicModelState<Real>& model) {
    if constexpr (std::is_same_v<Real, double>) {
        currentsFromFactors(model);
        return;
    }
    using W = Wide<Real>;
    const BasicImpedanceMatrix<Real>& y = model.impedanceMatrix;
    const int n = model.pulseCount;
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = BasicComplex<Real>{};

    // Sources outer, pulses inner; each part accumulated and stored in turn.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const BasicComplex<Real> v = model.sourceVoltage(s);
        const int m = isGroundPulse(model, p) ? 2 : 1;  // a ground pulse drives twice its voltage
        for (int k = 1; k <= n; ++k) {
            BasicComplex<Real>& current = model.pulseCurrent(k);
            current.re = S((W(int{m}) * (W(v.im) * W(y.re(k, p)) + W(v.re) * W(y.im(k, p)))) /
                               W(model.matrixScale) +
                           W(current.re));
            current.im = S(((W(y.im(k, p)) * W(v.im) - W(y.re(k, p)) * W(v.re)) * W(int{m})) /
                               W(model.matrixScale) +
                           W(current.im));
        }
    }
}

template void addLoads(BasicModelState<float>&);
template void addLoads(BasicModelState<double>&);
template void computeCurrents(BasicModelState<float>&);
template void computeCurrents(BasicModelState<double>&);

}  // namespace zantrix
