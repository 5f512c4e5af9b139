// zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--written]
//               [--jobs N] [-o PREFIX]
//
// The first pass of an answer file at every frequency of a range: PREFIX.csv,
// PREFIX.s1p (an antenna with one source) and PREFIX.svg, and a summary on
// stdout. Exit status: 0 done; 1 refused (the answer file cannot be read or
// holds no complete first pass, the program refuses it, or a frequency cannot
// be computed); 2 a wrong command line; 3 an output file or the summary on
// standard output that cannot be written. SIGINT, SIGTERM and SIGHUP remove
// the unfinished files and end it by the same signal.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/companion_process.h"
#include "core/staged_file.h"
#include "tools/sweep/analysis_points.h"
#include "tools/sweep/command_line.h"
#include "core/machine.h"
#include "tools/sweep/sweep_command.h"

namespace {

using namespace zantrix::sweep;

// The answer file is read whole, up to this size (an answer file of the
// program's largest structure is a few kilobytes).
constexpr size_t kMostAnswerFileBytes = 16u << 20;

}  // namespace

int main(int argc, char** argv) {
    zantrix::prepareCompanionProcess();
    const ParsedCommandLine parsed =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << usageText();
        return kStatusDone;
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
        zantrix::pulsesOfStructure(model.input.wires), zantrix::availableMemoryBytes(),
        options.jobs, arithmetic);
    options.jobs = split.jobs;
    const int status = runSweepFiles(
        options, model.layout,
        [&](float frequencyMhz) {
            return analysePoint(model.input, frequencyMhz, arithmetic, model.context, split);
        },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    if (!zantrix::standardOutputWritten("zantrix-sweep")) return kStatusCannotWrite;
    return status;
}
