#pragma once
// Running the two programs as external programs, each in a temporary
// folder of its own (both write their reports where they run): the peer
// nec2c on a deck, and the program on an answer file.

#include <string>

namespace zantrix::nec {

// The nec2c to run: `program` when it is given, else nec2c from the PATH;
// empty when there is none.
std::string findPeer(const std::string& program = "");

struct PeerRun {
    bool ran = false;  // the program was started and ended with status 0
    int status = -1;
    std::string output;   // its output file
    std::string console;  // what it wrote to the terminal
};

PeerRun runPeer(const std::string& peer, const std::string& deck);

// The program's binary beside the file `self` (the path zantrix-nec was
// started by), else zantrix on the PATH; empty when there is none.
std::string findProgram(const std::string& self);

// The program on the answers as its standard input: `output` is its OUTPUT,
// `console` what it wrote to the terminal, `ran` true for status 0.
// `options` go on the program's command line (such as "--precise").
PeerRun runProgramOn(const std::string& program, const std::string& answers,
                     const std::string& options = "");

}  // namespace zantrix::nec
