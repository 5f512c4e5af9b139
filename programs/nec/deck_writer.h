#pragma once
// From the answers of the program's dialogue to an equivalent NEC-2 deck:
// GW per wire (tag = wire number), GE with GN 1 over ground (GE 1 when wire
// ends on the ground are joined to their images, GE -1 when they are all
// free), FR, EX 0 or EX 1, LD 4, RP (or XQ when no pattern is asked), EN.
//
// A pulse is centred on a segment point, a NEC source or load on a segment
// centre: each wire's NEC segment count is chosen so that every source and
// load pulse of the wire is a segment centre where that is possible, and the
// shift to the nearest centre is reported otherwise (always for a pulse at a
// wire end, a junction or a ground pulse, where no segment centre lies).

#include <string>
#include <vector>

#include "decks/nec_model.h"

namespace zantrix::nec {

struct Export {
    std::string deck;
    std::vector<std::string> notes;
    // NEC segment count and the segment of every source and load, in order.
    std::vector<int> necSegments;
    std::vector<std::pair<int, int>> sourceSegments;  // (tag, segment)
};

Export exportDeck(const AnswerSet& answers);

// The NEC segment count of a wire of `segments` pulse-basis segments whose
// sources and loads lie on the segment points `points` (0 to segments): the
// count, from half to twice `segments`, that makes every one of them a
// segment centre, the nearest to `segments` among those (the smaller on a
// tie: an import raises an odd count to the even one above it, and this
// brings it back). Points at the wire's ends, where no centre can lie, are
// left out. When no count makes them all centres, `segments` itself.
int chooseNecSegments(int segments, const std::vector<int>& points);

// The NEC segment (1-based) whose centre is nearest to segment point `point`.
int necSegmentAt(int segments, int point, int necSegments);

// A real for a deck field (shortReal).
std::string deckReal(double value);

}  // namespace zantrix::nec
