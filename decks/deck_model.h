#pragma once
// A NEC-2 deck as the models the engine analyses, one Model for each run of
// the deck in order.
//
// The structure is the import's (deck_import.h): wires split where another
// wire's end meets them inside, junctions typed at the later wire, and each
// wire's segment count chosen so that the NEC segment centres of its feeds,
// lumped loads and network ends fall on pulse points; where no count does,
// the site is taken by its position along the wire and the shift noted.
// Loads of R, L and C stay circuits, evaluated at every frequency; loads per
// metre (LD 2, 3) are spread over the pulses of their segments, each pulse
// taking its share of the segment's length; a conductivity (LD 5) becomes
// the conductivity of each wire it covers whole.

#include <string>
#include <utility>
#include <vector>

#include "app/model.h"
#include "decks/deck_reader.h"

namespace zantrix::nec {

struct DeckRunModel {
    Model model;
    int executedAt = 0;  // the line of the XQ, RP or EN that executes the run
    // Each source as NEC numbers it: its tag and its segment within the tag
    // (over the whole structure for tag 0).
    std::vector<std::pair<int, int>> sourceSegments;
    // What the conversion changed in this run, one sentence each.
    std::vector<std::string> notes;
};

struct DeckModels {
    std::vector<DeckRunModel> runs;
    // The reading's notes, for the deck as a whole.
    std::vector<std::string> notes;
    // Every card and value that does not map, with its line, in one list;
    // refusal holds them one a line, empty when every run maps.
    std::vector<Blocker> blockers;
    std::string refusal;
};

DeckModels deckModels(const std::string& text);

// One run read by readDeckRuns, as a model; what does not map is added to
// `blockers`.
DeckRunModel modelOfRun(const Deck& run, std::vector<Blocker>& blockers);

// The frequencies of a run's FR card in order: the first, then each added
// to (FR 0) or multiplied by (FR 1) the step.
std::vector<double> runFrequencies(const Deck& run);

}  // namespace zantrix::nec
