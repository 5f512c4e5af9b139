#pragma once
// Running the two programs as external programs, each in a temporary
// folder of its own (both write their reports where they run): the peer
// nec2c on a deck, and the program on an answer file. Each runs with a time
// limit, is ended with this process, and leaves no folder behind.

#include <string>

namespace zantrix::nec {

// The nec2c to run: `program` when it is given, else nec2c from the PATH;
// empty when there is none.
std::string findPeer(const std::string& program = "");

// A child gets this long by default: nec2c on a deck of thousands of
// segments with a pattern of every degree takes minutes.
constexpr double kDefaultTimeoutSeconds = 600.0;

struct PeerRun {
    bool ran = false;  // the program was started and ended with status 0
    bool timedOut = false;  // stopped when its time ran out
    int status = -1;
    std::string output;   // its output file
    std::string console;  // what it wrote to the terminal
};

PeerRun runPeer(const std::string& peer, const std::string& deck,
                double timeoutSeconds = kDefaultTimeoutSeconds);

// The program's binary beside the file `self` (the path zantrix-nec was
// started by), else zantrix on the PATH; empty when there is none.
std::string findProgram(const std::string& self);

// The program on the answers as its standard input, with `option` (empty,
// or one option such as --precise): `output` is its OUTPUT, `console` what
// it wrote to the terminal, `ran` true for status 0.
PeerRun runProgramOn(const std::string& program, const std::string& answers,
                     const std::string& option = "",
                     double timeoutSeconds = kDefaultTimeoutSeconds);

}  // namespace zantrix::nec
