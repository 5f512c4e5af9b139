#pragma once
// From the wires of a deck to the answers of the program's dialogue.
//
// Three things differ between the two methods and are settled here:
// - junctions: wire ends that meet are joined, the connection typed at the
//   later wire with the sign that names the touching end of the earlier one;
//   a wire that another wire's end meets at an inner segment point is split
//   there, as NEC-2 joins it there; over ground an end on z = 0 is joined
//   to its own image;
// - feed points: a NEC source or load sits at a segment centre, a pulse is
//   centred on a segment point, so each wire's segment count is chosen to put
//   every source and load centre exactly on a pulse point where that fits in
//   the tables, and otherwise the nearest pulse is taken and the shift noted;
// - capacity: none by default, the deck segmented as written (the answers
//   then say when they need `zantrix --precise`); with the written
//   capacities asked for, 26 wires and 72 pulses, and a larger structure is
//   refused.

#include <string>
#include <utility>
#include <vector>

#include "decks/nec_model.h"

namespace zantrix::nec {

struct Import {
    AnswerSet answers;
    // What the translation changed, one sentence each (the deck's notes first).
    std::vector<std::string> notes;
    // Empty when the deck maps; otherwise why not, naming the card.
    std::string refusal;
    // The pulses of both ends of each of the deck's networks, in order
    // (the answer file holds no networks: the model does).
    std::vector<std::pair<int, int>> networkPulses;
};

// Splits every wire that another wire's end meets at one of its inner
// segment points, as NEC-2 joins them there: the two parts keep the tag and
// the segments, and sources, loads and network ends move with their
// segments. An end inside a segment is joined by neither program, and is
// noted. importDeck does this first; splitting again changes nothing.
void splitAtInnerJunctions(Deck& deck, std::vector<std::string>& notes);

// writtenCapacity: refuse a deck beyond the written capacities, and cut the
// segment counts the feeds ask for to fit them.
Import importDeck(const Deck& deck, bool writtenCapacity = false);

// The plane wave of EX 1 (theta, phi, eta) as the program's incoming wave,
// and back. The program's wave arriving from (theta, phi) is NEC-2's wave at
// (180 - theta, phi + 180), and its polarisation angle is minus eta: both
// were found by lighting asymmetric pairs of wires in both programs.
PlaneWave programWave(const PlaneWave& nec);
PlaneWave necWave(const PlaneWave& program);

// Two wire ends closer than this fraction of the shorter segment meet; it
// is the test nec2c makes (0.99/1000 of a segment joins, 1.01/1000 does not).
constexpr double kJunctionTolerance = 1e-3;

// The segment count of one wire whose sources and loads lie on the NEC
// segments `feedSegments` (1-based) of `necSegments` segments: the count at
// least `fewest` and at most `most` whose pulse points come nearest to every
// feed centre, the nearest to `necSegments` among equals (the larger on a
// tie). The shift is the largest distance, as a fraction of the wire, from
// a feed centre to its pulse point; `endPulses` says whether the ends carry
// a pulse (a connected end does). The import takes the count only when its
// shift is nil, and otherwise keeps the deck's count.
struct SegmentChoice {
    int segments = 1;
    double shift = 0.0;
};
SegmentChoice chooseSegments(int necSegments, const std::vector<int>& feedSegments, int fewest,
                             int most, bool endOnePulse, bool endTwoPulse);

// The fraction of the wire at the centre of NEC segment m of n.
double centreFraction(int m, int n);

// "wire 3 (tag 2)": wire `w` (0-based) of the deck as the notes name it.
std::string wireName(const Deck& deck, size_t w);

// The segment point (0 to segments) nearest to the centre of NEC segment
// `segment` of `necSegments`, among those that carry a pulse.
int nearestPoint(int necSegments, int segment, int segments, bool endOnePulse, bool endTwoPulse);

}  // namespace zantrix::nec
