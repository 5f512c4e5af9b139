#pragma once
// Where the pulses of a solution lie, in the report of the precise
// arithmetic: the wire (numbered as the geometry table numbers wires) and
// the segment point of that wire each pulse is centred on, point 0 being
// the wire's end one. A feed or a load addressed by its pulse number moves
// to another wire when an earlier wire's segments change; these lines say
// where each one landed. The default arithmetic's report has none of them.
//
// The lines follow the Source Data blocks and the current table, after
// their last records; each opens with one blank, so that a reader of those
// sections takes it for the end of the section, not for one of its rows.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// The wire and segment point of pulse `pulse`.
struct PulsePlace {
    int wire = 0;   // 1-based, as typed
    int point = 0;  // 0 at end one
};
PulsePlace pulsePlace(const PreciseModelState& model, int pulse);

// After the Source Data blocks of an antenna: one line for each source.
void reportSourcePlaces(const PreciseModelState& model, Report& report);

// After the current table: one line for each wire, its pulses and the
// points they lie on (a wire's pulses lie on consecutive points).
void reportPulsePlaces(const PreciseModelState& model, Report& report);

}  // namespace zantrix
