/*
 * Takes each run of a deck through the engine and prints a short table for it, while the engine's
 * full text goes to a separate report file. runDeck drives the rest: it reads the deck, turns it
 * into models, returns before opening a report when cards do not map, then analyses the runs in
 * order and hands each accepted result to writeRunSummary. With converge set, an antenna run is
 * analysed again on finer segments and the set of results goes to writeConvergence. Tables go to
 * `out`, notes and error texts to `notes`. A run refused by the engine does not stop the later
 * ones, but it makes the exit status 1.
 */
#include "programs/nec/deck_run.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "core/records.h"
#include "core/staged_file.h"
#include "core/warning_codes.h"
#include "decks/deck_import.h"
#include "report/pattern_peak.h"

namespace zantrix::nec {

namespace {

// A deck is read whole, up to this size.
constexpr size_t kMostDeckBytes = 16u << 20;

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// The sign of the reactance is written before the j and its size after it, so 73.1 - 42.5i reads
// "73.100 -j 42.500". A reactance of zero takes +j.
std::string ohms(const std::complex<double>& z) {
    return fixed(z.real(), 3) + (z.imag() < 0 ? " -j " : " +j ") + fixed(std::fabs(z.imag()), 3);
}

std::string environmentName(const Model& m) {
    switch (m.environment.kind) {
        case Environment::Kind::PerfectGround:
            return "perfect ground";
        case Environment::Kind::RealGround: {
            std::ostringstream s;
            s << "real ground (relative permittivity " << m.environment.relativePermittivity
              << ", conductivity " << m.environment.conductivity << " S/m)";
            return s.str();
        }
        // Free space leaves the switch for the return at the end, so the function has a result
        // whatever the kind holds.
        case Environment::Kind::FreeSpace:
            break;
    }
    return "free space";
}

std::string maximumText(const PatternMaximum& m, bool scatterer) {
    // `have` is tested first because without a field the level is only its starting value and the
    // direction is 0, 0, which would read as a real maximum.
    if (!m.have) return "no field";
    return fixed(m.level, 2) + (scatterer ? " dBsm" : " dBi") + " at zenith " + fixed(m.zenith, 1) +
           ", azimuth " + fixed(m.azimuth, 1);
}

std::string sourceName(const DeckRunModel& run, size_t k) {
    // sourceSegments runs parallel to the sources of a result: entry k belongs to source k. A
    // source past its end prints "-" instead of reading outside the vector.
    if (k >= run.sourceSegments.size()) return "-";
    const auto [tag, segment] = run.sourceSegments[k];
    return "tag " + std::to_string(tag) + " seg " + std::to_string(segment);
}

// setw pads the last column too, so a table row built in a string ends in spaces; they are cut
// here before the row is printed.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string defaultReportPath(const std::string& deckPath) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name. The folder is dropped, which puts the report in the working folder:
    // "decks/yagi.nec" gives "yagi.out".
    std::string name = deckPath.substr(deckPath.find_last_of('/') + 1);
    // Only the last extension goes, so "a.b.nec" becomes "a.b.out". A dot in first place starts a
    // hidden file's name and is kept: ".nec" becomes ".nec.out".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    // A path ending in a slash leaves an empty name, and ".." has been cut to "." by the step
    // above; such names fall back to "deck.out".
    if (name.empty() || name == "." || name == "..") name = "deck";
    return name + ".out";
}

// Finds the strongest sample of each pattern, then keeps the strongest of those. The comparison is
// strict, so of two patterns with equal maxima the earlier one gives the direction.
PatternMaximum patternMaximum(const FrequencyResult& f) {
    PatternMaximum m;
    for (const std::vector<PatternSample>& pattern : f.patterns) {
        // An index equal to the pattern's size means that no sample was chosen, as for an empty
        // pattern, so it is checked before the pattern is read.
        const size_t i =
            report::strongestOf(pattern.size(), [&](size_t k) { return pattern[k].total; });
        if (i < pattern.size() && (!m.have || pattern[i].total > m.level))
            m = {true, pattern[i].total, pattern[i].zenith, pattern[i].azimuth};
    }
    return m;
}

// A structure warning in the deck's terms. Segments shorter than twice the
// radius are either the deck's own (with any added to put a feed on a pulse
// point: fewer segments on its GW card) or made so by --refine: the warning
// says which, and what to change, in place of the dialogue's advice.
std::string deckWarning(const Model& m, int refine, const std::string& text,
                        const std::string& code) {
    // The wire number is read out of the warning's own wording, so this head and the advice below
    // must match the engine's text. If either is not found, or the code is another one, the
    // warning passes through unchanged.
    const std::string head = "the segments of wire ";
    const size_t advice = text.find("; use fewer segments");
    if (code != warning_code::kThickWire || text.compare(0, head.size(), head) != 0 ||
        advice == std::string::npos)
        return text;
    // The text counts wires from 1. A number of 0 wraps to a huge index, which the range check
    // below turns away along with numbers that are too large.
    const size_t wire = std::stoul(text.substr(head.size())) - 1;
    if (wire >= m.wires.size()) return text;
    const ModelWire& w = m.wires[wire];
    const double dx = w.endTwo.x - w.endOne.x, dy = w.endTwo.y - w.endOne.y,
                 dz = w.endTwo.z - w.endOne.z;
    // The segment length before refinement: w.segments is the count in the run's model, to which
    // --refine has not been applied.
    const double own = std::sqrt(dx * dx + dy * dy + dz * dz) / w.segments;
    // For a 1 m wire of 10 segments and radius 0.01 m, `own` is 0.1 m, well above the limit of
    // 0.02 m. With --refine 8 the segments shrink to 0.0125 m, so the refinement is to blame and
    // the second text is returned.
    if (refine <= 1 || own < 2.0 * w.radius)
        return text.substr(0, advice) + "; give fewer segments on the GW card of tag " +
               std::to_string(w.tag) + " (or check that its radius is in metres)";
    return text.substr(0, advice) + "; the deck's own segments (" +
           formatShort(static_cast<float>(own)) + " m) are long enough, --refine " +
           std::to_string(refine) + " made them short: refine less";
}

// `index` counts from 0 and is printed from 1. `refine` only serves to word the warnings, since
// run.model does not carry it.
void writeRunSummary(const DeckRunModel& run, const ModelResult& result, size_t index, int refine,
                     std::ostream& out) {
    const Model& m = run.model;
    const bool scatterer = m.problem == Model::Problem::Scatterer;
    out << "Run " << index + 1 << " (executed at line " << run.executedAt << "): " << m.wires.size()
        << (m.wires.size() == 1 ? " wire, " : " wires, ") << result.pulses.size() << " pulses, "
        << environmentName(m) << ", " << m.frequenciesMhz.size()
        << (m.frequenciesMhz.size() == 1 ? " frequency" : " frequencies");
    if (scatterer) {
        // The wave as the deck's EX 1 gives it.
        const PlaneWave nec = necWave({m.wave.theta, m.wave.phi, m.wave.polarisation});
        out << ", the plane wave of EX 1 at theta " << nec.theta << ", phi " << nec.phi << ", eta "
            << nec.polarisation;
    }
    out << "\n";
    // A warning without a code at the same index gets an empty one, and deckWarning then returns
    // its text as it is.
    for (size_t w = 0; w < result.warnings.size(); ++w)
        out << "Warning: "
            << deckWarning(m, refine, result.warnings[w],
                           w < result.warningCodes.size() ? result.warningCodes[w] : "")
            << "\n";
    // A plane wave feeds no source, so a scatterer has one row per frequency with no source or
    // impedance columns. std::left stays set for the rows below, whereas setw has to be repeated
    // for each cell.
    if (scatterer)
        out << "  " << std::left << std::setw(12) << "MHz"
            << "maximum radar cross section\n";
    else
        out << "  " << std::left << std::setw(12) << "MHz" << std::setw(16) << "source"
            << std::setw(26) << "impedance (ohms)"
            << "maximum gain\n";
    for (const FrequencyResult& f : result.frequencies) {
        const std::string mhz = fixed(f.frequencyMhz, 4);
        // A singular matrix leaves no currents to report; the row says so and the next frequency
        // is still printed.
        if (f.singularMatrix) {
            out << "  " << std::setw(12) << mhz << "the matrix is singular: no solution\n";
            continue;
        }
        const PatternMaximum max = patternMaximum(f);
        // The order matters: no pattern asked for gives "-", and an antenna without fed power has
        // no gain to state. A radar cross section does not depend on fed power, so a scatterer
        // skips that second test.
        const std::string gain = m.patterns.empty()              ? "-"
                                 : f.gainUndefined && !scatterer ? "undefined (no power fed)"
                                                                 : maximumText(max, scatterer);
        if (scatterer) {
            out << "  " << std::setw(12) << mhz << gain << "\n";
        } else {
            // The frequency and the gain belong to all sources together, so they stand only on the
            // first source's row.
            for (size_t k = 0; k < f.sources.size(); ++k) {
                const FeedResult& s = f.sources[k];
                out << "  " << std::setw(12) << (k == 0 ? mhz : "") << std::setw(16)
                    << sourceName(run, k) << std::setw(26)
                    << (s.impedanceDefined ? ohms(s.impedance) : "undefined")
                    << (k == 0 ? gain : "") << "\n";
            }
        }
        for (const std::string& w : f.warnings) out << "Warning: " << w << "\n";
    }
    // The stream is the caller's, so its alignment is put back to the right.
    out << std::right;
}

// results[i] must be the analysis at refinements[i], with at least one result present, because the
// headings come from one vector and the cells from the other.
void writeConvergence(const DeckRunModel& run, const std::vector<int>& refinements,
                      const std::vector<ModelResult>& results, std::ostream& out) {
    out << "  Convergence of the input impedance (the change from the refinement before):\n";
    std::ostringstream head;
    head << "  " << std::left << std::setw(12) << "MHz" << std::setw(16) << "source";
    for (int r : refinements) head << std::setw(36) << (std::to_string(r) + "x segments (ohms)");
    out << trimmed(head.str()) << "\n";
    // The first result sets the rows; the finer ones only fill in cells.
    const ModelResult& first = results.front();
    for (size_t f = 0; f < first.frequencies.size(); ++f) {
        for (size_t k = 0; k < first.frequencies[f].sources.size(); ++k) {
            std::ostringstream row;
            row << std::left << "  " << std::setw(12)
                << (k == 0 ? fixed(first.frequencies[f].frequencyMhz, 4) : "") << std::setw(16)
                << sourceName(run, k);
            // Both are started afresh for each row, so a source is compared only with itself at
            // the same frequency.
            bool havePrevious = false;
            std::complex<double> previous;
            for (const ModelResult& r : results) {
                std::string cell = "-";
                // A finer analysis may have failed or hold fewer entries than the first, so each
                // index is checked before it is used, and the cell stays "-".
                if (f < r.frequencies.size() && !r.frequencies[f].singularMatrix &&
                    k < r.frequencies[f].sources.size() &&
                    r.frequencies[f].sources[k].impedanceDefined) {
                    const std::complex<double> z = r.frequencies[f].sources[k].impedance;
                    cell = ohms(z);
                    // The change is the distance in the complex plane over the size of the new
                    // value: 98 ohms followed by 100 ohms gives 2.00 %. A zero impedance gets no
                    // percentage, as it would divide by zero.
                    if (havePrevious && std::abs(z) > 0.0)
                        cell +=
                            " (" + fixed(100.0 * std::abs(z - previous) / std::abs(z), 2) + " %)";
                    previous = z;
                    havePrevious = true;
                } else {
                    // After a gap the next value has no neighbour to compare with, so it is shown
                    // without a change.
                    havePrevious = false;
                }
                row << std::setw(36) << cell;
            }
            out << trimmed(row.str()) << "\n";
        }
    }
    out << std::right;
}

int runDeck(const RunSettings& settings, std::ostream& out, std::ostream& notes) {
    const BoundedRead read = readBoundedFile(settings.deckPath, kMostDeckBytes, "the deck");
    if (!read.ok) {
        notes << "zantrix-nec: " << read.error << "\n";
        return 2;
    }
    const DeckModels deck = deckModels(read.text);
    // One card that does not map refuses the whole deck, and all blockers are listed at once. This
    // comes before the report is staged, so no report is written.
    if (!deck.ok) {
        notes << "Refused: " << deck.blockers.size()
              << (deck.blockers.size() == 1 ? " card or value" : " cards and values")
              << " of the deck do not map:\n";
        for (const Blocker& b : deck.blockers) notes << "  " << describe(b) << "\n";
        return 1;
    }
    for (const std::string& n : deck.notes) notes << "Note: " << n << "\n";

    // The report is written under a temporary name and renamed into place
    // when every run is in it.
    const std::string reportPath =
        settings.reportPath.empty() ? defaultReportPath(settings.deckPath) : settings.reportPath;
    StagedFile report(reportPath);
    if (!report.ok()) {
        notes << "zantrix-nec: " << report.error() << "\n";
        return 2;
    }
    StagedFileStream reportStream(report);

    out << "zantrix-nec run of " << settings.deckPath << ": " << deck.runs.size()
        << (deck.runs.size() == 1 ? " run" : " runs")
        << (settings.refine > 1 ? ", every wire's segments times " + std::to_string(settings.refine)
                                : "")
        << "\n";
    int refused = 0;
    for (size_t k = 0; k < deck.runs.size(); ++k) {
        const DeckRunModel& run = deck.runs[k];
        for (const std::string& n : run.notes) notes << "Note: run " << k + 1 << ": " << n << "\n";
        // The deck's model is const and is needed again unrefined for the convergence runs, so the
        // options are set on a copy.
        Model model = run.model;
        model.options.refine = settings.refine;
        // The summary prints no efficiency; the report prints it where the
        // model has a loss of its own.
        model.options.efficiency = false;
        if (k > 0) reportStream << "\n";
        const ModelResult result = reportModel(model, reportStream);
        out << "\n";
        if (!result.ok) {
            // The later runs are still analysed and the report is still published; the count
            // decides the exit status at the end.
            ++refused;
            out << "Run " << k + 1 << " (executed at line " << run.executedAt
                << "): refused by the engine, nothing computed\n";
            notes << result.error << "\n";
            continue;
        }
        for (const std::string& n : result.notes)
            notes << "Note: run " << k + 1 << ": " << n << "\n";
        writeRunSummary(run, result, k, settings.refine, out);
        // A scatterer has no input impedance to follow. With refine 3 the table covers 3, 6 and 12
        // times the deck's segments.
        if (settings.converge && model.problem == Model::Problem::Antenna) {
            std::vector<int> refinements{settings.refine, 2 * settings.refine, 4 * settings.refine};
            // The analysis just made serves as the first column, so only the two finer ones are
            // computed. They use analyseModel and add nothing to the report.
            std::vector<ModelResult> results{result};
            for (size_t r = 1; r < refinements.size(); ++r) {
                Model finer = run.model;
                finer.options.refine = refinements[r];
                finer.options.efficiency = false;
                results.push_back(analyseModel(finer));
            }
            writeConvergence(run, refinements, results, out);
        }
    }
    // Text still held in the stream's buffer must reach the staged file before it is closed. If
    // closing fails, publish is not tried.
    reportStream.flush();
    if (!report.close() || !report.publish()) {
        notes << "zantrix-nec: " << report.error() << "\n";
        return 2;
    }
    out << "\nThe program's report of " << (deck.runs.size() == 1 ? "the run" : "every run") << ": "
        << reportPath << "\n";
    if (refused > 0)
        out << refused << " of " << deck.runs.size() << " runs refused by the engine\n";
    return refused > 0 ? 1 : 0;
}

}  // namespace zantrix::nec
