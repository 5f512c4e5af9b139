// zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--precise]
//               [--jobs N] [-o PREFIX]
//
// The first pass of an answer file at every frequency of a range: PREFIX.csv,
// PREFIX.s1p (an antenna with one source) and PREFIX.svg, and a summary on
// stdout. Exit status: 0 done; 1 refused (the answer file cannot be read or
// holds no complete first pass, the program refuses it, or a frequency cannot
// be computed); 2 a wrong command line; 3 an output file that cannot be
// written.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sweep/analysis_points.h"
#include "tools/sweep/command_line.h"
#include "core/machine.h"
#include "tools/sweep/sweep_command.h"

namespace {

using namespace zantrix::sweep;

}  // namespace

int main(int argc, char** argv) {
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

    std::ifstream in(options.answersPath, std::ios::binary);
    if (!in) {
        std::cerr << "zantrix-sweep: refused: cannot open the answer file " << options.answersPath
                  << ": " << std::strerror(errno) << '\n';
        return kStatusRefused;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::cerr << "zantrix-sweep: refused: cannot read the answer file " << options.answersPath
                  << '\n';
        return kStatusRefused;
    }

    const zantrix::Arithmetic arithmetic =
        options.precise ? zantrix::Arithmetic::Precise : zantrix::Arithmetic::Default;
    const SweepModel model = readSweepModel(text.str(), arithmetic);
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
    return runSweepFiles(
        options, model.layout,
        [&](float frequencyMhz) {
            return analysePoint(model.input, frequencyMhz, arithmetic, split);
        },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
