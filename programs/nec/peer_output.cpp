#include "programs/nec/peer_output.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/pattern_level.h"

namespace zantrix::nec {

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string f;
    while (in >> f) out.push_back(f);
    return out;
}

bool number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0';
}

// The fields of a line as numbers, when the first `count` of them are.
bool numbers(const std::vector<std::string>& f, size_t count, std::vector<double>& v) {
    if (f.size() < count) return false;
    v.assign(count, 0.0);
    for (size_t i = 0; i < count; ++i)
        if (!number(f[i], v[i])) return false;
    return true;
}

// A whole-number field (a segment or tag number) read as an int; false for
// a value that is not one or lies outside what an int holds.
bool whole(double v, int& out) {
    if (!(std::fabs(v) <= 2147483647.0) || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

PeerOutput readPeerOutput(const std::string& text) {
    PeerOutput out;
    std::istringstream in(text);
    std::string line;
    enum class Section { None, Segments, Inputs, Pattern } section = Section::None;
    double wavelength = 1.0;
    std::vector<double> v;
    while (std::getline(in, line)) {
        if (line.find("SEGMENTATION DATA") != std::string::npos) {
            section = Section::Segments;
            continue;
        }
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            section = Section::Inputs;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            section = Section::Pattern;
            continue;
        }
        if (line.find("DATA CARD No") != std::string::npos ||
            line.find("CURRENTS AND LOCATION") != std::string::npos ||
            line.find("POWER BUDGET") != std::string::npos) {
            section = Section::None;
        }
        if (const size_t at = line.find("WAVELENGTH:"); at != std::string::npos) {
            const auto f = fields(line.substr(at + 11));
            if (!f.empty()) number(f[0], wavelength);
        }
        if (line.find("PLANE WAVE - THETA") != std::string::npos) out.scattering = true;
        const auto f = fields(line);
        switch (section) {
            case Section::Segments:
                // SEG X Y Z LENGTH ALPHA BETA RADIUS I- I I+ TAG
                if (int seg = 0, tag = 0;
                    numbers(f, 12, v) && whole(v[0], seg) && whole(v[11], tag))
                    out.segments.push_back({seg, {v[1], v[2], v[3]}, v[4], tag});
                break;
            case Section::Inputs:
                // TAG SEG V.re V.im I.re I.im Z.re Z.im Y.re Y.im P
                if (int tag = 0, seg = 0; numbers(f, 8, v) && whole(v[0], tag) && whole(v[1], seg))
                    out.sources.push_back({tag, seg, v[6], v[7]});
                break;
            case Section::Pattern:
                // THETA PHI VERTC HORIZ TOTAL ...
                if (numbers(f, 5, v)) out.pattern.push_back({v[0], v[1], v[2], v[3], v[4]});
                break;
            case Section::None:
                break;
        }
    }
    // A plane wave's pattern is the cross section over the squared
    // wavelength, in dB: in dBsm it gains 20 log10 of the wavelength.
    if (out.scattering) {
        const double shift = 20.0 * std::log10(wavelength);
        for (PeerDirection& d : out.pattern) {
            for (double* level : {&d.vertical, &d.horizontal, &d.total})
                if (hasField(*level)) *level += shift;
        }
    }
    return out;
}

}  // namespace zantrix::nec
