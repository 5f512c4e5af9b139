/*
 * Reads an answer file into a model with its sweep layout, shares the processors and memory among
 * frequencies analysed side by side, and reduces the full analysis of one frequency to a small
 * record. The typed codes and the parallel-feed flag that readSweepModel puts in the context are
 * what analysePoint later reads for each frequency. The split from splitMachine gives
 * prepareSplitThreads its job count and analysePoint its share of threads and memory. A failure
 * comes back as error text in the result.
 */
#include "programs/sweep/analysis_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model_state.h"
#include "core/thread_team.h"
#include "core/warning_codes.h"
#include "matrix/assembly.h"
#include "programs/sweep/point_reduction.h"

namespace zantrix::sweep {

SweepModel readSweepModel(std::string_view answers, Arithmetic arithmetic) {
    SweepModel model;
    ModelOrError read = readAnswerFile(answers, arithmetic);
    if (!read.ok) {
        model.error = read.error;
        return model;
    }
    // Only the model is moved out; the warning codes and source points are still read from the
    // same result below.
    model.input = std::move(read.model);
    SweepLayout& layout = model.layout;
    layout.scatterer = model.input.problem == Model::Problem::Scatterer;
    if (!layout.scatterer)
        for (const VoltageSource& s : model.input.sources)
            layout.sourcePulses.push_back(s.site.pulse);
    layout.pattern = !model.input.patterns.empty();
    layout.loads = !model.input.loads.empty();
    for (const std::string& code : read.warningCodes)
        if (warning_code::isTypedFormCode(code)) model.context.typedCodes.push_back(code);
    const std::vector<VoltageSource>& sources = model.input.sources;
    // Sources count as one parallel feed when there are at least two and each matches the first in
    // point, magnitude and phase. The comparison is exact, so phases of 0 and 360 degrees do not
    // match.
    bool parallel = !layout.scatterer && sources.size() >= 2;
    for (size_t s = 1; parallel && s < sources.size(); ++s)
        parallel = read.sourcePoints[s] == read.sourcePoints[0] &&
                   sources[s].magnitude == sources[0].magnitude &&
                   sources[s].phaseDegrees == sources[0].phaseDegrees;
    layout.parallelFeed = parallel;
    model.context.parallelFeed = parallel;
    model.ok = true;
    return model;
}

SourcePoint sourcePoint(int pulse, bool defined, double resistance, double reactance) {
    SourcePoint sp;
    sp.pulse = pulse;
    // An undefined impedance becomes NAN in both parts, so that it cannot pass for zero ohms.
    sp.resistance = defined ? static_cast<float>(resistance) : NAN;
    sp.reactance = defined ? static_cast<float>(reactance) : NAN;
    return sp;
}

std::string healthCell(const std::vector<std::string>& codes, bool checked) {
    const std::string cell = warning_code::joinWarningCodes(codes);
    // The sound mark needs a check that was made and no codes; an unchecked point without codes
    // keeps an empty cell.
    if (cell.empty() && checked) return kHealthSound;
    return cell;
}

MachineSplit splitMachine(unsigned processors, size_t frequencies, long pulses, double memoryBytes,
                          unsigned jobsAsked, Arithmetic arithmetic) {
    MachineSplit split;
    const unsigned p = std::max(1u, processors);
    const size_t f = std::max<size_t>(1, frequencies);
    unsigned jobs = jobsAsked > 0 ? jobsAsked : p;
    if (arithmetic == Arithmetic::Precise && jobsAsked == 0 && memoryBytes > 0) {
        // A matrix and a tenth more for each job at once.
        const double each = 1.1 * preciseMatrixBytes(pulses);
        // With 10 GB and a 2 GB matrix each job needs 2.2 GB, so 4 fit. A job count asked for
        // skips this limit.
        const double fit = std::floor(memoryBytes / std::max(each, 1.0));
        // At least one job remains even when no matrix fits, and the minimum is taken in double so
        // that a huge fit cannot overflow the cast.
        jobs = static_cast<unsigned>(std::max(1.0, std::min(fit, double(jobs))));
    }
    split.jobs = static_cast<unsigned>(std::min<size_t>(jobs, f));
    if (arithmetic == Arithmetic::Precise) {
        // Whole division: 8 processors over 3 jobs give 2 threads each.
        split.threads = static_cast<int>(std::max(1u, p / split.jobs));
        if (memoryBytes > 0) split.memoryBytes = memoryBytes / split.jobs;
    }
    return split;
}

void prepareSplitThreads(const MachineSplit& split, long pulses, size_t frequencies) {
    if (split.threads <= 1) return;
    // The pulse count is capped before it is narrowed to int.
    const int each = fillThreadsToStart(static_cast<int>(std::min<long>(pulses, 32767)),
                                        split.threads, static_cast<long>(frequencies));
    prepareThreads(static_cast<int>(split.jobs) * each);
}

PointOutcome analysePoint(const Model& given, float frequencyMhz, Arithmetic arithmetic,
                          const PointContext& context, const MachineSplit& split) {
    // A copy, since the frequency and options set below belong to this point alone.
    Model input = given;
    input.frequenciesMhz = {frequencyMhz};
    input.options.threads = split.threads;
    input.options.memoryBytes = split.memoryBytes;
    // The sweep reports no efficiency.
    input.options.efficiency = false;
    // The current table changes no value the sweep reports but the pattern
    // of a current with a zero real part, so it stays as the file asks.
    const AnalysisResult result = analyse(input, arithmetic);

    PointOutcome outcome;
    if (!result.ok) {
        outcome.error = result.error;
        return outcome;
    }
    if (result.singularMatrix) {
        outcome.error = kSingularPoint;
        return outcome;
    }
    SweepPoint& p = outcome.point;
    p.frequencyMhz = frequencyMhz;
    for (const SourceResult& s : result.sources)
        p.sources.push_back(sourcePoint(s.pulse, s.impedanceDefined, s.impedanceRe, s.impedanceIm));
    p.inputPower = static_cast<float>(result.inputPower);
    if (context.parallelFeed && !result.sources.empty()) {
        // V (I1 + I2 + ...)* / |I1 + I2 + ...|^2, its real part the input
        // power's 2 P / |sum|^2.
        double sumRe = 0, sumIm = 0;
        for (const SourceResult& s : result.sources) {
            sumRe += s.currentRe;
            sumIm += s.currentIm;
        }
        // With V = 1 and a current sum of 0.02 - 0.01j, this is 0.0005 and the input power 0.01,
        // giving 40 + 20j ohms. Currents that cancel exactly give NAN.
        const double magnitude2 = sumRe * sumRe + sumIm * sumIm;
        // Any source would serve for the voltage, as a parallel feed has the same one throughout.
        const SourceResult& v = result.sources.front();
        p.hasFeed = true;
        p.feedResistance = magnitude2 > 0 ? 2.0 * result.inputPower / magnitude2 : NAN;
        p.feedReactance =
            magnitude2 > 0 ? (v.voltageIm * sumRe - v.voltageRe * sumIm) / magnitude2 : NAN;
    }

    if (input.problem == Model::Problem::Scatterer) {
        // The CSV holds every direction's cross section.
        p.directions.reserve(result.pattern.size());
        p.crossSections.reserve(result.pattern.size());
        // Both lists grow together, so one index names a direction and its cross section.
        for (const PatternRow& row : result.pattern) {
            p.directions.push_back(
                {static_cast<float>(row.zenith), static_cast<float>(row.azimuth)});
            p.crossSections.push_back({row.total, row.vertical, row.horizontal});
        }
    } else if (!result.gainUndefined) {
        // An antenna keeps its maximum and front-to-back, not the pattern.
        reduceGain(result.pattern, input.environment.kind == Environment::Kind::FreeSpace ? 1 : 2,
                   p);
    }

    // Codes from reading the file come first and recur at each frequency, followed by those of
    // this analysis.
    std::vector<std::string> codes = context.typedCodes;
    codes.insert(codes.end(), result.warningCodes.begin(), result.warningCodes.end());
    if (!result.health.sound && result.health.message.empty())
        codes.push_back(warning_code::kHealth);
    p.health = healthCell(codes, result.health.checked);
    outcome.ok = true;
    return outcome;
}

}  // namespace zantrix::sweep
