/*
 * Finds the notable points of a swept antenna and puts them, or the cross sections of a scatterer,
 * into text for the reader. For an antenna, findFeatures first reduces the samples to an index and
 * two lists, and antennaSummary then prints these with the same samples, which the index points
 * into. Band edges and resonances lie between computed frequencies, so both come from one
 * straight-line interpolation that also copes with ends that have no value. A scatterer has no
 * port and skips that step: its summary works directly on the levels of each direction.
 */
#include "programs/sweep/band_features.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "programs/sweep/sweep_table.h"
#include "report/pattern_peak.h"

namespace zantrix::sweep {

namespace {

// A comparison with not-a-number is false, so a sample without an SWR ends a band just as one
// above the limit does.
bool inBand(const ImpedanceSample& s) { return s.swr <= kBandSwr; }

// The frequency where the straight line through (fa, va) and (fb, vb)
// takes the value v.
double crossing(double fa, double va, double fb, double vb, double v) {
    // An end without a value (an infinite SWR, or none at all where the
    // source carries no current) puts the crossing at the other end.
    if (!std::isfinite(va)) return fb;
    if (!std::isfinite(vb)) return fa;
    // The two values must differ, which the callers ensure by passing ends on opposite sides of v.
    // From SWR 3.0 at 14.0 to 1.5 at 14.1, the value 2 falls at 14.0 + (-1 / -1.5) * 0.1 =
    // 14.0667.
    return fa + (v - va) / (vb - va) * (fb - fa);
}

std::string mhz(double f) { return formatFixed(f, 4) + " MHz"; }

}  // namespace

// Needs the samples in order of frequency, as each step compares a sample with its direct
// neighbours. An empty vector gives no minimum, no bands and no resonances.
SweepFeatures findFeatures(const std::vector<ImpedanceSample>& samples) {
    SweepFeatures f;
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(samples[i].swr)) continue;
        // The flag is tested first, so index 0 is not compared before a finite SWR has been found
        // there or later. The strict comparison keeps the earliest of equal minima.
        if (!f.hasMinimumSwr || samples[i].swr < samples[f.minimumSwrIndex].swr) {
            f.hasMinimumSwr = true;
            f.minimumSwrIndex = i;
        }
    }

    // Bands: runs of frequencies with SWR <= 2.
    for (size_t i = 0; i < n;) {
        if (!inBand(samples[i])) {
            ++i;
            continue;
        }
        // i and j become the first and last sample of the run; a lone sample in the band has i
        // equal to j.
        size_t j = i;
        while (j + 1 < n && inBand(samples[j + 1])) ++j;
        SwrBand band;
        // These flags also guard the indexing below: samples[i - 1] and samples[j + 1] are read
        // only when the run doesn't touch that end. A neighbour with an infinite SWR puts the edge
        // on the run's own outermost sample.
        band.openBelow = i == 0;
        band.openAbove = j == n - 1;
        band.lowMhz = band.openBelow ? samples[i].frequencyMhz
                                     : crossing(samples[i - 1].frequencyMhz, samples[i - 1].swr,
                                                samples[i].frequencyMhz, samples[i].swr, kBandSwr);
        band.highMhz = band.openAbove
                           ? samples[j].frequencyMhz
                           : crossing(samples[j].frequencyMhz, samples[j].swr,
                                      samples[j + 1].frequencyMhz, samples[j + 1].swr, kBandSwr);
        f.bands.push_back(band);
        i = j + 1;
    }

    // Resonances: X exactly zero at a frequency, or a change of sign between
    // two neighbours.
    for (size_t i = 0; i < n; ++i) {
        const ImpedanceSample& a = samples[i];
        // Tested before the check for a right neighbour, so a zero at the last frequency is still
        // found. The direction comes from the samples on both sides, with 0 for one that doesn't
        // exist: X of -3, 0, 4 gives 4 > -3, a series resonance.
        if (a.reactance == 0.0) {
            const double before = i > 0 ? samples[i - 1].reactance : 0.0;
            const double after = i + 1 < n ? samples[i + 1].reactance : 0.0;
            f.resonances.push_back({a.frequencyMhz, a.resistance, after > before});
            continue;
        }
        if (i + 1 >= n) break;
        const ImpedanceSample& b = samples[i + 1];
        // A zero at b is left to the next round, which records it itself; taking it here too would
        // list it twice.
        if (b.reactance == 0.0 || !((a.reactance < 0) != (b.reactance < 0))) continue;
        // Not-a-number counts as not negative in the sign test, so beside a negative X it looks
        // like a change of sign; this drops such pairs.
        if (!std::isfinite(a.reactance) || !std::isfinite(b.reactance)) continue;
        const double at = crossing(a.frequencyMhz, a.reactance, b.frequencyMhz, b.reactance, 0.0);
        // The fraction of the step at which X vanishes, used to interpolate R. With X from -10 to
        // 30 and R from 40 to 48 between 14.0 and 14.2 MHz, the crossing is at 14.05, t is 0.25
        // and R is 42.
        const double t = (at - a.frequencyMhz) / (b.frequencyMhz - a.frequencyMhz);
        f.resonances.push_back(
            {at, a.resistance + t * (b.resistance - a.resistance), b.reactance > a.reactance});
    }
    return f;
}

// The features must come from these same samples, since minimumSwrIndex is used on them unchecked.
// The SWR, band, resonance and gain parts each print a line of their own when there is nothing to
// report.
std::string antennaSummary(const std::vector<ImpedanceSample>& samples,
                           const SweepFeatures& features, const GainPeak& peak,
                           const SweepLayout& layout, double z0) {
    std::ostringstream out;
    out << samples.size() << " frequencies";
    if (!samples.empty())
        out << " from " << mhz(samples.front().frequencyMhz) << " to "
            << mhz(samples.back().frequencyMhz);
    out << "; impedance and SWR (z0 = " << formatReal(z0) << " ohms) at ";
    if (layout.parallelFeed) {
        out << "the feed of the " << layout.sourcePulses.size() << " sources (pulses";
        for (int pulse : layout.sourcePulses) out << " " << pulse;
        out << "), fed in parallel at one point: V / (the sum of their currents), R from the "
               "total input power\n";
    } else {
        out << "the source on pulse " << (layout.sourcePulses.empty() ? 0 : layout.sourcePulses[0])
            << "\n";
    }

    if (features.hasMinimumSwr) {
        const ImpedanceSample& m = samples[features.minimumSwrIndex];
        // The sign is printed apart from the magnitude, so a reactance of -12.5 reads "-
        // j12.5000".
        out << "Minimum SWR: " << formatFixed(m.swr, 3) << " at " << mhz(m.frequencyMhz)
            << " (Z = " << formatFixed(m.resistance, 4) << (m.reactance < 0 ? " - j" : " + j")
            << formatFixed(std::fabs(m.reactance), 4) << " ohms)\n";
    } else {
        out << "Minimum SWR: none finite (no resistance above 0 ohms, or no current at the "
               "source)\n";
    }

    if (features.bands.empty()) {
        out << "2:1 band: none (the SWR stays above 2)\n";
    } else {
        for (const SwrBand& b : features.bands) {
            out << "2:1 band: " << (b.openBelow ? "at or below " : "") << mhz(b.lowMhz) << " to "
                << (b.openAbove ? "at or above " : "") << mhz(b.highMhz) << ", width "
                << mhz(b.highMhz - b.lowMhz);
            // With an open edge the width covers only the swept part of the band, so it is given
            // as a lower bound.
            if (b.openBelow || b.openAbove) out << " or more (the band reaches the sweep's end)";
            out << "\n";
        }
    }

    if (features.resonances.empty()) {
        out << "Resonance: none (X keeps its sign)\n";
    } else {
        for (const Resonance& r : features.resonances)
            out << "Resonance (" << (r.series ? "series" : "parallel")
                << ", X = 0): " << mhz(r.frequencyMhz) << ", R = " << formatFixed(r.resistance, 2)
                << " ohms\n";
    }

    // Asked before peak.found, so that a missing pattern is told apart from a pattern without any
    // field.
    if (!layout.pattern) {
        out << "Maximum gain: no pattern in the " << (layout.deck ? "deck" : "answer file") << "\n";
    } else if (!peak.found) {
        out << "Maximum gain: no field in any direction\n";
    } else {
        out << "Maximum gain: " << formatFixed(peak.gainDb, 3) << " dBi at "
            << mhz(peak.frequencyMhz) << ", zenith " << formatReal(peak.direction.zenith)
            << ", azimuth " << formatReal(peak.direction.azimuth) << "\n";
    }
    // A single source prints neither note. Three sources without a parallel feed print "Further
    // sources: 2".
    if (layout.sourcePulses.size() > 1 && layout.parallelFeed)
        out << "Each source's own impedance and SWR: in the CSV (feed_ columns for the feed; the "
               "s1p is the feed's)\n";
    else if (layout.sourcePulses.size() > 1)
        out << "Further sources: " << layout.sourcePulses.size() - 1
            << ", fed at different points or with different voltages: the SWR above is source "
               "1's alone, each source's own impedance and SWR are in the CSV; no s1p file (it "
               "holds one port)\n";
    if (layout.loads && layout.circuitLoads)
        out << "Loads: the deck's R, L and C, evaluated at every frequency\n";
    else if (layout.loads)
        out << "Loads: the answer file's R + jX, the same at every frequency\n";
    return out.str();
}

// levels is indexed by direction, then by frequency, and may cover fewer directions than the list
// holds.
std::string scattererSummary(const std::vector<double>& frequenciesMhz,
                             const std::vector<Direction>& directions,
                             const std::vector<std::vector<double>>& levels,
                             const std::string& csvPath) {
    std::ostringstream out;
    out << frequenciesMhz.size() << " frequencies of a scatterer";
    if (directions.empty()) {
        out << ": no pattern in the answer file, so no cross sections; no s1p file\n";
        return out.str();
    }
    out << ": the cross sections of " << directions.size()
        << (directions.size() == 1 ? " direction" : " directions") << " in " << csvPath
        << "; no s1p file (a scatterer has no port)\n";
    for (size_t d = 0; d < levels.size() && d < directions.size(); ++d) {
        out << "Largest cross section at zenith " << formatReal(directions[d].zenith)
            << ", azimuth " << formatReal(directions[d].azimuth) << ": ";
        // Limited to the shorter of the two lists, so that best is a valid index into both.
        const size_t count = std::min(levels[d].size(), frequenciesMhz.size());
        const size_t best = report::strongestOf(count, [&](size_t i) { return levels[d][i]; });
        // An index equal to count stands for no strongest entry, and must be caught before it is
        // used on either list.
        if (best == count) {
            out << "no field at any frequency\n";
        } else {
            out << formatFixed(levels[d][best], 3) << " dBsm at " << mhz(frequenciesMhz[best])
                << "\n";
        }
    }
    if (levels.size() < directions.size())
        out << "(the first " << levels.size() << " directions; the CSV holds them all)\n";
    return out.str();
}

}  // namespace zantrix::sweep
