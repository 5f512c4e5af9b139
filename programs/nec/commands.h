#pragma once
// The three commands of zantrix-nec, each on its file paths with its text
// output and notes on given streams, returning the exit status: 0 done, 1
// refused (nothing written), 2 a file that cannot be read or written.

#include <iosfwd>
#include <string>

#include "programs/nec/peer_run.h"

namespace zantrix::nec {

struct CommandSettings {
    std::string inputPath;
    std::string outputPath;  // empty: standard output
    // The path this tool was started by; the program is looked for beside it.
    std::string selfPath;
    // The peer program; empty looks for nec2c on the PATH.
    std::string necProgram;
    // --written: the written arithmetic. import fits the deck to the written
    // capacities (26 wires, 72 pulses); check runs the program in its written
    // arithmetic, as zantrix prints by default. Without it check runs the
    // precise arithmetic (zantrix --precise) and import writes the deck as it
    // is segmented, the answers saying when they need --precise.
    bool written = false;
    // check: how long each run of nec2c or the program may take.
    double timeoutSeconds = kDefaultTimeoutSeconds;
};

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kFileFault = 2;

int runImport(const CommandSettings& settings, std::ostream& out, std::ostream& notes);
int runExport(const CommandSettings& settings, std::ostream& out, std::ostream& notes);
// Both programs on the answer file's structure, side by side; status 0 also
// when nec2c is missing (the program's side is shown and the package named).
int runCheck(const CommandSettings& settings, std::ostream& out, std::ostream& notes);

}  // namespace zantrix::nec
