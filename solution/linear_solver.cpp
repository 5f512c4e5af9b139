/*
 * Turns the assembled matrix into pulse currents through the model's shared impedanceMatrix:
 * addLoads changes its diagonal, invertMatrix overwrites it with the inverse, and computeCurrents
 * reads that inverse into pulseCurrent. The order is binding, because a load added after the
 * inversion would land on the inverse.
 */
#include "solution/linear_solver.h"

#include <type_traits>

#include "core/arithmetic.h"
#include "solution/inversion_kernels.h"

namespace zantrix {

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

template <typename Real>
bool invertMatrix(BasicModelState<Real>& model) {
    // The choice has to be made at compile time: invertMatrixWith accepts only the float model, so
    // this branch would not compile for double. Both ways return false on a singular matrix.
    if constexpr (std::is_same_v<Real, float>) {
        return invertMatrixWith(model, widestKernel());
    } else {
        WrittenSteps<Real> steps;
        return invertInPlace(model.impedanceMatrix, model.pulseCount, steps);
    }
}

template <typename Real>
void computeCurrents(BasicModelState<Real>& model) {
    using W = Wide<Real>;
    const BasicImpedanceMatrix<Real>& y = model.impedanceMatrix;
    const int n = model.pulseCount;
    // The loop below adds to what is stored, so without this reset a second call would pile the
    // new excitation onto the old currents.
    for (int k = 1; k <= n; ++k) model.pulseCurrent(k) = BasicComplex<Real>{};

    // Sources outer, pulses inner; each part accumulated and stored in turn.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const BasicComplex<Real> v = model.sourceVoltage(s);
        const int m = isGroundPulse(model, p) ? 2 : 1;  // a ground pulse drives twice its voltage
        // Only column p of the inverse is needed for a source on pulse p. The two parts are those
        // of -j Y V written out: with Y = 3 + 4j, V = 1, m = 1 and matrixScale = 1 they give 4 and
        // -3.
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
template bool invertMatrix(BasicModelState<float>&);
template bool invertMatrix(BasicModelState<double>&);
template void computeCurrents(BasicModelState<float>&);
template void computeCurrents(BasicModelState<double>&);

}  // namespace zantrix
