/*
 * Turns the typed range into a list of single-precision frequencies, or into a message saying why
 * it cannot. makeFrequencyGrid splits the text at its colons, reads the three numbers in double
 * precision, checks them and their count, and only then builds the points. START is read a second
 * time from its text, as a float. The finished list is checked once more, because points that
 * differ in double precision can coincide after rounding.
 */
#include "core/frequency_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/answers.h"

namespace zantrix::sweep {

namespace {

// A decimal number as typed: optional sign, digits with at most one point,
// an optional exponent; nothing else.
bool readNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    std::string_view body = text;
    if (body.front() == '+') body.remove_prefix(1);
    if (body.empty() || body.front() == '+') return false;
    // from_chars takes a minus but no plus, which is why one plus is stripped above. It also
    // accepts "inf", which isfinite rejects, and it stops quietly at trailing text, which the
    // comparison of end catches ("14MHz").
    const auto [end, status] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    return status == std::errc() && end == body.data() + body.size() && std::isfinite(value);
}

// ok keeps its default of false, so a refused grid holds the message and no frequencies.
FrequencyGrid refused(std::string message) {
    FrequencyGrid grid;
    grid.error = std::move(message);
    return grid;
}

}  // namespace

int typedDecimals(std::string_view text) {
    const size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const size_t point = mantissa.find('.');
    long decimals =
        point == std::string_view::npos ? 0 : static_cast<long>(mantissa.size() - point - 1);
    if (exponentAt != std::string_view::npos) {
        long exponent = 0;
        const std::string_view e = text.substr(exponentAt + 1);
        const char* first = e.data() + (!e.empty() && e.front() == '+' ? 1 : 0);
        std::from_chars(first, e.data() + e.size(), exponent);
        // "2.5e-3" has one digit after the point and exponent -3, giving 4; "1.5e2" gives -1,
        // which the clamp raises to 0.
        decimals -= exponent;
    }
    return static_cast<int>(std::clamp(decimals, 0L, 30L));
}

FrequencyGrid makeFrequencyGrid(std::string_view range) {
    const size_t first = range.find(':');
    // A missing first colon leaves second at npos too, so one test below covers both; the other
    // half of it refuses a third colon.
    const size_t second = first == std::string_view::npos ? first : range.find(':', first + 1);
    if (second == std::string_view::npos || range.find(':', second + 1) != std::string_view::npos)
        return refused("the range \"" + std::string(range) +
                       "\" is not START:STOP:STEP (three numbers in MHz)");
    const std::string_view texts[3] = {range.substr(0, first),
                                       range.substr(first + 1, second - first - 1),
                                       range.substr(second + 1)};
    const char* const names[3] = {"START", "STOP", "STEP"};
    double values[3];
    for (int i = 0; i < 3; ++i) {
        if (!readNumber(texts[i], values[i]))
            return refused(std::string(names[i]) + " \"" + std::string(texts[i]) +
                           "\" is not a number");
    }
    const double start = values[0], stop = values[1], step = values[2];
    if (start <= 0) return refused("START must be above 0 MHz");
    if (step <= 0) return refused("STEP must be above 0 MHz");
    if (stop < start) return refused("STOP lies below START");

    // The number of steps to the grid point nearest STOP.
    const double steps = std::floor((stop - start) / step + 0.5);
    // Written as a negated "less than" and placed before the cast to size_t, so that an infinite
    // quotient from a tiny STEP is refused too. 99999 steps still pass, as START makes them 100000
    // points.
    if (!(steps < static_cast<double>(kMaxFrequencies)))
        return refused("the range holds more than " + std::to_string(kMaxFrequencies) +
                       " frequencies");

    // START as the program reads it from the same text.
    float startFloat = 0;
    int errorNumber = 0;
    // A START above 0 as a double can still leave the range of a float, so its sign and finiteness
    // are tested again.
    if (!parseListReal(texts[0], startFloat, errorNumber) || !(startFloat > 0) ||
        !std::isfinite(startFloat))
        return refused("START \"" + std::string(texts[0]) + "\" is not a frequency");

    FrequencyGrid grid;
    grid.decimals = std::max(typedDecimals(texts[0]), typedDecimals(texts[2]));
    const size_t count = static_cast<size_t>(steps) + 1;
    grid.frequenciesMhz.reserve(count);
    grid.frequenciesMhz.push_back(startFloat);
    // Multiplying by i keeps rounding errors from piling up as repeated addition of STEP would.
    for (size_t i = 1; i < count; ++i)
        grid.frequenciesMhz.push_back(static_cast<float>(start + static_cast<double>(i) * step));
    for (size_t i = 1; i < count; ++i) {
        // Near 1000 MHz neighbouring floats lie about 0.00006 apart, so a STEP of 0.00001 would
        // repeat points and is refused here.
        if (!(grid.frequenciesMhz[i] > grid.frequenciesMhz[i - 1]) ||
            !std::isfinite(grid.frequenciesMhz[i]))
            return refused("STEP is too small to part the frequencies in single precision");
    }
    grid.ok = true;
    return grid;
}

}  // namespace zantrix::sweep
