#pragma once
// Running the peer program nec2c on a deck, in a temporary folder of its
// own, as an external program.

#include <string>

namespace zantrix::nec {

// The nec2c to run: `program` when it is given, else nec2c from the PATH;
// empty when there is none.
std::string findPeer(const std::string& program = "");

struct PeerRun {
    bool ran = false;     // the program was started and ended with status 0
    int status = -1;
    std::string output;   // its output file
    std::string console;  // what it wrote to the terminal
};

PeerRun runPeer(const std::string& peer, const std::string& deck);

}  // namespace zantrix::nec
