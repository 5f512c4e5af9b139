/*
 * Turns sweep points into the text of the CSV table and the Touchstone file, and computes the
 * reflection and return loss they print. The functions keep no state between calls; what ties them
 * together is the layout. csvHeader and csvRow each walk it on their own, so a column added,
 * dropped or moved in one must change in the other too. Numbers pass through formatReal, and
 * frequencies through gridFrequencyText, which falls back to formatReal when the typed decimals
 * cannot be recovered.
 */
#include "programs/sweep/sweep_table.h"

#include <charconv>
#include <cmath>

#include "core/standing_wave.h"
#include "core/visible_text.h"

namespace zantrix::sweep {

namespace {

// An angle of negative zero would print as "-0" and give the same direction a second column name,
// so it becomes "0".
std::string angleName(float degrees) {
    std::string name = formatReal(degrees);
    return name == "-0" ? "0" : name;
}

// Zenith 90 and azimuth 0 give "z90_a0".
std::string directionName(const Direction& d) {
    return "z" + angleName(d.zenith) + "_a" + angleName(d.azimuth);
}

// A text cell: quoted, with inner quotes doubled, when it holds a comma, a
// quote or a line end.
std::string textCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string cell = "\"";
    for (char c : text) {
        if (c == '"') cell += '"';
        // Line ends become blanks even inside the quotes, so a row always stays on one physical
        // line.
        cell += c == '\r' || c == '\n' ? ' ' : c;
    }
    return cell + '"';
}

}  // namespace

std::string formatReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[48];
    // With 9 significant digits the longest result, such as "-1.23456789e-308", has 16 characters,
    // so the buffer cannot run out and the error code is not examined.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return std::string(buffer, result.ptr);
}

std::string gridFrequencyText(float frequencyMhz, int decimals) {
    if (decimals < 0 || !std::isfinite(frequencyMhz)) return formatReal(frequencyMhz);
    // Rounding recovers the typed grid value only where a unit of the last
    // decimal spans many floats.
    const double unit = std::pow(10.0, -decimals);
    // Both arguments are floats, so this is the spacing of floats, not of doubles. Near 13.52 it
    // is about 9.5e-7, and 16 times that is 1.5e-5: two decimals (0.01) are rounded to the grid,
    // five (0.00001) fall back to formatReal.
    const double ulp = std::nextafter(frequencyMhz, HUGE_VALF) - frequencyMhz;
    if (unit < 16.0 * ulp) return formatReal(frequencyMhz);
    std::string text = formatFixed(frequencyMhz, decimals);
    // Zeros are stripped only behind a decimal point, as "100" must not become "1". "14.50"
    // becomes "14.5", and "14.00" loses its point as well and becomes "14".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The floats are widened before the arithmetic. 100 ohms against z0 = 50 gives 50 / 150, a third.
std::complex<double> reflection(float resistance, float reactance, double z0) {
    const std::complex<double> z(resistance, reactance);
    return (z - z0) / (z + z0);
}

// A magnitude of one third gives 9.54 dB. A magnitude above 1 gives a negative loss, and NaN
// passes through.
double returnLossDb(std::complex<double> gamma) {
    const double magnitude = std::abs(gamma);
    if (magnitude == 0.0) return HUGE_VAL;
    return -20.0 * std::log10(magnitude);
}

std::string csvHeader(const SweepLayout& layout) {
    std::string h = "frequency_mhz";
    if (layout.scatterer) {
        for (const Direction& d : layout.directions) {
            const std::string name = directionName(d);
            h += ",rcs_dbsm_" + name + ",rcs_v_dbsm_" + name + ",rcs_h_dbsm_" + name;
        }
        return h + ",health\n";
    }
    h += ",r_ohm,x_ohm,swr,return_loss_db,input_power_w,max_gain_db,max_gain_zenith,"
         "max_gain_azimuth,front_to_back_db,health";
    // The first source already has the unnumbered columns, so this starts at the second, named
    // from 1: pulses 5 and 12 add "source2_pulse12_r_ohm" and its fellows.
    for (size_t s = 1; s < layout.sourcePulses.size(); ++s) {
        const std::string name =
            "source" + std::to_string(s + 1) + "_pulse" + std::to_string(layout.sourcePulses[s]);
        h += "," + name + "_r_ohm," + name + "_x_ohm," + name + "_swr";
    }
    if (layout.parallelFeed) h += ",feed_r_ohm,feed_x_ohm,feed_swr";
    return h + "\n";
}

std::string csvRow(const SweepLayout& layout, const SweepPoint& point, double z0) {
    std::string row = gridFrequencyText(point.frequencyMhz, layout.frequencyDecimals);
    auto cell = [&row](const std::string& value) {
        row += ',';
        row += value;
    };
    // Each cell begins with its comma, so a run of commas alone is that many empty cells.
    auto empty = [&row](int count) { row.append(static_cast<size_t>(count), ','); };
    if (layout.scatterer) {
        // Counts the layout's directions, not the point's, so that a point with fewer cross
        // sections still fills every column of the header.
        for (size_t i = 0; i < layout.directions.size(); ++i) {
            if (i < point.crossSections.size()) {
                const DirectionLevel& l = point.crossSections[i];
                cell(formatReal(l.total));
                cell(formatReal(l.vertical));
                cell(formatReal(l.horizontal));
            } else {
                empty(3);
            }
        }
        cell(textCell(point.health));
        row += '\n';
        return row;
    }
    auto sourceCells = [&](size_t s) {
        if (s >= point.sources.size()) return empty(3);
        const SourcePoint& src = point.sources[s];
        cell(formatReal(src.resistance));
        cell(formatReal(src.reactance));
        cell(formatReal(standingWaveRatio(src.resistance, src.reactance, z0)));
    };
    sourceCells(0);
    if (point.sources.empty()) {
        empty(1);
    } else {
        const SourcePoint& first = point.sources[0];
        cell(formatReal(returnLossDb(reflection(first.resistance, first.reactance, z0))));
    }
    cell(formatReal(point.inputPower));
    if (point.hasMaxGain) {
        cell(formatReal(point.maxGainDb));
        cell(formatReal(point.maxGainDirection.zenith));
        cell(formatReal(point.maxGainDirection.azimuth));
    } else {
        empty(3);
    }
    if (point.hasFrontToBack) {
        cell(formatReal(point.frontToBackDb));
    } else {
        empty(1);
    }
    cell(textCell(point.health));
    for (size_t s = 1; s < layout.sourcePulses.size(); ++s) sourceCells(s);
    // The layout decides whether the columns exist and the point whether they hold values, which
    // keeps all rows equally long.
    if (layout.parallelFeed) {
        if (point.hasFeed) {
            cell(formatReal(point.feedResistance));
            cell(formatReal(point.feedReactance));
            cell(formatReal(feedStandingWaveRatio(point, z0)));
        } else {
            empty(3);
        }
    }
    row += '\n';
    return row;
}

double feedStandingWaveRatio(const SweepPoint& point, double z0) {
    return standingWaveRatio(point.feedResistance, point.feedReactance, z0);
}

// One port has one impedance to describe, so several sources that are not fed in parallel get no
// file.
bool hasTouchstone(const SweepLayout& layout) {
    return !layout.scatterer && (layout.sourcePulses.size() == 1 || layout.parallelFeed);
}

std::string touchstoneHeader(const std::string& answersName, const SweepLayout& layout, double z0) {
    std::string h = "! zantrix-sweep of " + visibleText(answersName) + ": S11 at ";
    if (layout.parallelFeed) {
        h += "the feed of the sources on pulses";
        for (int pulse : layout.sourcePulses) h += " " + std::to_string(pulse);
        h += ", in parallel at one point\n";
    } else {
        h += "the source on pulse " +
             (layout.sourcePulses.empty() ? std::string("?")
                                          : std::to_string(layout.sourcePulses[0])) +
             "\n";
    }
    if (layout.loads) h += "! lumped loads: the answer file's R + jX at every frequency\n";
    // touchstoneRow must agree with this line: frequency in MHz, then S11 as real and imaginary
    // parts against z0.
    return h + "# MHZ S RI R " + formatReal(z0) + "\n";
}

std::string touchstoneRow(const SweepPoint& point, double z0, int frequencyDecimals) {
    // A frequency where the source carries no current has no impedance and
    // so no S11; Touchstone has no way to write that, so it has no line.
    std::complex<double> g;
    if (point.hasFeed) {
        if (!std::isfinite(point.feedResistance) || !std::isfinite(point.feedReactance)) return "";
        // Computed here in double, because reflection takes floats and would narrow the feed's
        // values.
        const std::complex<double> z(point.feedResistance, point.feedReactance);
        g = (z - z0) / (z + z0);
    } else {
        // A point without a source throws std::out_of_range here.
        const SourcePoint& s = point.sources.at(0);
        if (!std::isfinite(s.resistance) || !std::isfinite(s.reactance)) return "";
        g = reflection(s.resistance, s.reactance, z0);
    }
    return gridFrequencyText(point.frequencyMhz, frequencyDecimals) + " " + formatReal(g.real()) +
           " " + formatReal(g.imag()) + "\n";
}

}  // namespace zantrix::sweep
