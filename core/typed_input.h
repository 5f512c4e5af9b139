#pragma once
// The input of an analysis pass in the form the dialogue takes it: a wire as
// its answers were accepted, a voltage source and a load as their lines were
// accepted. A caller that needs the input rather than the model built from
// it (the analysis interface reading an answer file) hands the dialogue a
// TypedInput to fill.

#include <cstdint>
#include <vector>

#include "core/pulse_numbering.h"

namespace zantrix {

struct WireSpec {
    int16_t segments = 0;
    float endOne[3] = {0.0f, 0.0f, 0.0f};  // metres
    int16_t endOneConnection = 0;          // 0 free, +-k an earlier wire k, -W the ground
    float endTwo[3] = {0.0f, 0.0f, 0.0f};
    int16_t endTwoConnection = 0;
    float radius = 0.0f;  // metres
};

struct SourceSpec {
    int16_t pulse = 0;
    float magnitude = 0.0f;  // volts
    float phaseDegrees = 0.0f;
};

// The resistance and reactance as typed, in ohms, before the scaling of a
// load on a ground pulse.
struct LoadSpec {
    int16_t pulse = 0;
    float resistance = 0.0f;
    float reactance = 0.0f;
};

// The pulses a wire carries (core/pulse_numbering.h): a connection number
// of 0 is a free end.
inline long pulsesOfWire(const WireSpec& w) {
    return pulsesOnWire(w.segments, w.endOneConnection == 0, w.endTwoConnection == 0);
}

// The pulses of a structure: the sum over its wires.
inline long pulsesOfStructure(const std::vector<WireSpec>& wires) {
    long n = 0;
    for (const WireSpec& w : wires) n += pulsesOfWire(w);
    return n;
}

// What the dialogue steps accepted, in order. The geometry dialogue clears
// the wires when it starts, the antenna dialogue the sources and the load
// dialogue the loads, so each list holds the answers of the latest reading.
struct TypedInput {
    std::vector<WireSpec> wires;
    std::vector<SourceSpec> sources;
    std::vector<LoadSpec> loads;
};

}  // namespace zantrix
