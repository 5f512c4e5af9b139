// Fuzz target for the readers of the two programs' reports in zantrix-nec
// check: any bytes as nec2c's output file and as the program's OUTPUT. Every
// number that becomes an integer is checked first; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/nec/peer_output.h"
#include "programs/nec/program_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zantrix::nec;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PeerOutput peer = readPeerOutput(text);
    const ProgramOutput program = readProgramOutput(text);
    // Touch what was read, so that nothing read is left unchecked.
    size_t seen = peer.segments.size() + peer.sources.size() + peer.pattern.size() +
                  program.sources.size() + program.pattern.size();
    return seen == SIZE_MAX ? 1 : 0;
}
