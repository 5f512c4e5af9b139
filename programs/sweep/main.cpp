// zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--written]
//               [--jobs N] [-o PREFIX]
// zantrix-sweep DECK.nec [--mhz START:STOP:STEP] [--z0 OHMS] [--jobs N]
//               [-o PREFIX]
//
// The first pass of an answer file at every frequency of a range: PREFIX.csv,
// PREFIX.s1p (an antenna with one source) and PREFIX.svg, and a summary on
// stdout. Exit status: 0 done; 1 refused (the answer file cannot be read or
// holds no complete first pass, the program refuses it, or a frequency cannot
// be computed); 2 a wrong command line; 3 an output file or the summary on
// standard output that cannot be written. SIGINT, SIGTERM and SIGHUP remove
// the unfinished files and end it by the same signal.

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/companion_process.h"
#include "core/machine.h"
#include "core/staged_file.h"
#include "decks/answer_reading.h"
#include "decks/deck_model.h"
#include "programs/sweep/analysis_points.h"
#include "programs/sweep/command_line.h"
#include "programs/sweep/model_points.h"
#include "programs/sweep/sweep_command.h"

namespace {

using namespace zantrix::sweep;

// The answer file is read whole, up to this size (an answer file of the
// program's largest structure is a few kilobytes).
constexpr size_t kMostAnswerFileBytes = 16u << 20;

// A deck swept as its first run, with the engine: the deck's FR band unless
// --mhz gives one, its loads evaluated at every frequency.
int sweepDeck(SweepOptions options, const std::string& text) {
    const zantrix::nec::DeckModels deck = zantrix::nec::deckModels(text);
    if (!deck.ok) {
        std::cerr << "zantrix-sweep: refused: " << options.answersPath << ": "
                  << deck.blockers.size()
                  << (deck.blockers.size() == 1 ? " card or value" : " cards and values")
                  << " of the deck do not map:\n";
        for (const zantrix::nec::Blocker& b : deck.blockers)
            std::cerr << "  " << zantrix::nec::describe(b) << '\n';
        return kStatusRefused;
    }
    const zantrix::nec::DeckRunModel& run = deck.runs.front();
    for (const std::string& n : deck.notes) std::cerr << "Note: " << n << '\n';
    for (const std::string& n : run.notes) std::cerr << "Note: " << n << '\n';
    if (deck.runs.size() > 1)
        std::cerr << "Note: the deck has " << deck.runs.size()
                  << " runs: the sweep takes the first, executed at line " << run.executedAt
                  << '\n';
    const zantrix::Model& model = run.model;
    if (options.frequenciesMhz.empty()) {
        for (double f : model.frequenciesMhz)
            options.frequenciesMhz.push_back(static_cast<float>(f));
        std::sort(options.frequenciesMhz.begin(), options.frequenciesMhz.end());
        options.frequenciesMhz.erase(
            std::unique(options.frequenciesMhz.begin(), options.frequenciesMhz.end()),
            options.frequenciesMhz.end());
    }
    if (options.title.empty() && !model.comments.empty()) options.title = model.comments.front();
    const ModelSweep prepared = prepareModelSweep(model);
    if (!prepared.ok) {
        std::cerr << "zantrix-sweep: refused: the engine does not take " << options.answersPath
                  << ":\n"
                  << prepared.error << '\n';
        return kStatusRefused;
    }
    for (const std::string& n : prepared.notes) std::cerr << "Note: " << n << '\n';
    // The matrix each job holds: the pulses of the structure as refined.
    zantrix::Model refined = model;
    for (zantrix::ModelWire& w : refined.wires) w.segments *= std::max(1, model.options.refine);
    const long pulses = zantrix::pulsesOf(refined);
    const MachineSplit split = splitMachine(
        static_cast<unsigned>(zantrix::processorCount()), options.frequenciesMhz.size(), pulses,
        zantrix::availableMemoryBytes(), options.jobs, zantrix::Arithmetic::Precise);
    options.jobs = split.jobs;
    prepareSplitThreads(split, pulses, options.frequenciesMhz.size());
    const int status = runSweepFiles(
        options, prepared.layout,
        [&](float frequencyMhz) { return analyseModelPoint(model, frequencyMhz, split); },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    if (!zantrix::standardOutputWritten("zantrix-sweep")) return kStatusCannotWrite;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    zantrix::prepareCompanionProcess();
    const ParsedCommandLine parsed =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << usageText();
        return zantrix::standardOutputWritten("zantrix-sweep") ? kStatusDone : kStatusCannotWrite;
    }
    if (!parsed.ok) {
        std::cerr << "zantrix-sweep: " << parsed.error << '\n' << usageText();
        return kStatusCommandLine;
    }
    SweepOptions options = parsed.options;

    const zantrix::BoundedRead answers =
        zantrix::readBoundedFile(options.answersPath, kMostAnswerFileBytes, "the answer file");
    if (!answers.ok) {
        std::cerr << "zantrix-sweep: refused: " << answers.error << '\n';
        return kStatusRefused;
    }

    if (isDeckPath(options.answersPath)) {
        if (!options.precise) {
            std::cerr << "zantrix-sweep: a deck is swept in the precise arithmetic only: "
                         "--written does not apply\n";
            return kStatusCommandLine;
        }
        return sweepDeck(options, answers.text);
    }

    // An imported answer file says where the deck's feeds lay: a feed that
    // has since moved is told before the sweep.
    const zantrix::nec::AnswerReading imported = zantrix::nec::readAnswerSet(answers.text);
    if (imported.ok)
        for (const std::string& w : zantrix::nec::movedFeeds(answers.text, imported.answers))
            std::cerr << "Warning: " << w << '\n';

    if (options.title.empty()) {
        const std::vector<std::string> description = zantrix::structureDescription(answers.text);
        if (!description.empty()) options.title = description.front();
    }

    const zantrix::Arithmetic arithmetic =
        options.precise ? zantrix::Arithmetic::Precise : zantrix::Arithmetic::Default;
    const SweepModel model = readSweepModel(answers.text, arithmetic);
    if (!model.ok) {
        std::cerr << "zantrix-sweep: refused: " << options.answersPath
                  << " holds no first pass the program takes: " << model.error << '\n';
        return kStatusRefused;
    }

    // Jobs times each job's threads within the processors, by the
    // structure's size and the memory there is.
    const MachineSplit split = splitMachine(
        static_cast<unsigned>(zantrix::processorCount()), options.frequenciesMhz.size(),
        zantrix::pulsesOf(model.input), zantrix::availableMemoryBytes(), options.jobs, arithmetic);
    options.jobs = split.jobs;
    prepareSplitThreads(split, zantrix::pulsesOf(model.input), options.frequenciesMhz.size());
    const int status = runSweepFiles(
        options, model.layout,
        [&](float frequencyMhz) {
            return analysePoint(model.input, frequencyMhz, arithmetic, model.context, split);
        },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    if (!zantrix::standardOutputWritten("zantrix-sweep")) return kStatusCannotWrite;
    return status;
}
