/*
 * Vector arithmetic, number and text formatting, and wire-connection queries on the answer side of
 * the model. Pulses are not stored in an answer set: they are derived from each wire's segment
 * count and its two connection numbers, so the capacity check rebuilds the pulse list to count it.
 * The functions keep no state between calls.
 */
#include "decks/nec_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/model_state.h"
#include "core/pulse_numbering.h"

namespace zantrix::nec {

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }

double distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

std::string shortReal(double value) {
    char buffer[40];
    const float single = static_cast<float>(value);
    if (static_cast<double>(single) == value) {
        // Nine significant digits identify any finite float, so the loop finds a match for one by
        // its last round. 0.235f is already matched at six digits, while the double 0.235 is not a
        // float and goes to the nine-digit form below.
        for (int digits = 6; digits <= 9; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
            if (std::strtof(buffer, nullptr) == single) return buffer;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

Vec3 along(const Vec3& a, const Vec3& b, double fraction) { return a + fraction * (b - a); }

int laterWireJoining(const std::vector<AnswerWire>& wires, int wire, int end) {
    const int k = wire + 1;
    // Connections count wires from 1, so k is also the index of the next wire. An unconnected end
    // holds 0 and never equals k.
    for (size_t v = static_cast<size_t>(k); v < wires.size(); ++v) {
        for (int e = 1; e <= 2; ++e) {
            const int c = e == 1 ? wires[v].connectionOne : wires[v].connectionTwo;
            if (std::abs(c) != k) continue;
            // At end one +k names wire k's end two; at end two, its end one.
            const int named = ((e == 1) == (c > 0)) ? 2 : 1;
            if (named == end) return static_cast<int>(v + 1);
        }
    }
    return 0;
}

std::vector<PulseSite> pulseSites(const std::vector<AnswerWire>& wires) {
    std::vector<PulseSite> sites;
    for (size_t w = 0; w < wires.size(); ++w) {
        const AnswerWire& wire = wires[w];
        const int first = firstPulsePoint(wire.connectionOne == 0);
        const int last = lastPulsePoint(wire.segments, wire.connectionTwo == 0);
        for (int p = first; p <= last; ++p) sites.push_back({static_cast<int>(w), p});
    }
    return sites;
}

std::vector<std::string> wrapWords(const std::string& text, size_t width) {
    std::istringstream words(text);
    std::string word, line;
    std::vector<std::string> lines;
    while (words >> word) {
        for (; word.size() > width; word.erase(0, width)) {
            // The pending line goes out before the pieces of a long word, to keep the order. With
            // width 4, "ab abcdefghij" gives "ab", "abcd", "efgh", "ij". Width must be at least 1,
            // or the word never shrinks.
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, width));
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool needsPrecise(const AnswerSet& a) {
    // A count equal to its limit still fits.
    return a.wires.size() > static_cast<size_t>(kMaxWires) ||
           pulseSites(a.wires).size() > static_cast<size_t>(kMaxPulses) ||
           a.sources.size() > static_cast<size_t>(kMaxSources) ||
           a.loads.size() > static_cast<size_t>(kMaxLoads);
}

}  // namespace zantrix::nec
