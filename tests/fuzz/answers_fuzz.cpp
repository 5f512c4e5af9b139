// Fuzz target for the answer readers: list-directed reads of integers and
// reals, "(F8.5)" and "(A1)". Any input must either be read or end in the
// run-time error; nothing may crash or read outside a line.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zantrix;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream out;
    Console console(out, false);
    AnswerReader reader(in, console);
    int16_t a = 0, b = 0;
    float x = 0, y = 0, z = 0;
    try {
        for (int round = 0; round < 64; ++round) {
            switch (round % 5) {
                case 0:
                    reader.readList({a}, "integer");
                    break;
                case 1:
                    reader.readList({x, y, z}, "three reals");
                    break;
                case 2:
                    reader.readF85("radius");
                    break;
                case 3:
                    reader.readA1("answer");
                    break;
                default:
                    reader.readList({a, x, b, y}, "mixed");
                    break;
            }
        }
    } catch (const RunError&) {
    }
    return 0;
}
