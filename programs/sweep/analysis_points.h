#pragma once
// The sweep's use of the program's analysis: the first pass of an answer
// file as the model of the sweep, and that pass at one frequency reduced to
// a point.

#include <string>
#include <string_view>
#include <vector>

#include "app/analysis.h"
#include "core/outcome.h"
#include "programs/sweep/sweep_runner.h"

namespace zantrix::sweep {

// What a point needs to know of the answer file besides its input.
struct PointContext {
    // The codes of the warnings about how the file's answers were typed (a
    // radius without a decimal point, a lower-case yes or no): true at
    // every frequency, and not seen again by the analysis of a point.
    std::vector<std::string> typedCodes;
    // The sources are fed in parallel at one point (SweepLayout::parallelFeed).
    bool parallelFeed = false;
};

// On failure error holds the program's error report or refusal text.
struct SweepModel : Outcome {
    Model input;  // the first pass, at the file's frequency
    SweepLayout layout;
    PointContext context;
};

// Reads the first pass of an answer file with the program's readers (in the
// precise arithmetic without the written capacities). Two or more sources
// are fed in parallel when their pulses lie at one point (the same
// coordinates in the geometry table, as the pulses of wires joined at one
// junction do) and their voltages are equal.
SweepModel readSweepModel(std::string_view answers, Arithmetic arithmetic = Arithmetic::Precise);

// How a sweep shares the machine: `jobs` frequencies at once, each analysis
// on `threads` threads with `memoryBytes` for its matrix. jobs x threads
// never exceeds the processors.
struct MachineSplit {
    unsigned jobs = 1;
    int threads = 1;
    double memoryBytes = 0;  // 0: the memory available
};

// The split for a structure of `pulses` pulses over `frequencies`
// frequencies on `processors` processors with `memoryBytes` of memory (0:
// unknown). Frequencies in parallel cost nothing in efficiency, threads
// within one analysis do (its factorisation scales less well than its
// fill), so as many jobs run as there are frequencies, processors and
// matrices that fit in memory, and the processors left over go to each
// job's threads. `jobsAsked` (0: not asked) fixes the jobs. The default
// arithmetic runs one thread a job.
MachineSplit splitMachine(unsigned processors, size_t frequencies, long pulses, double memoryBytes,
                          unsigned jobsAsked, Arithmetic arithmetic);

// Starts the threads the split's jobs will use at every frequency, in the
// background (jobs of one thread use none): the threads worth starting for
// a matrix filled at every frequency, not only those one fill pays for.
void prepareSplitThreads(const MachineSplit& split, long pulses, size_t frequencies);

// Runs the pass at one frequency (the model's frequency replaced) and
// reduces it: the impedance of each source (not a number where no current
// flows at the source), the input power, the maximum gain and the
// front-to-back ratio, or for a scatterer the cross section of every
// direction, and the health cell: the short code of every warning of the
// point (typedCodes first, then the pass's, each code once, separated by
// blanks, "khz? seg-long"), "sound" when there is none and the health check
// compared the arithmetics, empty when there is none and no check ran.
// With a parallel feed, the feed's impedance too. The analysis runs with
// the split's threads and memory. A refusal of the program and a singular
// matrix fail the point.
PointOutcome analysePoint(const Model& input, float frequencyMhz, Arithmetic arithmetic,
                          const PointContext& context = {}, const MachineSplit& split = {});

// Why a point with a singular loaded matrix fails.
inline constexpr const char* kSingularPoint =
    "the loaded impedance matrix is singular: it has no inverse";

// A source's impedance as a point keeps it: not a number where no current
// flows at the source.
SourcePoint sourcePoint(int pulse, bool defined, double resistance, double reactance);

// The health cell of a point, as analysePoint describes it.
std::string healthCell(const std::vector<std::string>& codes, bool checked);

}  // namespace zantrix::sweep
