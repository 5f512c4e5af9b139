#pragma once
// Reading a free-field NEC-2 card deck into explicit straight wires.
//
// Geometry cards (GW, GA, GH, GM, GR, GX, GS) are applied in order until GE;
// arcs and helices become chords, one wire per NEC segment, as NEC-2 itself
// segments them. Program cards give the ground (GE with GN 1), the first
// frequency of FR, the voltage sources (EX 0) or the plane wave (EX 1), the
// loads (LD 0, 1 and 4, the first two converted to R + jX at the first
// frequency) and the first pattern (RP 0). Anything the pulse-basis method
// cannot stand for is refused by its card name.

#include <string>

#include "tools/nec/nec_model.h"

namespace zantrix::nec {

struct DeckReading {
    Deck deck;
    // Empty when the deck was read; otherwise the refusal, starting with the
    // card name, as in "GN 2: ...".
    std::string refusal;
};

DeckReading readDeck(const std::string& text);

}  // namespace zantrix::nec
