#include "core/batch_sincos.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/machine.h"

// The AVX2 lanes pass 256-bit vectors between inline functions that are
// always inlined into an AVX2 function; the note that such a vector changes
// the calling convention of a function compiled without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrix {

namespace {

using namespace batch_sincos;

void libraryOne(double x, double& s, double& c) { ::sincos(x, &s, &c); }

// Four arguments from memory; returns the lanes outside the fast range.
__attribute__((target("avx2"))) unsigned sinCosFour(const double* xp, double* sp, double* cp) {
    const V x = _mm256_loadu_pd(xp);
    V s, c;
    sinCosLanes(x, s, c);
    _mm256_storeu_pd(sp, s);
    _mm256_storeu_pd(cp, c);
    return lanesOutsideFastRange(x);
}

}  // namespace

namespace batch_sincos {

bool hasAvx2() { return processorHasAvx2(); }

void sinCosBatchScalar(const double* x, double* s, double* c, int count) {
    for (int i = 0; i < count; ++i) {
        if (inFastRange(x[i])) {
            sinCosOne(x[i], s[i], c[i]);
        } else {
            libraryOne(x[i], s[i], c[i]);
        }
    }
}

void sinCosBatchAvx2(const double* x, double* s, double* c, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        unsigned slow = sinCosFour(x + i, s + i, c + i);
        for (int lane = 0; slow != 0; ++lane, slow >>= 1) {
            if (slow & 1u) libraryOne(x[i + lane], s[i + lane], c[i + lane]);
        }
    }
    if (i < count) {
        // The last lanes, padded with arguments in range.
        double xs[4] = {1.0, 1.0, 1.0, 1.0}, ss[4], cs[4];
        for (int k = i; k < count; ++k) xs[k - i] = x[k];
        unsigned slow = sinCosFour(xs, ss, cs);
        for (int k = i; k < count; ++k, slow >>= 1) {
            if (slow & 1u) {
                libraryOne(x[k], s[k], c[k]);
            } else {
                s[k] = ss[k - i];
                c[k] = cs[k - i];
            }
        }
    }
}

}  // namespace batch_sincos

void sinCosBatch(const double* x, double* s, double* c, int count) {
    if (batch_sincos::hasAvx2()) {
        batch_sincos::sinCosBatchAvx2(x, s, c, count);
    } else {
        batch_sincos::sinCosBatchScalar(x, s, c, count);
    }
}

}  // namespace zantrix
