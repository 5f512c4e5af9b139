// Fuzz target for the whole dialogue: the input is an answer script. Every
// script must end in "Stop - Program terminated." or in the error report,
// without a crash, a sanitizer report or an endless loop (every question
// reads at least one line, so a finite script ends the run).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "run/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zantrix;
    static const std::string report = "/tmp/zantrix-fuzz-OUTPUT-" + std::to_string(getpid());
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream console;
    RunSettings settings{in, console};
    settings.reportPath = report;
    settings.clock = [] { return LocalTime{2024, 12, 19, 9, 5, 3}; };
    const int status = runProgram(settings);
    if (status != 0 && status != kRunErrorStatus) __builtin_trap();
    return 0;
}
