/*
 * Turns an AnswerSet into the text of an answer file, one answer to a line with its explanation
 * beside it. writeAnswers walks the set in the dialogue's order and hands each answer to a Lines
 * object, which pads, cuts and accumulates the text. Reals pass through listReal, except the
 * radius, which radiusField fits to its fixed columns. Since answers are recognised by their
 * position alone, a line added, dropped or moved shifts the meaning of those after it.
 */
#include "programs/nec/answer_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zantrix::nec {

namespace {

// The dialogue reads at most 132 characters of a line.
constexpr size_t kLineLimit = 132;
// Characters kept for the answer before its comment: "2.0" is followed by 16 blanks, while an
// answer of 19 characters or more gets a single blank.
constexpr size_t kCommentColumn = 19;

class Lines {
public:
    void add(const std::string& answer, const std::string& comment) {
        std::string line = answer;
        if (!comment.empty()) {
            line +=
                std::string(line.size() < kCommentColumn ? kCommentColumn - line.size() : 1, ' ');
            line += comment;
        }
        // The cut comes after the comment is appended, so it is the comment's tail that is lost as
        // long as the answer itself is shorter than the limit.
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        text_ += line + "\n";
    }
    std::string text() const { return text_; }

private:
    std::string text_;
};

std::string point(const Vec3& p) {
    return listReal(p.x) + " " + listReal(p.y) + " " + listReal(p.z);
}

// Describes the typed connection number c at one end (1 or 2) of a wire counted from 1. The wire's
// own number negated means the ground, so it is tested before the general sign rule. For example,
// -3 at end one of wire 5 gives end one of wire 3, and -3 at end two gives end two of wire 3.
std::string connectionText(int c, int wire, int end, const std::vector<AnswerWire>& wires) {
    if (c == -wire) return "joined to its own image in the ground";
    if (c != 0) {
        // At end one +k names wire k's end two; at end two +k names its end one.
        const bool otherEndTwo = (end == 1) == (c > 0);
        return "joins end " + std::string(otherEndTwo ? "two" : "one") + " of wire " +
               std::to_string(std::abs(c));
    }
    // A free end as typed may still be joined by a later wire.
    const int later = laterWireJoining(wires, wire - 1, end);
    if (later != 0) return "0, the junction is typed at wire " + std::to_string(later);
    return "free";
}

void addRanges(Lines& out, const AngleRange& zenith, const AngleRange& azimuth) {
    const auto range = [](const AngleRange& r) {
        return listReal(r.start) + " " + listReal(r.step) + " " + std::to_string(r.count);
    };
    out.add(range(zenith), "Zenith angle: initial, increment, number");
    out.add(range(azimuth), "Azimuth angle: initial, increment, number");
}

}  // namespace

// Zero is answered first, which also drops the sign of a negative zero. Otherwise a missing point
// is put before any exponent, so "2e-05" becomes "2.0e-05" and "2" becomes "2.0".
std::string listReal(double value) {
    if (value == 0.0) return "0.0";
    std::string s = shortReal(value);
    if (s.find('.') == std::string::npos) {
        const size_t e = s.find('e');
        if (e == std::string::npos)
            s += ".0";
        else
            s.insert(e, ".0");
    }
    return s;
}

// Generates fixed and exponent candidates, reads each one back and keeps the one nearest the
// radius. For 0.0001234 the fixed "0.000123" is off by 4e-7, so the exact "1.234E-4" replaces it.
std::string radiusField(double radius) {
    std::string best;
    double bestError = INFINITY;
    auto consider = [&](const std::string& s) {
        if (s.size() != 8 || s.find('.') == std::string::npos) return;
        const double error = std::fabs(std::strtod(s.c_str(), nullptr) - radius);
        // The strict comparison keeps the earlier candidate on a tie: 0.001 stays "0.001000"
        // although "1.000E-3" is equally exact.
        if (error < bestError) {
            bestError = error;
            best = s;
        }
    };
    char buffer[64];
    // Seven decimals would already need nine characters, so six is the most worth trying.
    for (int decimals = 0; decimals <= 6; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, radius);
        std::string s = buffer;
        if (decimals == 0) s += ".";
        consider(s);
    }
    for (int decimals = 0; decimals <= 4; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*e", decimals, radius);
        std::string s = buffer;
        // Drop the exponent's plus sign and leading zeros: "1.5e-04" -> "1.5e-4".
        const size_t e = s.find('e');
        std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
        if (mantissa.find('.') == std::string::npos) mantissa += ".";
        const bool negative = exponent[0] == '-';
        // Only leading signs and zeros are skipped, so "-10" keeps its "10"; an exponent of "+00"
        // has nothing left and is written as "0".
        size_t digits = exponent.find_first_not_of("+-0");
        std::string expDigits = digits == std::string::npos ? "0" : exponent.substr(digits);
        consider(mantissa + "E" + (negative ? "-" : "") + expDigits);
    }
    return best;
}

std::string writeAnswers(const AnswerSet& a) {
    Lines out;
    const int wireCount = static_cast<int>(a.wires.size());
    out.add(std::to_string(wireCount),
            needsPrecise(a) ? "Number of wires; beyond the written capacities (26 wires, 72 "
                              "pulses): run it with zantrix --precise"
                            : "Number of wires");
    for (int w = 1; w <= wireCount; ++w) {
        const AnswerWire& wire = a.wires[w - 1];
        const std::string name = "Wire " + std::to_string(w);
        out.add(std::to_string(wire.segments),
                name + ": number of segments" +
                    (wire.origin.empty() ? "" : " (" + wire.origin + " of the deck)"));
        out.add(point(wire.endOne), name + ": end one (X,Y,Z)");
        out.add(std::to_string(wire.connectionOne),
                name + " end one: " + connectionText(wire.connectionOne, w, 1, a.wires));
        out.add(point(wire.endTwo), name + ": end two (X,Y,Z)");
        out.add(std::to_string(wire.connectionTwo),
                name + " end two: " + connectionText(wire.connectionTwo, w, 2, a.wires));
        out.add(radiusField(wire.radius), "  " + name + ": radius (m), columns 1-8");
    }
    out.add("N", "Change geometry");
    out.add(listReal(a.frequencyMhz), "Frequency (MHz)");
    out.add(a.ground ? "2" : "1",
            a.ground ? "Environment: perfect ground" : "Environment: free space");
    // The two kinds of run answer different questions here: a scatterer gives the wave's direction
    // and polarisation, an antenna the count of excitations and then one line for each.
    if (a.scatterer) {
        out.add("S", "Scatterer: a plane wave of 1 V/m");
        out.add(listReal(a.wave.theta) + " " + listReal(a.wave.phi),
                "The wave arrives from theta, phi (degrees)");
        out.add(listReal(a.wave.polarisation), "Polarisation from vertical (degrees)");
    } else {
        out.add("A", "Antenna");
        out.add(std::to_string(a.sources.size()), "Number of excitations");
        for (const AnswerSource& s : a.sources)
            out.add(std::to_string(s.pulse) + " " + listReal(s.volts) + " " + listReal(s.phase),
                    "Pulse " + std::to_string(s.pulse) + ": voltage, phase (degrees)" +
                        (s.origin.empty() ? "" : "; the deck's " + s.origin));
    }
    out.add(a.currents ? "Y" : "N", "Current printout");
    out.add(a.pattern ? "Y" : "N", "Radiation pattern");
    // The angle lines exist only after a "Y"; after an "N" the next answer is the number of loads.
    if (a.pattern) {
        addRanges(out, a.zenith, a.azimuth);
    }
    out.add(std::to_string(a.loads.size()), "Number of loads");
    for (const AnswerLoad& l : a.loads)
        out.add(
            std::to_string(l.pulse) + " " + listReal(l.resistance) + " " + listReal(l.reactance),
            "Pulse " + std::to_string(l.pulse) + ": resistance, reactance (ohms)" +
                (l.origin.empty() ? "" : "; the deck's " + l.origin));
    // Each further pattern is a "Y" with its own two angle lines, and the "N" after the loop ends
    // the series.
    for (const auto& [zenith, azimuth] : a.furtherPatterns) {
        out.add("Y", "Change Pattern: another pattern from the same currents");
        addRanges(out, zenith, azimuth);
    }
    out.add("N", "Change Pattern");
    out.add("N", "Change Excitation");
    out.add("N", "Change Control: the run ends here");
    std::string text = out.text();
    // The program stops after the last answer and reads no further line:
    // the structure's own description follows it.
    if (!a.comments.empty()) {
        // Appended to the finished text instead of through Lines, so these lines are neither
        // padded nor cut to the line limit.
        text += "\nAbout this structure (after the last answer, not read by the program):\n";
        for (const std::string& c : a.comments) text += "  " + c + "\n";
    }
    return text;
}

}  // namespace zantrix::nec
