#pragma once
// The library factorisation's entry points: LAPACKE's zgetrf on OpenBLAS,
// with OpenBLAS's thread count.
//
// The program zantrix is linked with the libraries themselves where the
// build finds them as static archives (app/linked_factorisation.cpp defines
// factorisationLibrary there, and this room's definition is then not linked
// in); every other program loads the shared libraries the first time a
// precise run factors a matrix beyond the order the factorisation on the
// calling thread takes (solution/factorisation_library.cpp).

#include <complex>

namespace zantrix {

struct FactorisationLibrary {
    // LAPACKE_zgetrf(layout, m, n, a, lda, pivots): its complex type is the
    // matrix's pairs, its integers ints.
    int (*zgetrf)(int layout, int m, int n, std::complex<double>* a, int lda,
                  int* pivots) = nullptr;
    void (*setThreads)(int threads) = nullptr;
};

// The entry points, ready: loaded on the first call with OpenBLAS's thread
// pool made for `threads` threads. Ends the process with status 70 and a
// line on standard error when the libraries cannot be had.
const FactorisationLibrary& factorisationLibrary(int threads);

}  // namespace zantrix
