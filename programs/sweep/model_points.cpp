/*
 * Runs the engine on copies of a structured model, first to learn the shape of a sweep's results
 * and then for the results at a given frequency. prepareModelSweep analyses a cut-down copy and
 * keeps just the layout and the notes, while analyseModelPoint analyses the model at one frequency
 * and reduces the result to a sweep point. The two share no state and leave the given model as it
 * was. Both hand a refusal of the engine back as error text, with ok still false.
 */
#include "programs/sweep/model_points.h"

#include "programs/sweep/point_reduction.h"

namespace zantrix::sweep {

ModelSweep prepareModelSweep(const Model& given) {
    ModelSweep sweep;
    Model model = given;
    // The layout reads nothing beyond the first frequency's result. An empty list stays empty, as
    // resize(1) would put a zero frequency into it.
    if (!model.frequenciesMhz.empty()) model.frequenciesMhz.resize(1);
    model.options.efficiency = false;
    // An antenna's pattern is not needed for the layout.
    if (model.problem == Model::Problem::Antenna) model.patterns.clear();
    const ModelResult r = analyseModel(model);
    if (!r.ok) {
        sweep.error = r.error;
        return sweep;
    }
    SweepLayout& layout = sweep.layout;
    layout.scatterer = given.problem == Model::Problem::Scatterer;
    if (!layout.scatterer)
        for (const PlacedSite& s : r.sourceSites) layout.sourcePulses.push_back(s.pulse);
    // Taken from the given model, because an antenna's copy has lost its patterns by now.
    layout.pattern = !given.patterns.empty();
    layout.loads = !given.loads.empty();
    layout.circuitLoads = layout.loads;
    layout.deck = true;
    // A scatterer's grid, as the engine walks it.
    if (layout.scatterer && !r.frequencies.empty())
        for (const std::vector<PatternSample>& pattern : r.frequencies[0].patterns)
            for (const PatternSample& s : pattern)
                layout.directions.push_back(
                    {static_cast<float>(s.zenith), static_cast<float>(s.azimuth)});
    sweep.notes = r.notes;
    sweep.ok = true;
    return sweep;
}

PointOutcome analyseModelPoint(const Model& given, float frequencyMhz, const MachineSplit& split) {
    Model model = given;
    model.frequenciesMhz = {frequencyMhz};
    model.options.threads = split.threads;
    model.options.memoryBytes = split.memoryBytes;
    // The sweep reports no efficiency.
    model.options.efficiency = false;
    const ModelResult r = analyseModel(model);
    PointOutcome outcome;
    if (!r.ok) {
        outcome.error = r.error;
        return outcome;
    }
    const FrequencyResult& f = r.frequencies.front();
    // A singular matrix fails this point before its sources or patterns are read.
    if (f.singularMatrix) {
        outcome.error = kSingularPoint;
        return outcome;
    }
    SweepPoint& p = outcome.point;
    p.frequencyMhz = frequencyMhz;
    for (const FeedResult& s : f.sources)
        p.sources.push_back(
            sourcePoint(s.site.pulse, s.impedanceDefined, s.impedance.real(), s.impedance.imag()));
    p.inputPower = static_cast<float>(f.inputPower);
    std::vector<Direction> directions;
    std::vector<DirectionLevel> levels;
    for (const std::vector<PatternSample>& pattern : f.patterns)
        for (const PatternSample& s : pattern) {
            directions.push_back({static_cast<float>(s.zenith), static_cast<float>(s.azimuth)});
            levels.push_back({s.total, s.vertical, s.horizontal});
        }
    if (model.problem == Model::Problem::Scatterer) {
        p.directions = std::move(directions);
        p.crossSections = std::move(levels);
    } else if (!f.gainUndefined) {
        // The number tells reduceGain where the back lies: for a maximum at zenith 60, azimuth 0
        // it is zenith 120, azimuth 180 in free space (1), but zenith 60, azimuth 180 over ground
        // (2).
        const int environment = model.environment.kind == Environment::Kind::FreeSpace ? 1 : 2;
        reduceGain(directions, levels, environment, p);
    }
    // The warnings of the whole run come first, then those of this frequency.
    std::vector<std::string> codes = r.warningCodes;
    codes.insert(codes.end(), f.warningCodes.begin(), f.warningCodes.end());
    p.health = healthCell(codes, false);
    outcome.ok = true;
    return outcome;
}

}  // namespace zantrix::sweep
