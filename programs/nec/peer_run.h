#pragma once
// Running the peer program nec2c on a deck as an external program, in a
// temporary folder of its own (it writes its report where it runs), with a
// time limit; it is ended with this process and leaves no folder behind.

#include <string>

namespace zantrix::nec {

// The nec2c to run: `program` when it is given, else nec2c from the PATH;
// empty when there is none.
std::string findPeer(const std::string& program = "");

// A child gets this long by default: nec2c on a deck of thousands of
// segments with a pattern of every degree takes minutes.
constexpr double kDefaultTimeoutSeconds = 600.0;

struct PeerRun {
    bool ran = false;       // the peer was started and ended with status 0
    bool timedOut = false;  // stopped when its time ran out
    int status = -1;
    std::string output;   // its output file
    std::string console;  // what it wrote to the terminal
};

PeerRun runPeer(const std::string& peer, const std::string& deck,
                double timeoutSeconds = kDefaultTimeoutSeconds);

}  // namespace zantrix::nec
