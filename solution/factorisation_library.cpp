#include "solution/factorisation_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The build names the libraries it found; a build that does not (the fuzz
// targets compile the sources on their own) loads them by their run-time
// names.
#ifndef ZANTRIX_OPENBLAS_LIBRARY
#define ZANTRIX_OPENBLAS_LIBRARY "libopenblas.so.0"
#endif
#ifndef ZANTRIX_LAPACKE_LIBRARY
#define ZANTRIX_LAPACKE_LIBRARY "liblapacke.so.3"
#endif

namespace zantrix {

namespace {

// The library as the build found it, or else by the name its run-time
// package installs.
void* openLibrary(const char* path, const char* soname) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    return handle != nullptr ? handle : dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

// Loaded when a precise run first needs it: the default arithmetic never
// loads it, so that its runs neither pay for the library's start-up (its
// thread pool) nor depend on it. The pool is made for `threads` threads: a
// pool larger than the run uses would spin on the processors other work
// needs.
const FactorisationLibrary& factorisationLibrary(int threads) {
    static const FactorisationLibrary loaded = [threads] {
        FactorisationLibrary f;
        const std::string count = std::to_string(threads < 1 ? 1 : threads);
        setenv("OPENBLAS_NUM_THREADS", count.c_str(), 1);
        void* blas = openLibrary(ZANTRIX_OPENBLAS_LIBRARY, "libopenblas.so.0");
        void* lapacke = openLibrary(ZANTRIX_LAPACKE_LIBRARY, "liblapacke.so.3");
        if (blas == nullptr || lapacke == nullptr) {
            const char* why = dlerror();
            std::fprintf(stderr, "zantrix: the precise arithmetic needs LAPACKE and OpenBLAS: %s\n",
                         why ? why : "not found");
            std::exit(70);
        }
        f.zgetrf = reinterpret_cast<decltype(f.zgetrf)>(dlsym(lapacke, "LAPACKE_zgetrf"));
        f.setThreads =
            reinterpret_cast<decltype(f.setThreads)>(dlsym(blas, "openblas_set_num_threads"));
        if (f.zgetrf == nullptr || f.setThreads == nullptr) {
            std::fprintf(stderr, "zantrix: LAPACKE or OpenBLAS lacks a function it should have\n");
            std::exit(70);
        }
        return f;
    }();
    return loaded;
}

}  // namespace zantrix
