#pragma once
// zantrix-nec run: every run of a NEC-2 deck analysed by the engine, with a
// summary in NEC's terms (each source's tag and segment, its impedance, the
// maximum gain and its direction), and the program's report of every run.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/pattern_level.h"
#include "decks/deck_model.h"

namespace zantrix::nec {

struct RunSettings {
    std::string deckPath;
    // Where the program's report of every run goes, one after the other;
    // empty: the deck's file name with its extension replaced by ".out", in
    // the working folder (a deck may lie in a folder one cannot write).
    std::string reportPath;
    int refine = 1;         // every wire's segments multiplied by this
    bool converge = false;  // also at 2 and 4 times `refine`, the change printed
};

// The report path a deck's run writes by default.
std::string defaultReportPath(const std::string& deckPath);

// The maximum of a frequency's patterns: its level (dBi, or dBsm for a
// scatterer) and direction; `have` false when no direction has a field.
struct PatternMaximum {
    bool have = false;
    double level = kNoFieldLevel, zenith = 0.0, azimuth = 0.0;
};
PatternMaximum patternMaximum(const FrequencyResult& f);

// The summary of one analysed run, as `run` prints it: a heading, then for
// each frequency each source's tag and segment with its impedance and the
// maximum gain with its direction.
void writeRunSummary(const DeckRunModel& run, const ModelResult& result, size_t index,
                     std::ostream& out);

// The change of every source's impedance between refinements: a table of
// each frequency and source at each refinement and the relative change
// from the one before.
void writeConvergence(const DeckRunModel& run, const std::vector<int>& refinements,
                      const std::vector<ModelResult>& results, std::ostream& out);

// The command: 0 done, 1 refused (a deck that does not map, or a run the
// engine refused), 2 a file that cannot be read or written.
int runDeck(const RunSettings& settings, std::ostream& out, std::ostream& notes);

}  // namespace zantrix::nec
