#include "app/options.h"

#include <cstdlib>
#include <ostream>
#include <string_view>

#include "app/driver.h"

namespace zantrix {

ProgramOptions parseOptions(int argc, const char* const* argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--precise") {
            options.arithmetic = Arithmetic::Precise;
        } else if (arg == "--threads" || arg == "--memory") {
            // A positive whole number follows.
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            char* end = nullptr;
            const long n = value != nullptr ? std::strtol(value, &end, 10) : 0;
            const bool good = value != nullptr && end != value && *end == '\0' && n >= 1 &&
                              n <= (arg == "--threads" ? 4096L : (1L << 40));
            if (!good) {
                if (options.refused.empty())
                    options.refused = std::string(arg) + (value ? " " + std::string(value) : "");
                if (value != nullptr) ++i;
                continue;
            }
            ++i;
            if (arg == "--threads") {
                options.threads = static_cast<int>(n);
            } else {
                options.memoryMiB = static_cast<double>(n);
            }
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (options.refused.empty()) {
            options.refused = std::string(arg);
        }
    }
    return options;
}

std::string usageText() {
    return "Usage: zantrix [--precise [--threads N] [--memory MIB]] [--help] [--version]\n"
           "  Analyses a structure of thin straight wires by the method of moments. The\n"
           "  structure, frequency, excitation, loads and pattern ranges are answered at\n"
           "  the prompts (or piped from an answer file); the report goes to OUTPUT in\n"
           "  the current folder.\n"
           "  --precise  evaluate the same method with every real in double precision\n"
           "             (no warning of the health check; use it for thin wires, many\n"
           "             segments or structures far from the origin); no fixed capacity:\n"
           "             wires, pulses, sources and loads are limited by memory alone\n"
           "  --threads N  the threads of the precise arithmetic (default: every\n"
           "             processor); 1 is one thread throughout\n"
           "  --memory MIB the memory the precise arithmetic may fill (default: the\n"
           "             memory available); a structure whose matrix needs more is refused\n"
           "  --help, -h print this usage and stop\n"
           "  --version  print the version and stop\n";
}

bool answerStoppingOptions(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                           int& status) {
    if (!options.refused.empty()) {
        err << "zantrix: unknown option " << options.refused << "\n" << usageText();
        status = kUsageStatus;
        return true;
    }
    if (options.help || options.version) {
        if (options.help) {
            out << usageText();
        } else {
            out << "zantrix " << kVersion << "\n";
        }
        // A usage or version that could not be written is not an answer.
        out.flush();
        status = out ? 0 : kConsoleLostStatus;
        return true;
    }
    return false;
}

}  // namespace zantrix
