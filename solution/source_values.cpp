#include "solution/source_values.h"

#include "core/numeric.h"

namespace zantrix {

SourceData sourceData(const ModelState& model, int s, float powerBefore) {
    SourceData d;
    d.pulse = model.sourcePulse(s);
    d.voltage = model.sourceVoltage(s);
    d.current = model.pulseCurrent(d.pulse);
    const Complex v = d.voltage;
    const Complex i = d.current;

    // Impedance V / I, defined only when some current flows.
    const float n = S(X(i.re) * X(i.re) + X(i.im) * X(i.im));
    d.currentFlows = n != 0.0f;
    if (d.currentFlows) {
        d.impedance.re = S((X(i.re) * X(v.re) + X(i.im) * X(v.im)) / X(n));
        d.impedance.im = S((X(i.re) * X(v.im) - X(i.im) * X(v.re)) / X(n));
    }

    // Running sum of the delivered power.
    d.powerSum = S((X(i.re) * X(v.re) + X(i.im) * X(v.im)) / X(2.0f) + X(powerBefore));
    return d;
}

void computeInputPower(ModelState& model) {
    float power = 0.0f;
    if (model.problemKind != 'S') {
        for (int s = 1; s <= model.sourceCount; ++s) power = sourceData(model, s, power).powerSum;
    }
    model.inputPower = power;
}

void replaceZeroRealParts(ModelState& model) {
    for (int k = 1; k <= model.pulseCount; ++k) {
        Complex& current = model.pulseCurrent(k);
        if (current.re == 0.0f) current.re = kZeroRealPartStandIn;
    }
}

}  // namespace zantrix
