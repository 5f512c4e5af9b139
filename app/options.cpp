/*
 * Turns the argument list into a ProgramOptions and then settles whether the run ends before the
 * dialogue. parseOptions prints nothing and never stops early: it records the first argument it
 * refuses and reads on to the end, a repeated option taking its last good value.
 * answerStoppingOptions has to be called on that result before anything else uses it, because a
 * refused command line still carries whatever settings were read around the refusal.
 */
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
        } else if (arg == "--output" || arg == "-o") {
            // A missing or empty name is refused here, so reportPath keeps its default and i stays
            // on the option. The length test comes first because it guards the reads of argv[i +
            // 1].
            if (i + 1 < argc && argv[i + 1] != nullptr && argv[i + 1][0] != '\0') {
                options.reportPath = argv[++i];
            } else if (options.refused.empty()) {
                options.refused = std::string(arg) + " without a file name";
            }
        } else if (arg == "--threads" || arg == "--memory") {
            // A positive whole number follows.
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            char* end = nullptr;
            const long n = value != nullptr ? std::strtol(value, &end, 10) : 0;
            // The whole text must be a number: "12x" leaves end on the x, and an empty text leaves
            // end at value. The upper limits also catch a number too long for strtol, which
            // returns the largest long, and keep a thread count within int.
            const bool good = value != nullptr && end != value && *end == '\0' && n >= 1 &&
                              n <= (arg == "--threads" ? 4096L : (1L << 40));
            if (!good) {
                if (options.refused.empty())
                    options.refused = std::string(arg) + (value ? " " + std::string(value) : "");
                // The bad value is stepped over, so that in "--threads 0" the 0 is not taken for
                // an argument of its own.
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
    return "Usage: zantrix [--precise [--threads N] [--memory MIB]] [--output FILE] [--help]\n"
           "              [--version]\n"
           "  Analyses a structure of thin straight wires by the method of moments. The\n"
           "  structure, frequency, excitation, loads and pattern ranges are answered at\n"
           "  the prompts (or piped from an answer file); the report goes to OUTPUT in\n"
           "  the current folder. On a terminal, a short summary of each analysis\n"
           "  (impedance, SWR at 50 ohms, maximum gain) follows it on the screen.\n"
           "  --precise  the sound evaluation: every real in double precision and the\n"
           "             static part of close intervals integrated exactly (use it for\n"
           "             thin or close wires, many segments or structures far from the\n"
           "             origin; the default's health check warns with its value); no\n"
           "             fixed capacity: wires, pulses, sources and loads are limited by\n"
           "             memory alone\n"
           "  --threads N  the threads of the precise arithmetic (default: every\n"
           "             processor); 1 is one thread throughout\n"
           "  --memory MIB the memory the precise arithmetic may fill (default: the\n"
           "             memory available); a structure whose matrix needs more is refused\n"
           "  --output FILE, -o FILE\n"
           "             write the report to FILE instead of OUTPUT\n"
           "  --help, -h print this usage and stop\n"
           "  --version  print the version and stop\n";
}

bool answerStoppingOptions(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                           int& status) {
    // A refusal goes ahead of the other answers: "--help --bogus" writes the usage to err and
    // returns kUsageStatus, not 0.
    if (!options.refused.empty()) {
        err << "zantrix: unknown option " << options.refused << "\n" << usageText();
        status = kUsageStatus;
        return true;
    }
    if (options.help || options.version) {
        // With both options given, the usage alone is printed.
        if (options.help) {
            out << usageText();
        } else {
            out << "zantrix " << kVersion << "\n";
        }
        // A usage or version that could not be written is not an answer.
        out.flush();
        // The stream is tested only after the flush, since a failed write may not show until the
        // buffer is emptied.
        status = out ? 0 : kConsoleLostStatus;
        return true;
    }
    return false;
}

}  // namespace zantrix
