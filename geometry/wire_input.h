#pragma once
// The wire dialogue: the number of wires and, for every wire, its segments,
// end coordinates, end connections and radius, each accepted answer echoed
// into OUTPUT.

#include <string>
#include <vector>

#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/typed_input.h"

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

// The rules of the wire dialogue, for whatever else builds a structure from
// wires (the same rules, the same words):

// The most pulses the structure may hold: the written 72, or as many as the
// memory takes a matrix of (and the 16-bit pulse numbers reach).
int pulseLimit(const ModelState& model);

// That limit in words for a refusal: with the memory a matrix of `pulses`
// pulses needs and the memory there is when the capacity is memory's, and
// with the 2 pulses kept for each wire after `wire` (1-based) when there
// are any (model.wireCount is the number of wires in all).
std::string pulseLimitText(const ModelState& model, int wire, long pulses);

// A connection number of wire `wire` (1-based) names the free end (0), an
// earlier wire k (+k or -k) or the wire's own image in the ground (-wire).
bool isValidConnection(int c, int wire);
// The connections wire `wire` may take, in words.
std::string connectionRuleText(int wire);

// The fault of `segments` segments with connections c1 and c2 on wire
// `wire`, the wires before it segmented (pulseCount): a wire needs at least
// two pulses, and it must fit in the pulses left with 2 kept for each later
// wire. Empty when the wire is sound.
std::string combinationFault(const ModelState& model, int wire, int segments, int c1, int c2);

// The thinnest radius taken without a warning, metres: a micrometre, below
// the finest wire that is drawn.
constexpr float kThinnestRadius = 1.0E-6f;
// The warning (without "Warning: ") of a radius thinner than that on wire
// `wire`; empty for a thicker one.
std::string thinRadiusNote(int wire, float radius);

// The refusals of the wire dialogue, in its words, each empty when the
// answer is taken: the number of wires; the segments of wire `wire` with the
// wires before it segmented; a connection number; an end whose connection
// does not meet it (connectionFault, with the words that ask for both
// again); end two below the ground, or a length that vanishes or overflows
// in single precision; a radius (`typed` the field as typed, empty for a
// value handed over) on the wire between the two ends.
std::string wireCountFault(const ModelState& model, int count);
std::string segmentCountFault(const ModelState& model, int wire, int segments);
std::string connectionNumberFault(int c, int wire);
std::string meetingFault(const ModelState& model, int wire, int end, int c, const Point3& p);
std::string endTwoFault(const ModelState& model, int wire, const Point3& endOne,
                        const Point3& endTwo, int c1);
std::string radiusFault(int wire, float radius, const F85Field& typed, const Point3& endOne,
                        const Point3& endTwo);

// The start of the geometry: wireCount set, the tables grown and every
// geometry table cleared, no pulses.
void clearGeometry(ModelState& model, int16_t wireCount);

// Wire `w` (the wires before it taken) given as values, taken as the wire
// dialogue takes its answers: the refusal of the first answer the dialogue
// would refuse, in its order (segments, end one, its connection, end two,
// its connection, the two together, the radius), or empty once the ends,
// connections and radius are kept and the wire segmented; the code of a
// thin radius's warning is then appended to warningCodes (when given).
std::string takeWire(ModelState& model, int16_t w, const WireSpec& wire,
                     std::vector<std::string>* warningCodes);

// The records the wire dialogue writes to OUTPUT as it takes the answers:
// the "Wire Number" heading (on the console too), the number of wires and
// of segments, an end's coordinates (end 1 or 2) and connection, and the
// radius.
void writeWireHeading(Dialogue& dialogue, int wire);
void echoWireCount(Report& report, int16_t count);
void echoSegmentCount(Report& report, int16_t segments);
void echoWireEnd(Report& report, int end, const Point3& p);
void echoWireConnection(Report& report, int end, int16_t c);
void echoWireRadius(Report& report, float radius);

}  // namespace zantrix
