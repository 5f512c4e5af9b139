// zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--precise]
//               [--jobs N] [-o PREFIX]
//
// The first pass of an answer file at every frequency of a range: PREFIX.csv,
// PREFIX.s1p (an antenna with one source) and PREFIX.svg, and a summary on
// stdout. Exit status: 0 done; 1 refused (the answer file cannot be read or
// holds no complete first pass, the program refuses it, or a frequency cannot
// be computed); 2 a wrong command line; 3 an output file that cannot be
// written.

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sweep/analysis_points.h"
#include "tools/sweep/command_line.h"
#include "tools/sweep/sweep_command.h"

namespace {

using namespace zantrix::sweep;

// The processors this process may run on.
unsigned processorsAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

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

    const SweepModel model = readSweepModel(text.str());
    if (!model.ok) {
        std::cerr << "zantrix-sweep: refused: " << options.answersPath
                  << " holds no first pass the program takes: " << model.error << '\n';
        return kStatusRefused;
    }

    if (options.jobs == 0) options.jobs = processorsAvailable();
    if (options.jobs > options.frequenciesMhz.size())
        options.jobs = static_cast<unsigned>(options.frequenciesMhz.size());

    const zantrix::Arithmetic arithmetic =
        options.precise ? zantrix::Arithmetic::Precise : zantrix::Arithmetic::Default;
    return runSweepFiles(
        options, model.layout,
        [&](float frequencyMhz) {
            return analysePoint(model.input, frequencyMhz, arithmetic, model.context);
        },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
