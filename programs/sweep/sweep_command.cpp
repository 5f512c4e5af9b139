/*
 * Runs one sweep from its options to a table, a picture, an s1p file where the layout has one, and
 * a printed summary. The output files are opened under staged names first, so an unwritable place
 * is reported before any frequency is computed. runSweep then delivers the points in frequency
 * order on the calling thread; the delivery writes each table row at once and adds a few numbers
 * to vectors it shares, without a lock, with the code that draws and summarises afterwards. The
 * files are all closed, then published as a set, and the summary is printed last.
 */
#include "programs/sweep/sweep_command.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include "core/pattern_level.h"
#include "core/staged_file.h"
#include "programs/sweep/band_features.h"
#include "programs/sweep/sweep_chart.h"
#include "programs/sweep/sweep_table.h"

namespace zantrix::sweep {

namespace {

// A bar on a terminal, drawn once the sweep has lasted a moment and then at
// most ten times a second; wiped when the sweep ends.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool enabled)
        : err_(err), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}
    // Also clears the line when an exception leaves the sweep; after an explicit wipe it does
    // nothing more.
    ~ProgressBar() { wipe(); }

    // Clears the bar's line, before anything else is written to the terminal.
    void wipe() {
        // The bar takes 43 columns and " frequencies" 12, so 72 blanks leave 17 for the counts,
        // enough for two numbers of 8 digits and their slash.
        if (drawn_) err_ << '\r' << std::string(72, ' ') << '\r' << std::flush;
        drawn_ = false;
        // Wiping is final: a later update must not draw over the messages that follow.
        enabled_ = false;
    }

    void update(size_t done, size_t total) {
        if (!enabled_ || total == 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(400)) return;
        // The last update passes whatever the time since the previous one, so a visible bar ends
        // full. last_ is read only once drawn_ is set, so it needs no starting value.
        if (drawn_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        drawn_ = true;
        constexpr size_t width = 40;
        // Whole-number division rounds down: 5 of 12 fills 200 / 12 = 16 of the 40 places. done
        // must not exceed total, or the unsigned width - filled would wrap.
        const size_t filled = done * width / total;
        err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
             << done << "/" << total << " frequencies" << std::flush;
    }

private:
    std::ostream& err_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// The part after the last slash, or the whole path when it has none: "runs/dipole.txt" gives
// "dipole.txt".
std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// options.frequenciesMhz must not be empty, since the title reads its first and last elements.
int runSweepFiles(const SweepOptions& options, const SweepLayout& givenLayout,
                  const EvaluatePoint& evaluate, std::ostream& out, std::ostream& err,
                  bool progress) {
    // A copy, because the typed decimals and, for a scatterer, the directions of the first point
    // are filled in here.
    SweepLayout layout = givenLayout;
    layout.frequencyDecimals = options.frequencyDecimals;
    const std::string answersName = fileName(options.answersPath);
    const bool touchstone = hasTouchstone(layout);

    StagedFile csv(options.prefix + ".csv");
    StagedFile svg(options.prefix + ".svg");
    std::unique_ptr<StagedFile> s1p;
    // Stays null when the sweep has no s1p file, so each loop over the files tests the pointer.
    if (touchstone) s1p = std::make_unique<StagedFile>(options.prefix + ".s1p");
    for (const StagedFile* f : {&csv, &svg, s1p.get()}) {
        if (f != nullptr && !f->ok()) {
            err << "zantrix-sweep: " << f->error() << '\n';
            return kStatusCannotWrite;
        }
    }
    if (touchstone) s1p->write(touchstoneHeader(answersName, layout, options.z0));

    // What the picture and the summary keep of each point: a few numbers,
    // whatever the size of the pattern.
    std::vector<ImpedanceSample> samples;
    std::vector<double> frequencies;
    std::vector<PatternSample> patternSamples;
    std::vector<std::vector<double>> crossSections;
    GainPeak peak;
    size_t flagged = 0;
    bool checked = false;

    ProgressBar bar(err, progress);
    const SweepRun run = runSweep(
        options.frequenciesMhz, std::max(1u, options.jobs), evaluate,
        [&](size_t index, SweepPoint&& point) {
            // Index 0 is delivered before the others, so the header precedes every row. It cannot
            // be written earlier, because a scatterer's columns are named after the directions
            // that its first point brings.
            if (index == 0) {
                if (layout.scatterer) layout.directions = point.directions;
                csv.write(csvHeader(layout));
                crossSections.resize(std::min(layout.directions.size(), kChartedDirections));
            }
            csv.write(csvRow(layout, point, options.z0));
            if (touchstone) s1p->write(touchstoneRow(point, options.z0, layout.frequencyDecimals));
            frequencies.push_back(point.frequencyMhz);
            // The feed of parallel sources goes before the first source. A point with neither adds
            // no sample, so samples can be shorter than frequencies.
            if (point.hasFeed) {
                samples.push_back({point.frequencyMhz, point.feedResistance, point.feedReactance,
                                   feedStandingWaveRatio(point, options.z0)});
            } else if (!point.sources.empty()) {
                const SourcePoint& s = point.sources[0];
                samples.push_back({point.frequencyMhz, s.resistance, s.reactance,
                                   standingWaveRatio(s.resistance, s.reactance, options.z0)});
            }
            if (layout.pattern && !layout.scatterer)
                patternSamples.push_back({point.frequencyMhz,
                                          point.hasMaxGain ? point.maxGainDb : NAN,
                                          point.hasFrontToBack ? point.frontToBackDb : NAN});
            // A missing direction is filled with the no-field level, so each curve keeps one value
            // per frequency and stays aligned with frequencies.
            for (size_t d = 0; d < crossSections.size(); ++d)
                crossSections[d].push_back(
                    d < point.crossSections.size() ? point.crossSections[d].total : kNoFieldLevel);
            // The first gain is taken whatever its sign, as a peak may lie below 0 dB. The strict
            // comparison keeps the lowest frequency when two gains are equal.
            if (point.hasMaxGain && (!peak.found || point.maxGainDb > peak.gainDb)) {
                peak.found = true;
                peak.gainDb = point.maxGainDb;
                peak.frequencyMhz = point.frequencyMhz;
                peak.direction = point.maxGainDirection;
            }
            // An empty health means that no check was made. If it is empty at each point, checked
            // stays false and the summary has no health line.
            if (!point.health.empty()) {
                checked = true;
                if (point.health != kHealthSound) ++flagged;
            }
        },
        [&](size_t done, size_t total) { bar.update(done, total); });
    // The bar shares err with the refusal below, so its line is cleared first.
    bar.wipe();

    // Rows of the points below the failed one are already in the staged files; returning before
    // the publishing step keeps them from their final names.
    if (!run.ok) {
        err << "zantrix-sweep: refused: at " << formatReal(options.frequenciesMhz[run.failedIndex])
            << " MHz: " << run.error << "\n";
        return kStatusRefused;
    }

    std::string summary;
    const std::string title =
        "zantrix-sweep: " + (options.title.empty() ? answersName : options.title) + ", " +
        formatReal(options.frequenciesMhz.front()) + " to " +
        formatReal(options.frequenciesMhz.back()) + " MHz";
    if (layout.scatterer) {
        svg.write(scattererChartSvg(title, frequencies, layout.directions, crossSections));
        summary = scattererSummary(frequencies, layout.directions, crossSections, csv.path());
    } else if (layout.sourcePulses.empty()) {
        svg.write(antennaChartSvg(title, samples, {}, options.z0));
        summary = std::to_string(frequencies.size()) +
                  " frequencies of an antenna with no "
                  "voltage source: no impedance, SWR, gain or s1p file\n";
    } else {
        const SweepFeatures features = findFeatures(samples);
        svg.write(antennaChartSvg(title + ", z0 = " + formatReal(options.z0) + " ohms", samples,
                                  features, options.z0, patternSamples));
        summary = antennaSummary(samples, features, peak, layout, options.z0);
    }
    if (checked)
        summary += "Health check: " + std::to_string(flagged) + " of " +
                   std::to_string(frequencies.size()) +
                   " frequencies flagged (see the health "
                   "column)\n";

    // Every file complete before any takes its name.
    for (StagedFile* f : {&csv, s1p.get(), &svg}) {
        if (f != nullptr && !f->close()) {
            err << "zantrix-sweep: " << f->error() << '\n';
            return kStatusCannotWrite;
        }
    }
    std::string error;
    if (!publishTogether({&csv, s1p.get(), &svg}, error)) {
        err << "zantrix-sweep: " << error << '\n';
        return kStatusCannotWrite;
    }
    // Printed after publishing, so the summary never announces files that failed to get their
    // names.
    out << summary;
    out << "Wrote " << csv.path() << (touchstone ? ", " + s1p->path() : std::string()) << ", "
        << svg.path() << '\n';
    return kStatusDone;
}

}  // namespace zantrix::sweep
