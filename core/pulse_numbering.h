#pragma once
// How the pulses of a structure are numbered. A wire of S segments has the
// segment points 0 (end one) to S (end two); a pulse lies on every point but
// a free end, so the wire carries S + 1 pulses less one for each free end. A
// connected end's pulse lies on that end. The wires' pulses are numbered on
// from one wire to the next, in the order of the wires.

namespace zantrix {

// The pulses a wire of `segments` segments carries.
constexpr long pulsesOnWire(long segments, bool endOneFree, bool endTwoFree) {
    return segments + 1 - (endOneFree ? 1 : 0) - (endTwoFree ? 1 : 0);
}

// The segment points of its first and its last pulse.
constexpr int firstPulsePoint(bool endOneFree) { return endOneFree ? 1 : 0; }
constexpr int lastPulsePoint(int segments, bool endTwoFree) {
    return endTwoFree ? segments - 1 : segments;
}

}  // namespace zantrix
