#pragma once
// The wire dialogue: the number of wires and, for every wire, its segments,
// end coordinates, end connections and radius, each accepted answer echoed
// into OUTPUT.

#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// Reads the whole geometry anew: sets wireCount and wireRadius, clears the
// geometry tables, resets pulseCount to 0 and calls segmentWire for every
// wire once its last answer is read. The segment count, end coordinates and
// connections are kept in dialogue.remembered, so a null answer repeats the
// last accepted value.
//
// Refused with a console message (never echoed) and asked again: fewer than 0
// or more than 26 wires; fewer than 1 segment, or more than the pulses left
// allow; a connection other than 0, +-k for an earlier wire k or -W; a
// junction whose ends do not meet, or a ground connection at an end off the
// ground (connectionFault); an end below the ground of a structure joined to
// it (belowGroundFault); end two equal to end one, or so close to it that the
// length vanishes in single precision (end two asked again); a radius of 0 or
// less, or one whose square vanishes or overflows in single precision. The
// ends and connections are kept in wireEndX/Y/Z and wireEndConnection as they
// are accepted. Once the last wire is typed, every geometryWarnings message
// is written as a warning. A wire that would
// carry fewer than 2 pulses, or more than are left (2 kept for each later
// wire, so the total stays within 72 pulses and 125 points), is found once
// end two's connection is typed: the wire is then typed again from its
// number of segments, under its "Wire Number" heading written anew.
void readGeometry(ModelState& model, Dialogue& dialogue);

}  // namespace zantrix
