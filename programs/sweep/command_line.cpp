/*
 * Turns the program's arguments into checked sweep options or a single error message. The
 * arguments are read once from left to right, and the first fault ends the reading. Whatever
 * depends on the answer path, namely whether a range is required and what the default prefix is,
 * waits until all arguments are read, so options and path may come in any order.
 */
#include "programs/sweep/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/frequency_grid.h"

namespace zantrix::sweep {

namespace {

// The reference impedances taken: beyond them the SWR and S11 of any
// antenna are 1 or -1 to every printed digit.
constexpr double kLeastZ0 = 1e-3;
constexpr double kMostZ0 = 1e6;

// Starts from a fresh object, so none of the options read before the fault reach the caller.
ParsedCommandLine failed(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

// The whole text must be a number: "50ohm" stops after the 0 and is refused, as are empty text, a
// leading blank or plus sign, and a value too large for T. For an unsigned T a minus sign is
// refused too.
template <typename T>
bool readWhole(const std::string& text, T& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The defaults named here are written out by hand and have to be kept in step with SweepOptions.
std::string usageText() {
    return "usage: zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--written]\n"
           "                     [--jobs N] [-o PREFIX] [--title TEXT]\n"
           "       zantrix-sweep DECK.nec [--mhz START:STOP:STEP] [--z0 OHMS] [--jobs N]\n"
           "                     [-o PREFIX] [--title TEXT]\n"
           "  Runs the first pass of the answer file ANSWERS at every frequency of the\n"
           "  range and writes PREFIX.csv, PREFIX.s1p and PREFIX.svg (default prefix: the\n"
           "  answer file's name without its extension, in the current folder).\n"
           "  A NEC-2 deck (a file ending in .nec) is swept as its first run, with the\n"
           "  engine in the precise arithmetic: its FR card's frequencies unless --mhz is\n"
           "  given, its loads of R, L and C evaluated at every frequency.\n"
           "  --z0 OHMS   reference impedance of the SWR and the s1p (default 50)\n"
           "  --written   the written arithmetic (single precision), as zantrix prints it;\n"
           "              by default the precise one, as zantrix --precise prints it\n"
           "  --precise   the precise arithmetic (the default)\n"
           "  --jobs N    frequencies computed on N threads (default: the processors)\n"
           "  --title TEXT  names the model in the picture (default: the first line under\n"
           "              \"About this structure\" after the last answer, else the file)\n";
}

bool isDeckPath(const std::string& path) {
    // A slash after the last dot means the dot belongs to a folder, so "runs.nec/answers" is no
    // deck.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can be as plain char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "nec";
}

std::string defaultPrefix(const std::string& answersPath) {
    const size_t slash = answersPath.find_last_of('/');
    std::string name = slash == std::string::npos ? answersPath : answersPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "in/dipole.v2.txt" gives "dipole.v2". A leading dot is kept,
    // so ".ant" doesn't become empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// A second --mhz is refused, while for --z0, --jobs, -o and --title the last one given counts.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    SweepOptions& o = parsed.options;
    bool haveRange = false;
    bool havePrefix = false;
    bool preciseGiven = false, writtenGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue =
            arg == "--mhz" || arg == "--z0" || arg == "--jobs" || arg == "-o" || arg == "--title";
        // Checked once for every option with a value, so that the ++i in the branches below stays
        // within args. The next argument is taken as the value even if it begins with a dash.
        if (takesValue && i + 1 >= args.size()) return failed(arg + " needs a value");
        // Returns at once, so help needs no answer file or range, and arguments after it aren't
        // looked at.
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
            // from_chars also accepts "inf" and "nan", hence the test for a finite value.
            if (!readWhole(text, z0) || !std::isfinite(z0) || !(z0 > 0))
                return failed("--z0 \"" + text + "\" is not an impedance above 0 ohms");
            // Both bounds are themselves accepted. The message spells them out, so it must change
            // along with the constants.
            if (z0 < kLeastZ0 || z0 > kMostZ0)
                return failed("--z0 " + text +
                              " lies outside the reference impedances taken, 0.001 to 1000000 "
                              "ohms");
            o.z0 = z0;
        } else if (arg == "--jobs") {
            const std::string& text = args[++i];
            unsigned jobs = 0;
            // 0 is refused because in SweepOptions it means that no number was asked for.
            if (!readWhole(text, jobs) || jobs < 1 || jobs > 1024)
                return failed("--jobs \"" + text + "\" is not a number of threads from 1 to 1024");
            o.jobs = jobs;
        } else if (arg == "-o") {
            o.prefix = args[++i];
            if (o.prefix.empty()) return failed("the prefix is empty");
            havePrefix = true;
        } else if (arg == "--title") {
            o.title = args[++i];
        } else if (arg == "--precise") {
            // precise is true by default and can't show what was typed, so separate flags detect
            // the conflict in either order. Repeating the same option is accepted.
            if (writtenGiven) return failed("--precise and --written both given");
            o.precise = true;
            preciseGiven = true;
        } else if (arg == "--written") {
            if (preciseGiven) return failed("--precise and --written both given");
            o.precise = false;
            writtenGiven = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return failed("unknown option " + arg);
        } else if (!o.answersPath.empty()) {
            return failed("more than one answer file named");
        } else {
            o.answersPath = arg;
        }
    }
    if (o.answersPath.empty()) return failed("no answer file named");
    // A deck brings its own band: its FR card's frequencies.
    if (!haveRange && !isDeckPath(o.answersPath))
        return failed("no frequency range: --mhz START:STOP:STEP");
    if (!havePrefix) o.prefix = defaultPrefix(o.answersPath);
    // A path ending in a slash, such as "runs/", leaves no file name and so no prefix.
    if (o.prefix.empty()) return failed("no prefix follows from \"" + o.answersPath + "\"; use -o");
    parsed.ok = true;
    return parsed;
}

}  // namespace zantrix::sweep
