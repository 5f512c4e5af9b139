// zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--precise]
//               [--jobs N] [-o PREFIX]
//
// The first pass of an answer file at every frequency of a range: PREFIX.csv,
// PREFIX.s1p (an antenna with one source) and PREFIX.svg, and a summary on
// stdout. Exit status: 0 done; 1 refused (the answer file cannot be read or
// holds no complete first pass, the program refuses it, or a frequency cannot
// be computed); 2 a wrong command line; 3 an output file or the summary on
// standard output that cannot be written. SIGINT, SIGTERM and SIGHUP remove
// the unfinished files and end it by the same signal.

#include <sched.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/companion_process.h"
#include "core/staged_file.h"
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

    const SweepModel model = readSweepModel(answers.text);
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
    const int status = runSweepFiles(
        options, model.layout,
        [&](float frequencyMhz) { return analysePoint(model.input, frequencyMhz, arithmetic); },
        std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    if (!zantrix::standardOutputWritten("zantrix-sweep")) return kStatusCannotWrite;
    return status;
}
