/*
 * Turns the program's arguments into sweep options or a single error message. parseCommandLine
 * walks the arguments once from left to right and stops at the first fault; what must be present
 * is checked after the walk, so options and the answer file may come in any order. The default
 * prefix is worked out last, when the path is known.
 */
#include "tools/sweep/command_line.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "tools/sweep/frequency_grid.h"

namespace zantrix::sweep {

namespace {

// Starts from a fresh result, so options already parsed before the fault are not passed on.
ParsedCommandLine failed(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

// from_chars stops at the first character it cannot use, so the end is compared as well: "50x"
// yields 50 but is refused. Empty text, a leading space or plus sign, and a value out of T's range
// also fail.
template <typename T>
bool readWhole(const std::string& text, T& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string usageText() {
    return "usage: zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--precise]\n"
           "                     [--jobs N] [-o PREFIX]\n"
           "  Runs the first pass of the answer file ANSWERS at every frequency of the\n"
           "  range and writes PREFIX.csv, PREFIX.s1p and PREFIX.svg (default prefix: the\n"
           "  answer file's name without its extension, in the current folder).\n"
           "  --z0 OHMS   reference impedance of the SWR and the s1p (default 50)\n"
           "  --precise   the program's precise arithmetic\n"
           "  --jobs N    frequencies computed on N threads (default: the processors)\n";
}

std::string defaultPrefix(const std::string& answersPath) {
    const size_t slash = answersPath.find_last_of('/');
    std::string name = slash == std::string::npos ? answersPath : answersPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "runs/dipole.v2.txt" gives "dipole.v2". A name whose only dot
    // comes first, such as ".txt", stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    SweepOptions& o = parsed.options;
    bool haveRange = false;
    bool havePrefix = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--mhz" || arg == "--z0" || arg == "--jobs" || arg == "-o";
        // This check keeps every args[++i] below within range. The value is taken whatever it
        // looks like: "-o --precise" sets the prefix to "--precise".
        if (takesValue && i + 1 >= args.size()) return failed(arg + " needs a value");
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            parsed.ok = true;
            return parsed;
        } else if (arg == "--mhz") {
            if (haveRange) return failed("--mhz given twice");
            const FrequencyGrid grid = makeFrequencyGrid(args[++i]);
            if (!grid.ok) return failed(grid.error);
            o.frequenciesMhz = grid.frequenciesMhz;
            o.frequencyDecimals = grid.decimals;
            haveRange = true;
        } else if (arg == "--z0") {
            const std::string& text = args[++i];
            double z0 = 0;
            // from_chars also reads "inf" and "nan" as doubles, hence the finiteness test.
            if (!readWhole(text, z0) || !std::isfinite(z0) || !(z0 > 0))
                return failed("--z0 \"" + text + "\" is not an impedance above 0 ohms");
            o.z0 = z0;
        } else if (arg == "--jobs") {
            const std::string& text = args[++i];
            unsigned jobs = 0;
            if (!readWhole(text, jobs) || jobs < 1 || jobs > 1024)
                return failed("--jobs \"" + text + "\" is not a number of threads from 1 to 1024");
            o.jobs = jobs;
        } else if (arg == "-o") {
            o.prefix = args[++i];
            if (o.prefix.empty()) return failed("the prefix is empty");
            havePrefix = true;
        } else if (arg == "--precise") {
            o.precise = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends here too, and a file whose name starts with a dash has to be given
            // as "./-name".
            return failed("unknown option " + arg);
        } else if (!o.answersPath.empty()) {
            return failed("more than one answer file named");
        } else {
            o.answersPath = arg;
        }
    }
    if (o.answersPath.empty()) return failed("no answer file named");
    if (!haveRange) return failed("no frequency range: --mhz START:STOP:STEP");
    if (!havePrefix) o.prefix = defaultPrefix(o.answersPath);
    // A path such as "runs/" has nothing after its last slash and so gives an empty prefix.
    if (o.prefix.empty()) return failed("no prefix follows from \"" + o.answersPath + "\"; use -o");
    parsed.ok = true;
    return parsed;
}

}  // namespace zantrix::sweep
