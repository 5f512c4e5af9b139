// Fuzz target for the whole dialogue: the input is an answer script. Every
// script must end in "Stop - Program terminated." or in the error report,
// without a crash, a sanitizer report or an endless loop (every question
// reads at least one line, so a finite script ends the run).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/driver.h"

namespace {

// A pattern of up to 32767 x 32767 directions is a legitimate request that
// takes hours to write; scripts whose two largest whole numbers could make
// one of more than a million directions are left out, so that a slow unit
// means a loop and not a large table.
bool asksForAHugeTable(const std::string& text) {
    long largest = 0, second = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        long v = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (v < 100000) v = v * 10 + (text[i] - '0');
        if (v > largest) {
            second = largest;
            largest = v;
        } else if (v > second) {
            second = v;
        }
    }
    return largest * second > 1000000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zantrix;
    if (asksForAHugeTable(std::string(reinterpret_cast<const char*>(data), size))) return -1;
    static const std::string report = "/tmp/zantrix-fuzz-OUTPUT-" + std::to_string(getpid());
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream console;
    RunSettings settings{in, console};
    settings.reportPath = report;
    settings.clock = [] { return LocalTime{2024, 12, 19, 9, 5, 3}; };
    const int status = runProgram(settings);
    if (status != 0 && status != kRunErrorStatus) __builtin_trap();
    // OUTPUT is a sequence of records, each ended by CR LF, none empty.
    std::ifstream file(report, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    if (written.size() < 2 || written.compare(written.size() - 2, 2, "\r\n") != 0) __builtin_trap();
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && written[i + 1] != '\n') __builtin_trap();
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) __builtin_trap();
        if (written[i] == '\n' && i + 2 < written.size() && written[i + 1] == '\r')
            __builtin_trap();
    }
    return 0;
}
