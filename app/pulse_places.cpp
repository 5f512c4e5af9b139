/*
 * Translates pulse numbers into a wire and a point on it, and writes these places to the report.
 * Both directions of the search rely on the pulses of one wire having consecutive numbers:
 * pulsePlace walks back to the wire's first pulse, while reportPulsePlaces scans forward for the
 * last. The offset of the first pulse then comes from whether the wire's end one is joined.
 */
#include "app/pulse_places.h"

#include "core/records.h"

namespace zantrix {

namespace {

// The segment point of the first pulse of wire w: its end one when that end
// is joined (to an earlier wire or the ground), the next point when free.
int firstPointOf(const PreciseModelState& model, int wire) {
    return model.wireEndOneConnection(wire) == 0 ? 1 : 0;
}

}  // namespace

PulsePlace pulsePlace(const PreciseModelState& model, int pulse) {
    const int wire = pulseCentreWire(model, pulse);
    // If a wire's pulses start at 9, pulse 11 steps back to 9 and lies on point 11 - 9 + 1 = 3
    // with a free end one, or point 2 with a joined one.
    int first = pulse;
    while (first > 1 && pulseCentreWire(model, first - 1) == wire) --first;
    return PulsePlace{wire, pulse - first + firstPointOf(model, wire)};
}

void reportSourcePlaces(const PreciseModelState& model, Report& report) {
    if (model.problemKind == 'S' || model.sourceCount < 1) return;
    report.record("");
    report.record(" Sources by wire and segment point (point 0 is the wire's end one):");
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int pulse = model.sourcePulse(s);
        const PulsePlace at = pulsePlace(model, pulse);
        report.record(Fmt("   pulse ")
                          .i(pulse, 4)
                          .t(" lies on wire ")
                          .i(at.wire, 4)
                          .t(", point ")
                          .i(at.point, 4));
    }
}

void reportPulsePlaces(const PreciseModelState& model, Report& report) {
    if (model.currentPrintoutAnswer == 'N' || model.pulseCount < 1) return;
    report.record(" Pulses by wire and segment point (point 0 is the wire's end one):");
    int first = 1;
    for (int k = 1; k <= model.pulseCount; ++k) {
        const int wire = pulseCentreWire(model, k);
        // Testing k against pulseCount first keeps the lookup of k + 1 inside the table and makes
        // the final wire's run end there.
        if (k < model.pulseCount && pulseCentreWire(model, k + 1) == wire) continue;
        const int point = firstPointOf(model, wire);
        report.record(Fmt("   wire ")
                          .i(wire, 4)
                          .t(": pulses ")
                          .i(first, 4)
                          .t(" to ")
                          .i(k, 4)
                          .t(" on points ")
                          .i(point, 4)
                          .t(" to ")
                          .i(point + k - first, 4));
        // The next run starts right after this one; a wire that has no pulses gets no line.
        first = k + 1;
    }
}

}  // namespace zantrix
