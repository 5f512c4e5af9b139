#pragma once
// A whole sweep from its options to its files and summary, for any way of
// computing a frequency: the program's analysis in zantrix-sweep, a stand-in
// in the tests.

#include <iosfwd>
#include <string>

#include "programs/sweep/command_line.h"
#include "programs/sweep/sweep_runner.h"

namespace zantrix::sweep {

// Exit statuses of zantrix-sweep.
constexpr int kStatusDone = 0;
constexpr int kStatusRefused = 1;      // the answer file or a frequency refused
constexpr int kStatusCommandLine = 2;  // a wrong command line
constexpr int kStatusCannotWrite = 3;  // an output file that could not be written

// Runs the sweep of options.frequenciesMhz on options.jobs threads (at least
// one) and writes PREFIX.csv, PREFIX.svg and, for an antenna with one
// source, PREFIX.s1p, each under a temporary name renamed when all are
// complete. The summary goes to `out`; a refusal to `err`, and then no file
// is given its final name. `progress` draws a bar on `err` (only when `err`
// is a terminal: the caller decides).
int runSweepFiles(const SweepOptions& options, const SweepLayout& layout,
                  const EvaluatePoint& evaluate, std::ostream& out, std::ostream& err,
                  bool progress);

}  // namespace zantrix::sweep
