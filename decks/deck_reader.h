#pragma once
// Reading a free-field NEC-2 card deck into explicit straight wires.
//
// Geometry cards (GW, GA, GH, GM, GR, GX, GS) are applied in order until GE;
// arcs and helices become chords, one wire per NEC segment, as NEC-2 itself
// segments them. Program cards give the ground (GE with GN 1), the first
// frequency of FR, the voltage sources (EX 0) or the plane wave (EX 1), the
// loads (LD 0, 1 and 4, the first two converted to R + jX at the first
// frequency) and the patterns (RP 0). Anything the pulse-basis method
// cannot stand for is refused by its card name and line, every such card of
// the deck in one list.
//
// Comment cards (CM, CE) may come several at the head and between cards;
// lines beginning with ' or ! are comment lines, and a ' or ! on a card
// ends its fields. SY cards define symbols that any later field may use in
// an expression (deck_symbols.h). Cards that change nothing in this method
// pass with a note: EK (the kernel here is the reduced one), near-field
// requests (NE, NH) and output requests.
//
// The deck's first run is read: the cards up to its first XQ, and the RP
// cards after it that only ask further patterns of the same currents. A card
// that changes the structure's ground, frequency, excitation, loads or
// networks after an XQ (or after an RP, setting again what the run already
// set, since an RP executes the run too) begins a later run: its cards are
// named in a note and not read, whether they would map or not.

#include <string>
#include <vector>

#include "decks/nec_model.h"

namespace zantrix::nec {

// A card or value of the deck that does not map.
struct Blocker {
    int line = 0;      // 1-based line of the deck
    std::string card;  // "GN 2", "LD 5", "EN", ...
    std::string why;
};

// "line 7: LD 5: wire conductivity does not map".
std::string describe(const Blocker& b);

struct DeckReading {
    Deck deck;
    // Every card and value that does not map, in the order of the deck;
    // empty when the deck was read.
    std::vector<Blocker> blockers;
    // True when a geometry card was refused, so that the structure read is
    // not the deck's.
    bool geometryRefused = false;
    // Empty when the deck was read; otherwise the blockers, one a line.
    std::string refusal;
    // readDeckRuns: each run of the deck in order, its wires, ground,
    // frequencies, excitation, loads, networks and patterns as that run has
    // them.
    std::vector<Deck> runs;
};

// The deck's first run, as an answer file holds it.
DeckReading readDeck(const std::string& text);

// Every run of the deck, as the program analyses a deck directly. Beyond
// what readDeck reads: real ground (GN 0 and 2), loads per metre (LD 2, 3)
// and wire conductivity (LD 5), transmission lines and networks (TL, NT),
// the current-slope source (EX 5) taken as a voltage source, and every run:
// XQ and RP execute the cards before them, a group of EX, LD, or TL and NT
// cards replaces the group of its kind before it, and NX begins a further
// structure, read as a deck of its own. EN executes a deck that nothing
// executed before.
DeckReading readDeckRuns(const std::string& text);

}  // namespace zantrix::nec
