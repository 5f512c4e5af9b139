#include "geometry/segmentation.h"

#include <cstdlib>

#include "core/arithmetic.h"
#include "core/pulse_numbering.h"

namespace zantrix {

template <typename Real>
void segmentWire(BasicModelState<Real>& model, int16_t wire, int16_t segmentCount,
                 const BasicPoint3<Real>& endOne, int16_t endOneConnection,
                 const BasicPoint3<Real>& endTwo, int16_t endTwoConnection) {
    using W = Wide<Real>;  // W widens in the arithmetic of Real
    const int w = wire;
    const int16_t c1 = endOneConnection;
    const int16_t c2 = endTwoConnection;

    // The tables grown to the wire and its pulses (a no-op within the
    // written capacities, which the tables start with).
    const int pulses = static_cast<int>(pulsesOnWire(segmentCount, c1 == 0, c2 == 0));
    model.growStructureTables(w > model.wireCount ? w : model.wireCount, model.pulseCount + pulses);

    // The wire as typed.
    model.wireEndOne(w) = endOne;
    model.wireEndTwo(w) = endTwo;
    model.wireSegments(w) = segmentCount;
    model.wireEndOneConnection(w) = c1;
    model.wireEndTwoConnection(w) = c2;

    // Wire vector, length, direction cosines and segment length.
    const Real dX = S(W(endTwo.x) - W(endOne.x));
    const Real dY = S(W(endTwo.y) - W(endOne.y));
    const Real dZ = S(W(endTwo.z) - W(endOne.z));
    const Real length = sqrtOf(S(W(dX) * W(dX) + W(dY) * W(dY) + W(dZ) * W(dZ)));
    model.wireDirX(w) = S(W(dX) / W(length));
    model.wireDirY(w) = S(W(dY) / W(length));
    model.wireDirZ(w) = S(W(dZ) / W(length));
    model.segmentLength(w) = S(W(length) / W(int{segmentCount}));

    // Pulses: one per segment point, plus one per connected end.
    const int firstPulse = model.pulseCount + 1;
    model.pulseCount = static_cast<int16_t>(model.pulseCount + pulses);
    const int lastPulse = model.pulseCount;
    for (int i = firstPulse; i <= lastPulse; ++i) {
        model.pulseWire(i, 1) = wire;
        model.pulseWire(i, 2) = wire;
    }
    model.pulseWire(firstPulse, 1) = c1;
    model.pulseWire(lastPulse, 2) = c2;

    // First point: end one, or the extension point beyond a connected end one.
    const int p0 = 2 * w + firstPulse - 2;
    model.pointX(p0) = endOne.x;
    model.pointY(p0) = endOne.y;
    model.pointZ(p0) = endOne.z;
    int q = p0;
    if (model.pulseWire(firstPulse, 1) != 0) {
        const int a = std::abs(c1);
        Real d = S(W(int{integerSign(c1)}) * W(model.segmentLength(a)));
        model.pointX(p0) = S(W(endOne.x) - W(model.wireDirX(a)) * W(d));
        model.pointY(p0) = S(W(endOne.y) - W(model.wireDirY(a)) * W(d));
        if (model.pulseWire(firstPulse, 1) == -model.pulseWire(firstPulse, 2))
            d = -d;  // ground mirror
        model.pointZ(p0) = S(W(endOne.z) - W(model.wireDirZ(a)) * W(d));
        q = p0 + 1;
    }

    // The wire's own points, end one to end two.
    const int pEnd = 2 * w + model.pulseCount;
    for (int i = p0 + 1; i <= pEnd; ++i) {
        const W k(i - q);
        const W s(int{segmentCount});
        model.pointX(i) = S((k * W(dX)) / s + W(endOne.x));
        model.pointY(i) = S((k * W(dY)) / s + W(endOne.y));
        model.pointZ(i) = S((k * W(dZ)) / s + W(endOne.z));
    }

    // Extension point beyond a connected end two, replacing the last point.
    if (model.pulseWire(lastPulse, 2) != 0) {
        const int a = std::abs(c2);
        Real d = S(W(int{integerSign(c2)}) * W(model.segmentLength(a)));
        model.pointX(pEnd) = S(W(model.pointX(pEnd - 1)) + W(model.wireDirX(a)) * W(d));
        model.pointY(pEnd) = S(W(model.pointY(pEnd - 1)) + W(model.wireDirY(a)) * W(d));
        if (model.pulseWire(lastPulse, 1) == a) d = -d;  // ground mirror
        model.pointZ(pEnd) = S(W(model.pointZ(pEnd - 1)) + W(model.wireDirZ(a)) * W(d));
    }
}

template <typename Real>
void completePulseTable(BasicModelState<Real>& model) {
    for (int i = 1; i <= model.pulseCount; ++i) {
        // Halves 0 and 3 become 3 and 3.
        if (model.pulseWire(i, 1) == 0) model.pulseWire(i, 1) = model.pulseWire(i, 2);
        if (model.pulseWire(i, 2) == 0) model.pulseWire(i, 2) = model.pulseWire(i, 1);
    }
}

template void segmentWire(BasicModelState<float>&, int16_t, int16_t, const BasicPoint3<float>&,
                          int16_t, const BasicPoint3<float>&, int16_t);
template void segmentWire(BasicModelState<double>&, int16_t, int16_t, const BasicPoint3<double>&,
                          int16_t, const BasicPoint3<double>&, int16_t);
template void completePulseTable(ModelState&);
template void completePulseTable(PreciseModelState&);

}  // namespace zantrix
