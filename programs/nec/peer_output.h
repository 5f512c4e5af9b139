#pragma once
// Reading the printed output of the peer program nec2c: the segment table,
// the input parameters of each source and the radiation pattern. The
// sections are found by their headings and read by whitespace-separated
// fields; a section that is missing leaves its list empty.

#include <string>
#include <vector>

#include "decks/nec_model.h"

namespace zantrix::nec {

struct PeerSegment {
    int number = 0;
    Vec3 centre;
    double length = 0.0;
    int tag = 0;
};

struct PeerSource {
    int tag = 0, segment = 0;
    double resistance = 0.0, reactance = 0.0;
};

struct PeerDirection {
    double theta = 0.0, phi = 0.0;
    double vertical = 0.0, horizontal = 0.0, total = 0.0;  // dB (or dBsm for a scatterer)
};

struct PeerOutput {
    std::vector<PeerSegment> segments;
    std::vector<PeerSource> sources;
    std::vector<PeerDirection> pattern;
    // True when the pattern is a scattering cross section, in square metres
    // converted here to dBsm.
    bool scattering = false;
};

PeerOutput readPeerOutput(const std::string& text);

}  // namespace zantrix::nec
