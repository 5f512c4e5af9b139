#pragma once
// The command line of the program. Without options it runs the dialogue in
// the default arithmetic, as it always has; the options are
//
//     --precise      the same report, every real double precision, the static
//                    part of close intervals integrated exactly and no written
//                    capacity
//     --threads N    the precise arithmetic's threads (default: every processor)
//     --memory M     the memory, in MiB, the precise arithmetic may take for its
//                    matrix (default: the memory available)
//     --output FILE  the report file (default OUTPUT in the current folder)
//     --help         the usage, then stop
//     --version      the version, then stop
//
// Anything else is refused with the usage and a non-zero exit status.

#include <iosfwd>
#include <string>

#include "core/arithmetic.h"

namespace zantrix {

// The program's version, as --version prints it.
constexpr const char* kVersion = "1.1";

// Exit status after an option that is refused.
constexpr int kUsageStatus = 64;

struct ProgramOptions {
    Arithmetic arithmetic = Arithmetic::Default;
    int threads = 0;       // 0: every processor
    double memoryMiB = 0;  // 0: the memory available
    bool help = false;
    bool version = false;
    std::string reportPath = "OUTPUT";
    // The first option not understood, or "--output" without its file name.
    std::string refused;
};

// Reads the arguments after the program name.
ProgramOptions parseOptions(int argc, const char* const* argv);

// The usage text, several lines, each ended by a line feed.
std::string usageText();

// Answers the options that stop the program before the dialogue: --help
// and --version print to `out`, a refused option prints a line naming it
// and the usage to `err`. Returns true, with the exit status in `status`,
// when the program is to stop; false when the dialogue is to run.
bool answerStoppingOptions(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                           int& status);

}  // namespace zantrix
