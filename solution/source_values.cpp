/*
 * Derives source values from currents already in the model. sourceData keeps no state: its caller
 * passes in the power so far and carries the returned sum onward. Zero real parts must be replaced
 * only after the source values are taken, or a source without current would seem to carry one.
 */
#include "solution/source_values.h"

#include <complex>
#include <type_traits>

#include "solution/network_solver.h"

namespace zantrix {

template <typename Real>
BasicSourceData<Real> sourceData(const BasicModelState<Real>& model, int s, Real powerBefore) {
    using W = Wide<Real>;
    BasicSourceData<Real> d;
    d.pulse = model.sourcePulse(s);
    d.voltage = model.sourceVoltage(s);
    d.current = model.pulseCurrent(d.pulse);
    if constexpr (std::is_same_v<Real, double>) {
        // A source on a network's port feeds the gap and the port together.
        const std::complex<double> drawn = currentIntoNetworks(model, d.pulse);
        // Float models skip this, as currentIntoNetworks accepts only the precise state.
        d.current.re += drawn.real();
        d.current.im += drawn.imag();
    }
    const BasicComplex<Real> v = d.voltage;
    const BasicComplex<Real> i = d.current;

    // Impedance V / I, defined only when some current flows.
    const Real n = S(W(i.re) * W(i.re) + W(i.im) * W(i.im));
    // Guards the divisions below; in float, a current near 1E-23 also squares to 0.
    d.currentFlows = n != Real(0);
    if (d.currentFlows) {
        // V times the conjugate of I, over |I| squared: 1 volt and 0.01 - j0.01 amps give 50 + j50
        // ohms, and half the real numerator gives 0.005 watts.
        d.impedance.re = S((W(i.re) * W(v.re) + W(i.im) * W(v.im)) / W(n));
        d.impedance.im = S((W(i.re) * W(v.im) - W(i.im) * W(v.re)) / W(n));
    }

    // Running sum of the delivered power.
    d.powerSum = S((W(i.re) * W(v.re) + W(i.im) * W(v.im)) / W(ZK(2.0)) + W(powerBefore));
    return d;
}

template <typename Real>
void computeInputPower(BasicModelState<Real>& model) {
    Real power = Real(0);
    if (model.problemKind != 'S') {
        for (int s = 1; s <= model.sourceCount; ++s) power = sourceData(model, s, power).powerSum;
    }
    // Also 0 for an antenna without sources, as the loop never runs.
    model.inputPower = power;
}

template <typename Real>
void replaceZeroRealParts(BasicModelState<Real>& model) {
    for (int k = 1; k <= model.pulseCount; ++k) {
        // A reference, so the replacement reaches the model.
        BasicComplex<Real>& current = model.pulseCurrent(k);
        if (current.re == Real(0)) current.re = lit<Real>(kZeroRealPartStandIn);
    }
}

template SourceData sourceData(const ModelState&, int, float);
template BasicSourceData<double> sourceData(const PreciseModelState&, int, double);
template void computeInputPower(ModelState&);
template void computeInputPower(PreciseModelState&);
template void replaceZeroRealParts(ModelState&);
template void replaceZeroRealParts(PreciseModelState&);

}  // namespace zantrix
