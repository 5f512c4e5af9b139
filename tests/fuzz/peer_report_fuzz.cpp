// Fuzz target for the readers of the two programs' reports: any bytes as
// nec2c's output file (zantrix-nec check) and as the program's OUTPUT (the
// report layer's reader of zantrix-plot). Every number that becomes an
// integer is checked first; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "programs/nec/peer_output.h"
#include "report/report_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zantrix::nec::PeerOutput peer = zantrix::nec::readPeerOutput(text);
    std::istringstream in(text);
    const zantrix::report::ReportContents program = zantrix::report::readWholeReport(in);
    // Touch what was read, so that nothing read is left unchecked.
    size_t seen = peer.segments.size() + peer.sources.size() + peer.pattern.size() +
                  program.currents.size() + program.patterns.size();
    return seen == SIZE_MAX ? 1 : 0;
}
