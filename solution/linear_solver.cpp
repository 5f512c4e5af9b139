#include "solution/linear_solver.h"

#include <array>
#include <cstdint>
#include <utility>

#include "run/numeric.h"

namespace zantrix {

void addLoads(ModelState& model) {
    ImpedanceMatrix& z = model.impedanceMatrix;
    for (int l = 1; l <= model.loadCount; ++l) {
        const int p = model.loadPulse(l);
        const Complex load = model.loadValue(l);
        z.re(p, p) = S(X(load.re) + X(z.re(p, p)));
        z.im(p, p) = S(X(load.im) + X(z.im(p, p)));
    }
}

bool invertMatrix(ModelState& model) {
    ImpedanceMatrix& z = model.impedanceMatrix;
    const int n = model.pulseCount;

    // Work records of the elimination, entry i for index i (entry 0 unused).
    std::array<int16_t, kMaxPulses + 1> pivotUsed{};
    std::array<int16_t, kMaxPulses + 1> pivotRow{};
    std::array<int16_t, kMaxPulses + 1> pivotColumn{};
    for (int k = 1; k <= n; ++k) pivotUsed[k] = 0;

    for (int i = 1; i <= n; ++i) {
        // Pivot search over the rows and columns not yet used, columns
        // inner; among equal magnitudes the candidate met last wins.
        float big = 0.0f;
        int irow = 0;
        int icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (pivotUsed[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (pivotUsed[k] == 1) continue;
                const float mag = S(X(z.re(j, k)) * X(z.re(j, k)) + X(z.im(j, k)) * X(z.im(j, k)));
                if (!(big > mag)) {
                    irow = j;
                    icol = k;
                    big = mag;
                }
            }
        }
        // Singular: every remaining candidate is zero.
        if (big == 0.0f) return false;
        ++pivotUsed[icol];

        // Bring the pivot onto the diagonal.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) {
                std::swap(z.re(irow, l), z.re(icol, l));
                std::swap(z.im(irow, l), z.im(icol, l));
            }
        }
        pivotRow[i] = static_cast<int16_t>(irow);
        pivotColumn[i] = static_cast<int16_t>(icol);

        // Pivot row divided by the pivot; its diagonal receives 1 / pivot.
        const Complex piv{z.re(icol, icol), z.im(icol, icol)};
        const float q = S(X(piv.re) * X(piv.re) + X(piv.im) * X(piv.im));
        if (q == 0.0f) return false;
        z.re(icol, icol) = 1.0f;
        z.im(icol, icol) = 0.0f;
        for (int l = 1; l <= n; ++l) {
            const Complex old{z.re(icol, l), z.im(icol, l)};
            z.re(icol, l) = S((X(old.re) * X(piv.re) + X(old.im) * X(piv.im)) / X(q));
            z.im(icol, l) = S((X(old.im) * X(piv.re) - X(old.re) * X(piv.im)) / X(q));
        }

        // Elimination of the pivot column from every other row, rows whose
        // entry there is zero included.
        for (int r = 1; r <= n; ++r) {
            if (r == icol) continue;
            const Complex d{z.re(r, icol), z.im(r, icol)};
            z.re(r, icol) = 0.0f;
            z.im(r, icol) = 0.0f;
            for (int l = 1; l <= n; ++l) {
                z.re(r, l) = S((X(z.im(icol, l)) * X(d.im) + X(z.re(r, l))) -
                               X(z.re(icol, l)) * X(d.re));
                z.im(r, l) = S((X(z.im(r, l)) - X(z.im(icol, l)) * X(d.re)) -
                               X(z.re(icol, l)) * X(d.im));
            }
        }
    }

    // Unscramble: undo the row exchanges as column exchanges, last first.
    for (int l = n; l >= 1; --l) {
        const int a = pivotRow[l];
        const int b = pivotColumn[l];
        if (a == b) continue;
        for (int k = 1; k <= n; ++k) {
            std::swap(z.re(k, a), z.re(k, b));
            std::swap(z.im(k, a), z.im(k, b));
        }
    }
    return true;
}

void computeCurrents(ModelState& model) {
    const ImpedanceMatrix& y = model.impedanceMatrix;
    const int n = model.pulseCount;
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = Complex{};

    // Sources outer, pulses inner; each part accumulated and stored in turn.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const Complex v = model.sourceVoltage(s);
        const int m = isGroundPulse(model, p) ? 2 : 1;  // a ground pulse drives twice its voltage
        for (int k = 1; k <= n; ++k) {
            Complex& current = model.pulseCurrent(k);
            current.re = S((X(int{m}) * (X(v.im) * X(y.re(k, p)) + X(v.re) * X(y.im(k, p)))) /
                               X(model.matrixScale) +
                           X(current.re));
            current.im = S(((X(y.im(k, p)) * X(v.im) - X(y.re(k, p)) * X(v.re)) * X(int{m})) /
                               X(model.matrixScale) +
                           X(current.im));
        }
    }
}

}  // namespace zantrix
