/*
 * Prepares a sweep from an answer file and computes its single points. readSweepModel reads the
 * input once and derives from it the layout that holds for the whole sweep. analysePoint then
 * takes that same input for each frequency, runs the analysis on a copy and returns either a
 * reduced point or an error text.
 */
#include "tools/sweep/analysis_points.h"

#include <cmath>
#include <vector>

#include "tools/sweep/point_reduction.h"

namespace zantrix::sweep {

SweepModel readSweepModel(std::string_view answers) {
    SweepModel model;
    InputOrError read = readAnswerFile(answers);
    if (!read.ok) {
        model.error = read.error;
        return model;
    }
    // The layout below is derived from model.input, because read.input has been moved from after
    // this line.
    model.input = std::move(read.input);
    SweepLayout& layout = model.layout;
    layout.scatterer = model.input.problemKind == 'S';
    if (!layout.scatterer)
        for (const SourceSpec& s : model.input.sources) layout.sourcePulses.push_back(s.pulse);
    layout.pattern = model.input.pattern;
    layout.loads = !model.input.loads.empty();
    model.ok = true;
    return model;
}

PointOutcome analysePoint(const AnalysisInput& given, float frequencyMhz, Arithmetic arithmetic) {
    AnalysisInput input = given;
    input.frequencyMhz = frequencyMhz;
    // The current table changes no value the sweep reports but the pattern
    // of a current with a zero real part, so it stays as the file asks.
    const AnalysisResult result = analyse(input, arithmetic);

    PointOutcome outcome;
    if (!result.ok) {
        outcome.error = result.error;
        return outcome;
    }
    if (result.singularMatrix) {
        outcome.error = "the loaded impedance matrix is singular: it has no inverse";
        return outcome;
    }
    SweepPoint& p = outcome.point;
    p.frequencyMhz = frequencyMhz;
    for (const SourceResult& s : result.sources) {
        SourcePoint sp;
        sp.pulse = s.pulse;
        // A source with no defined impedance still gets its entry, as NaN, so p.sources keeps the
        // positions of result.sources.
        sp.resistance = s.impedanceDefined ? static_cast<float>(s.impedanceRe) : NAN;
        sp.reactance = s.impedanceDefined ? static_cast<float>(s.impedanceIm) : NAN;
        p.sources.push_back(sp);
    }
    p.inputPower = static_cast<float>(result.inputPower);

    if (input.problemKind == 'S') {
        // The CSV holds every direction's cross section.
        p.directions.reserve(result.pattern.size());
        p.crossSections.reserve(result.pattern.size());
        for (const PatternRow& row : result.pattern) {
            // Both vectors grow in the same pass, so index i names one direction and its cross
            // section.
            p.directions.push_back(
                {static_cast<float>(row.zenith), static_cast<float>(row.azimuth)});
            p.crossSections.push_back({row.total, row.vertical, row.horizontal});
        }
    } else if (!result.gainUndefined) {
        // An antenna keeps its maximum and front-to-back, not the pattern.
        reduceGain(result.pattern, input.environment, p);
    }

    // An unsound result does not fail the point; it only fills health. The fallback "unsound"
    // keeps an empty text free to mean that nothing was checked.
    if (result.health.checked)
        p.health = result.health.sound             ? std::string(kHealthSound)
                   : result.health.message.empty() ? std::string("unsound")
                                                   : result.health.message;
    outcome.ok = true;
    return outcome;
}

}  // namespace zantrix::sweep
