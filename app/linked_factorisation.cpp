// The library factorisation of the program zantrix where it is linked with
// the static archives of LAPACKE and OpenBLAS: the entry points are the
// linked functions themselves, and the shared libraries are never loaded.
// This file is linked into that program alone, ahead of the library, so its
// factorisationLibrary stands in for the loader of
// solution/factorisation_library.cpp.
//
// Linked in, OpenBLAS starts its thread pool when the process starts,
// before main, as large as OPENBLAS_NUM_THREADS says or else as the
// processors: the pool is made for one thread then (the constructor below
// runs before the library's), and a factorisation asks for the threads it
// is worth (setFactorisationThreads), as it does of a loaded library.

#include <lapacke.h>

#include <complex>
#include <cstdlib>

#include "solution/factorisation_library.h"

extern "C" void openblas_set_num_threads(int threads);

namespace {

__attribute__((constructor(101))) void blasPoolOfOneThread() {
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
}

}  // namespace

namespace zantrix {

namespace {

static_assert(sizeof(lapack_int) == sizeof(int), "the pivots are kept as int");
static_assert(sizeof(lapack_complex_double) == sizeof(std::complex<double>),
              "the pairs are the library's complex numbers");

int linkedZgetrf(int layout, int m, int n, std::complex<double>* a, int lda, int* pivots) {
    return LAPACKE_zgetrf(layout, m, n, reinterpret_cast<lapack_complex_double*>(a), lda, pivots);
}

}  // namespace

const FactorisationLibrary& factorisationLibrary(int) {
    static const FactorisationLibrary linked{&linkedZgetrf, &openblas_set_num_threads};
    return linked;
}

}  // namespace zantrix
