// The engine on models drawn at random from values sound and hostile (no
// segments, joins to no wire, ends that are not numbers, radii of every
// size, frequencies beyond range, sites anywhere, loads without elements):
// each model is refused with its reasons or analysed with its sites on its
// pulses, never a fault (the sanitizer build runs this too).

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "app/engine.h"

namespace zantrix {
namespace {

// Draws 3000 models from one seeded generator, analyses each and checks the answer by its outcome.
// A refusal must carry reasons and no frequencies; an analysis must match the model's counts and
// keep its sites consistent with the pulse table. The draws share one sequence, so adding,
// removing or reordering one changes the models that follow it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class Draw {
public:
    explicit Draw(unsigned seed) : rng_(seed) {}
    // Picks by index with equal chance, so repeating a value weights it: {0, 1, 1, 2} gives 1 half
    // the time. The list must not be empty, since size() - 1 would wrap round to a huge upper
    // bound.
    template <class T>
    T from(std::initializer_list<T> values) {
        std::uniform_int_distribution<size_t> d(0, values.size() - 1);
        return *(values.begin() + d(rng_));
    }
    // True one time in six on average.
    bool hostile() { return from({false, false, false, false, false, true}); }

private:
    std::mt19937 rng_;
};

// Fills the pulse, wire, point and fraction whichever way the site is named, so the fields that
// `by` does not select may hold nonsense too.
Site drawSite(Draw& d) {
    Site site;
    site.by = d.from({Site::By::Pulse, Site::By::Point, Site::By::Position});
    site.pulse = d.from({-1, 0, 1, 3, 7, 100});
    site.wire = d.from({-1, 0, 0, 1, 2, 5});
    site.point = d.from({-1, 0, 1, 2, 5, 100});
    site.fraction = d.from({-0.1, 0.0, 0.3, 0.5, 1.0, 1.5, kNaN});
    return site;
}

Model drawModel(Draw& d) {
    Model m;
    // Decided once per model, so that extreme values come together and do not spoil nearly every
    // model. A model that is not wild can still be faulty: it may have no wires, two equal wire
    // ends or a site on no pulse.
    const bool wild = d.hostile();
    const int wires = d.from({0, 1, 1, 2, 3});
    for (int i = 0; i < wires; ++i) {
        ModelWire w;
        w.tag = d.from({0, 1, 7});
        w.segments = wild ? d.from({-1, 0, 1, 4, 40000}) : d.from({2, 3, 5, 10});
        w.endOne = {d.from({0.0, 0.1, -0.2}), d.from({0.0, 0.3}), d.from({0.0, 0.1, 0.0})};
        w.endTwo = {d.from({0.0, 0.1, 0.5}), d.from({0.0, 0.3}), d.from({0.0, 0.25, 0.5})};
        if (wild) w.endTwo.y = d.from({0.3, kNaN, kInfinity, 1e300});
        for (WireEnd* join : {&w.joinOne, &w.joinTwo}) {
            join->join = d.from({WireEnd::Join::Free, WireEnd::Join::Free, WireEnd::Join::Free,
                                 WireEnd::Join::Free, WireEnd::Join::Wire, WireEnd::Join::Ground});
            // The index is drawn without regard to i or the number of wires, so a wire may name
            // itself, a later wire or none at all.
            join->wire = d.from({-1, 0, 0, 1, 2, 5});
            join->touchingEnd = wild ? d.from({0, 1, 2, 3}) : d.from({1, 2});
        }
        w.radius = wild ? d.from({0.0, -1.0, 1e-200, 1e200, kNaN, 0.3}) : d.from({0.001, 1e-7});
        w.conductivity = wild ? d.from({0.0, 5.8e7}) : 0.0;
        m.wires.push_back(w);
    }
    m.environment.kind =
        wild ? Environment::Kind::RealGround
             : d.from({Environment::Kind::FreeSpace, Environment::Kind::PerfectGround});
    for (int k = d.from({0, 1, 1, 2}); k > 0; --k)
        m.frequenciesMhz.push_back(wild ? d.from({0.0, -5.0, 1e30, 1e-30, kNaN})
                                        : d.from({30.0, 150.0, 299.8, 1000.0}));
    m.problem =
        d.from({Model::Problem::Antenna, Model::Problem::Antenna, Model::Problem::Scatterer});
    for (int s = d.from({0, 1, 1, 2}); s > 0; --s)
        m.sources.push_back(VoltageSource{drawSite(d), {d.from({1.0, 0.0, 1e300}), 0.0}});
    for (int l = d.from({0, 0, 1, 2}); l > 0; --l) {
        Load load;
        load.site = drawSite(d);
        load.kind = d.from({Load::Kind::Impedance, Load::Kind::SeriesRLC, Load::Kind::ParallelRLC});
        load.resistance = d.from({0.0, 50.0, -10.0});
        load.reactance = d.from({0.0, 10.0});
        load.inductance = d.from({0.0, 1e-6, wild ? -1e-6 : 1e-8});
        load.capacitance = d.from({0.0, 1e-12, wild ? 1e300 : 1e-9});
        m.loads.push_back(load);
    }
    if (d.from({false, true}))
        m.patterns.push_back(PatternRequest{
            {0, d.from({10.0, 45.0}), d.from({0, 3, wild ? 40000 : 7})}, {0, 90, d.from({1, 2})}});
    // The extremes multiply: 40000 segments refined 20000 times make 800 million on one wire, and
    // three such wires make 2.4 billion, beyond a 32-bit int.
    m.options.refine = wild ? d.from({0, -1, 20000}) : d.from({1, 1, 2, 3});
    m.options.memoryBytes = wild ? 100.0 : d.from({0.0, 1e9});
    m.options.threads = d.from({1, 2});
    return m;
}

TEST(EngineHostile, EveryModelIsRefusedOrAnalysedWithItsSitesOnItsPulses) {
    Draw d(20270102);
    int analysed = 0;
    for (int k = 0; k < 3000; ++k) {
        const Model m = drawModel(d);
        const ModelResult r = analyseModel(m);
        SCOPED_TRACE(k);
        if (!r.ok) {
            ASSERT_FALSE(r.error.empty());
            std::istringstream lines(r.error);
            // A reason may not span lines: each line of the error must itself begin with the
            // prefix, and an empty line between reasons fails.
            for (std::string line; std::getline(lines, line);)
                ASSERT_EQ(line.rfind("Refused: ", 0), 0u) << r.error;
            EXPECT_TRUE(r.frequencies.empty());
            continue;
        }
        ++analysed;
        ASSERT_EQ(r.frequencies.size(), m.frequenciesMhz.size());
        for (const auto* sites : {&r.sourceSites, &r.loadSites}) {
            for (const PlacedSite& s : *sites) {
                // Pulses count from 1. These two bounds are ASSERTs because the lookup below
                // indexes with pulse - 1, and going on after a failure would read outside the
                // table.
                ASSERT_GE(s.pulse, 1);
                ASSERT_LE(s.pulse, static_cast<int>(r.pulses.size()));
                const PlacedSite& at = r.pulses[static_cast<size_t>(s.pulse - 1)];
                EXPECT_EQ(at.wire, s.wire);
                EXPECT_EQ(at.point, s.point);
            }
        }
        for (const FrequencyResult& f : r.frequencies) {
            // Without a solution there are no currents or patterns to count, so the sizes are
            // checked for solved frequencies.
            if (f.singularMatrix) continue;
            EXPECT_EQ(f.pulseCurrents.size(), r.pulses.size());
            EXPECT_EQ(f.loadImpedances.size(), m.loads.size());
            EXPECT_EQ(f.patterns.size(), m.patterns.size());
        }
    }
    // The draw reaches the analysis often enough to hold it to the rules.
    EXPECT_GT(analysed, 100);
}

}  // namespace
}  // namespace zantrix
