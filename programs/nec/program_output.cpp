/*
 * Turns the text of a report into lists of sources and pattern rows by splitting each line at
 * whitespace and matching its fields. A single pass over the lines keeps one piece of state,
 * whether a pattern heading has been met: source lines count only before it, number rows only
 * after it. Reading stops at the first end time.
 */
#include "programs/nec/program_output.h"

#include <charconv>
#include <system_error>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zantrix::nec {

namespace {

// The whole field must be a number: empty text or "12x" gives false, though v is overwritten
// either way.
bool parse(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0';
}

}  // namespace

// Levels are added as powers: 0 and 0 dB give 3.01 dB, while 0 and -999 give 0.
double powerSum(double a, double b) {
    double sum = 0.0;
    for (double level : {a, b})
        if (level > -999.0) sum += std::pow(10.0, level / 10.0);
    return sum > 0.0 ? 10.0 * std::log10(sum) : -999.0;
}

ProgramOutput readProgramOutput(const std::string& report) {
    ProgramOutput out;
    std::istringstream in(report);
    std::string line;
    bool inPattern = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string t; fields >> t;) f.push_back(t);
        if (line.find("*** Antenna Pattern Data ***") != std::string::npos ||
            line.find("*** Radar Cross Section Data ***") != std::string::npos) {
            inPattern = true;
            out.radarCrossSection = line.find("Radar") != std::string::npos;
            continue;
        }
        // The first pass ends with its end time.
        if (f.size() >= 2 && f[0] == "End" && f[1] == "Time") break;
        if (inPattern) {
            double v[6];
            bool row = f.size() == 6;
            // The row test in the loop condition stops at the first field that is no number, so
            // headings and text lines are passed over.
            for (size_t k = 0; row && k < 6; ++k) row = parse(f[k], v[k]);
            if (row) {
                // Fields 3 and 5 must be numbers as well but are not kept.
                out.pattern.push_back({v[0], v[1], v[2], v[4], powerSum(v[2], v[4])});
            }
            continue;
        }
        // "Pulse     =  11", then "Impedance =  R +j  X ohms".
        if (f.size() == 3 && f[0] == "Pulse" && f[1] == "=") {
            // The program prints pulses of at most three digits; anything
            // else is no pulse number.
            int pulse = 0;
            const auto [end, error] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), pulse);
            // A field such as "12a" is turned down whole. The source is still added with pulse 0,
            // so the impedance that follows is not given to the source before it.
            if (error != std::errc() || end != f[2].data() + f[2].size()) pulse = 0;
            out.sources.push_back({pulse, false, 0.0, 0.0});
        } else if (!out.sources.empty() && f.size() >= 2 && f[0] == "Impedance" && f[1] == "=") {
            ProgramSource& s = out.sources.back();
            s.defined = f.size() >= 5 && parse(f[2], s.resistance) && f[3] == "+j" &&
                        parse(f[4], s.reactance);
        }
    }
    return out;
}

}  // namespace zantrix::nec
