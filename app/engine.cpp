/*
 * Turns a model given as data into results: it checks the model, lays out its segments and pulses,
 * and then, for each frequency, builds and factors the matrix, applies the excitation and collects
 * currents, powers and patterns. The public functions near the end create a PreparedModel, call
 * prepare and go on only when it returns true; then come solveMatrixAt, excite and collect, in
 * that order, since each reads what the one before left in the state. Two states are kept side by
 * side: a single-precision one that the dialogue's checks, warnings and echoes read, and a
 * double-precision one that is solved. Model lists count from 0, while the tables of both states,
 * the pulses and the connection numbers count from 1, hence the many index shifts.
 */
#include "app/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/driver.h"
#include "app/health.h"
#include "app/passes.h"
#include "app/pulse_places.h"
#include "core/answers.h"
#include "core/model_state.h"
#include "core/pulse_numbering.h"
#include "core/records.h"
#include "core/thread_team.h"
#include "core/warning_codes.h"
#include "farfield/pattern.h"
#include "geometry/geometry_checks.h"
#include "geometry/geometry_report.h"
#include "geometry/segmentation.h"
#include "geometry/wire_input.h"
#include "matrix/assembly.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/networks.h"
#include "setup/program_control.h"
#include "setup/time_stamps.h"
#include "setup/wire_conductivity.h"
#include "solution/linear_solver.h"
#include "solution/source_report.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

// The counts of the structure's tables (wires, pulses, sources, loads,
// pattern angles) are 16-bit numbers.
constexpr long kMostCount = 32767;

// Takes a long so that int counts, 16-bit numbers and pulse totals share one conversion; a size_t
// is cast by its caller first.
std::string str(long n) { return std::to_string(n); }

// A double in the shortest form that reads back as the same double.
std::string number(double v) {
    char text[32];
    // Seventeen significant digits are enough to bring back any finite double, so the loop ends
    // with a faithful text at the latest there. 0.1 stops at one digit; 0.25 gives "0.2" at one
    // digit and stops at two. A NaN equals nothing, itself included, so it runs through all
    // seventeen rounds and is still printed, which the refusal messages rely on.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// Worked in double precision from the model's own coordinates, not from the narrowed ones.
// Coordinates that are not finite give a length that is not finite either, which checkWires tests
// for.
double lengthOf(const ModelWire& w) {
    const double dx = w.endTwo.x - w.endOne.x, dy = w.endTwo.y - w.endOne.y,
                 dz = w.endTwo.z - w.endOne.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Where the pulses of one wire lie in the global numbering: pulses first to
// first + pulses - 1, centred on the segment points from firstPoint on (0
// when end one is joined, 1 when it is free).
struct WireLayout {
    int segments = 0;
    bool freeOne = true, freeTwo = true;
    // Numbers run on from wire to wire: with 3 pulses on the first wire and 4 on the second, first
    // is 1 and then 4. A wire without pulses gets the number the next wire starts at too, and its
    // own range is empty.
    int first = 1;
    int pulses = 0;
    // Needed in both directions: pulse = first + point - firstPoint(), and point = pulse - first +
    // firstPoint().
    int firstPoint() const { return firstPulsePoint(freeOne); }
    int lastPoint() const { return lastPulsePoint(segments, freeTwo); }
};

// The layout of every wire with each wire's segments multiplied by refine;
// the total number of pulses in `total` (a long: the sum may exceed what
// the tables take before it is refused).
std::vector<WireLayout> layoutOf(const Model& model, int refine, long& total) {
    std::vector<WireLayout> layout;
    total = 0;
    for (const ModelWire& w : model.wires) {
        WireLayout l;
        // The product is formed as a long and cut to one above the limit, so it fits an int and
        // still reads as too many. The cut value is not the one to show a user: checkWires forms
        // the product again for its message.
        l.segments = static_cast<int>(std::min<long>(long{w.segments} * refine, kMostCount + 1));
        l.freeOne = w.joinOne.join == WireEnd::Join::Free;
        l.freeTwo = w.joinTwo.join == WireEnd::Join::Free;
        // Cut like the segments, while total keeps the uncut sum that checkWires compares with the
        // pulse limit.
        l.first = static_cast<int>(std::min<long>(total + 1, kMostCount + 1));
        l.pulses = static_cast<int>(pulsesOnWire(l.segments, l.freeOne, l.freeTwo));
        // A wire whose pulse count is zero or below must not pull the total back, or the next
        // wire's numbers would overlap those already given out.
        total += l.pulses > 0 ? l.pulses : 0;
        layout.push_back(l);
    }
    return layout;
}

std::string wireName(const Model& model, int index) {
    std::string name = "wire index " + str(index);
    // The index is tested because this name also goes into refusals about wires that do not exist;
    // such an index is printed without a tag. A tag of 0 counts as no tag.
    if (index >= 0 && index < static_cast<int>(model.wires.size()) && model.wires[index].tag != 0)
        name += " (tag " + str(model.wires[index].tag) + ")";
    return name;
}

// A site resolved to a pulse, or why it cannot be.
struct Placement {
    // Holds a real place just when fault is empty, so callers test fault before they use site. A
    // note can accompany a placed site and tells the user that the pulse is not simply the point
    // that was asked for.
    PlacedSite site;
    std::string fault;  // empty when placed
    std::string note;
};

// The wire and segment point pulse `pulse` is centred on.
PlacedSite placePulse(const std::vector<WireLayout>& layout, int pulse) {
    // When no wire holds the number, the result carries the pulse but leaves wire and point at
    // their defaults, so callers pass numbers already known to lie in the layout.
    PlacedSite site;
    site.pulse = pulse;
    for (size_t w = 0; w < layout.size(); ++w) {
        const WireLayout& l = layout[w];
        // Ranges of neighbouring wires do not overlap, and a wire without pulses has an empty
        // range and cannot match, so the first hit is the one wire that owns the pulse.
        if (pulse >= l.first && pulse < l.first + l.pulses) {
            site.wire = static_cast<int>(w);
            // With first 4 and a free end one (firstPoint 1), pulse 5 is centred on point 5 - 4 +
            // 1 = 2.
            site.point = pulse - l.first + l.firstPoint();
            break;
        }
    }
    return site;
}

// The pulse on segment point `point` of wire `wire`. A free end carries no
// pulse of its own; where a later wire is joined to it, that wire's pulse
// at the junction is taken (the first such wire's), with a note.
Placement placePoint(const Model& model, const std::vector<WireLayout>& layout, int wire,
                     int point) {
    // The tests run from the outside in: the wire index, then the point's range, then the points
    // that carry a pulse, and last the free ends. Each step relies on the one before, as the
    // layout is indexed right after the first test.
    Placement p;
    if (wire < 0 || wire >= static_cast<int>(layout.size())) {
        p.fault = "names wire index " + str(wire) + ", but the structure has " +
                  str(static_cast<long>(layout.size())) + " wires (indices from 0)";
        return p;
    }
    const WireLayout& l = layout[static_cast<size_t>(wire)];
    if (point < 0 || point > l.segments) {
        p.fault = "names segment point " + str(point) + " of " + wireName(model, wire) +
                  ", which has points 0 to " + str(l.segments);
        return p;
    }
    if (point >= l.firstPoint() && point <= l.lastPoint()) {
        p.site = placePulse(layout, l.first + point - l.firstPoint());
        return p;
    }
    // A point that is on the wire but outside its pulse range is one of the two free ends, so
    // anything other than point 0 is end two.
    const int end = point == 0 ? 1 : 2;
    // A junction names an earlier wire, so only wires after this one can be joined to its free
    // end. The scan goes in wire order and returns at the first match, which settles the choice
    // where several wires meet.
    for (size_t j = static_cast<size_t>(wire) + 1; j < model.wires.size(); ++j) {
        const ModelWire& later = model.wires[j];
        for (int e = 1; e <= 2; ++e) {
            const WireEnd& join = e == 1 ? later.joinOne : later.joinTwo;
            if (join.join != WireEnd::Join::Wire || join.wire != wire || join.touchingEnd != end)
                continue;
            const WireLayout& lj = layout[j];
            // The junction's pulse sits at the joined end of the later wire: its first pulse when
            // it is joined by its end one, its last when joined by its end two.
            p.site = placePulse(layout, e == 1 ? lj.first : lj.first + lj.pulses - 1);
            p.note = "segment point " + str(point) + " of " + wireName(model, wire) +
                     " is a free end joined by " + wireName(model, static_cast<int>(j)) +
                     ": the pulse of the junction, " + str(p.site.pulse) + ", is taken";
            return p;
        }
    }
    p.fault = "names segment point " + str(point) + " of " + wireName(model, wire) +
              ", a free end, which carries no pulse (its pulses lie on points " +
              str(l.firstPoint()) + " to " + str(l.lastPoint()) + ")";
    return p;
}

// A site of the model resolved on the structure refined by `refine`:
// By::Pulse through the unrefined numbering (`plain`) to its wire and point,
// a point multiplied by refine, a position to the nearest pulse of its wire.
Placement placeSite(const Model& model, const std::vector<WireLayout>& plain,
                    const std::vector<WireLayout>& layout, long plainTotal, const Site& site,
                    int refine) {
    Placement p;
    switch (site.by) {
        case Site::By::Pulse: {
            // Checked against the unrefined total, because a pulse number in the model refers to
            // the structure as given, before the segments are multiplied.
            if (site.pulse < 1 || site.pulse > plainTotal) {
                p.fault = "names pulse " + str(site.pulse) +
                          ", but the pulse number must lie between 1 and " + str(plainTotal);
                return p;
            }
            if (refine == 1) {
                p.site = placePulse(layout, site.pulse);
                return p;
            }
            // The number is turned into a wire and point first, since refinement renumbers the
            // pulses but keeps the points in place. On a single wire of 4 segments with free ends
            // and refine 3, pulse 2 lies on point 2, which becomes point 6 of 12 and so pulse 6.
            const PlacedSite at = placePulse(plain, site.pulse);
            p = placePoint(model, layout, at.wire, at.point * refine);
            return p;
        }
        case Site::By::Point:
            // Cut to one above the largest segment count, so an oversized point fits an int and is
            // then refused by placePoint as off the wire.
            return placePoint(
                model, layout, site.wire,
                static_cast<int>(std::min<long>(long{site.point} * refine, kMostCount + 1)));
        case Site::By::Position:
            break;
    }
    if (site.wire < 0 || site.wire >= static_cast<int>(layout.size())) {
        p.fault = "names wire index " + str(site.wire) + ", but the structure has " +
                  str(static_cast<long>(layout.size())) + " wires (indices from 0)";
        return p;
    }
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused as
    // well.
    if (!(site.fraction >= 0.0 && site.fraction <= 1.0)) {
        p.fault = "names the position " + number(site.fraction) + " along " +
                  wireName(model, site.wire) + ": a position lies from 0 (end one) to 1 (end two)";
        return p;
    }
    const WireLayout& l = layout[static_cast<size_t>(site.wire)];
    // Without this return the clamping below would pick a point from an empty range and number a
    // pulse the wire does not have.
    if (l.pulses < 1 || l.segments < 1) {
        p.fault =
            "names a position along " + wireName(model, site.wire) + ", which carries no pulse";
        return p;
    }
    // The position in segments from end one. A fraction of 0.5 on 5 segments gives 2.5, which
    // lround takes away from zero to point 3, half a segment from the place asked for.
    const double asked = site.fraction * l.segments;
    long point = std::lround(asked);
    // A position at or near a free end moves to the nearest point that carries a pulse: fraction 0
    // on a wire with a free end one goes to point 1, a whole segment away.
    if (point < l.firstPoint()) point = l.firstPoint();
    if (point > l.lastPoint()) point = l.lastPoint();
    p.site = placePulse(layout, l.first + static_cast<int>(point) - l.firstPoint());
    const double segmentLength = lengthOf(model.wires[static_cast<size_t>(site.wire)]) / l.segments;
    // Measured from the place asked for to the point finally taken, after the clamping, so it
    // includes both the rounding and any move off a free end. The difference is in segments and is
    // scaled to metres.
    p.site.shift = std::fabs(asked - static_cast<double>(point)) * segmentLength;
    p.note = "the position " + number(site.fraction) + " along " + wireName(model, site.wire) +
             " is taken to pulse " + str(p.site.pulse) + " on segment point " + str(point) + ", " +
             number(p.site.shift) + " m from it";
    return p;
}

// The impedance of a load at `frequencyMhz` (ohms): R + jX as given, R +
// jwL + 1/(jwC) in series, 1 / (1/R + 1/(jwL) + jwC) in parallel, a zero
// element absent.
std::complex<double> loadImpedanceAt(const Load& load, double frequencyMhz, double pi) {
    // The angular frequency in radians per second, from a frequency in MHz; inductance and
    // capacitance are thus in henries and farads.
    const double w = 2.0 * pi * frequencyMhz * 1.0E6;
    const std::complex<double> j{0.0, 1.0};
    switch (load.kind) {
        case Load::Kind::Impedance:
            return {load.resistance, load.reactance};
        // Elements in series add as impedances. 50 ohms with 1 microhenry at 10 MHz gives about 50
        // + j62.8. The test on the capacitance also keeps the reciprocal from dividing by zero: 0
        // means no capacitor here, not an open circuit.
        case Load::Kind::SeriesRLC: {
            std::complex<double> z{load.resistance, 0.0};
            if (load.inductance != 0.0) z += j * (w * load.inductance);
            if (load.capacitance != 0.0) z += 1.0 / (j * (w * load.capacitance));
            return z;
        }
        case Load::Kind::ParallelRLC:
            break;
    }
    // Elements in parallel add as admittances, and a resistance of 0 means no resistor rather than
    // a short. 100 ohms beside an inductor of 100 ohms reactance gives 0.01 - j0.01 S, so 50 + j50
    // ohms. A load with all three elements at 0 would leave y at zero; checkSites refuses it
    // beforehand.
    std::complex<double> y{0.0, 0.0};
    if (load.resistance != 0.0) y += 1.0 / load.resistance;
    if (load.inductance != 0.0) y += 1.0 / (j * (w * load.inductance));
    if (load.capacitance != 0.0) y += j * (w * load.capacitance);
    return 1.0 / y;
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// For the single-precision state and the dialogue's checks; the solved structure takes the same
// ends through widened, without this rounding.
Point3 narrowed(const Vector3& v) {
    return Point3{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

BasicPoint3<double> widened(const Vector3& v) { return BasicPoint3<double>{v.x, v.y, v.z}; }

// The model checked, its structure segmented and its sites placed: what
// every frequency's analysis starts from.
class PreparedModel {
public:
    // With `report`, every step also writes its records as the program's
    // dialogue and report writers do.
    // The double-precision model is `state` when given, else its own.
    PreparedModel(const Model& model, Dialogue* report, PreciseModelState* state = nullptr)
        : model_(model), report_(report) {
        // A state passed in belongs to the caller and has to outlive this object; that is how
        // solveModelMatrix and exciteModel share one factored matrix between two objects. The
        // model is held by reference and must outlive it too.
        if (state == nullptr) {
            own_ = std::make_unique<PreciseModelState>();
            state = own_.get();
        }
        precise_ = state;
    }

    // What prepare does besides the checks and the placing of the sites.
    enum class Scope {
        Everything,  // the structure segmented, its warnings and pulse places
        Structure,   // the structure segmented, for the dialogue, which has warned
        Sites,       // nothing: the double-precision model keeps its structure and factors
    };
    // Checks the model; false with every reason in result.error.
    bool prepare(ModelResult& result, Scope scope = Scope::Everything);

    // The records of the geometry stage: the wires as typed, their
    // warnings and the geometry table.
    void reportStructure();

    // The analysis at one frequency into `out`.
    void analyseAt(double frequencyMhz, ModelResult& result, FrequencyResult& out);

    // Its steps: the control data, the loads and the matrix, loaded and
    // factored (false when singular); the excitation with the output
    // options, the currents and the input power; the results.
    bool solveMatrixAt(double frequencyMhz, FrequencyResult& out);
    // Needs the factors that solveMatrixAt left in the double-precision state, either through this
    // object or through an earlier one on the same state.
    void excite();
    // Reads the currents, so it follows excite. It appends to the warnings that solveMatrixAt
    // already put into out.
    void collect(ModelResult& result, FrequencyResult& out);

private:
    // Records the reason and lets the checks go on, so that one attempt tells the user everything
    // that is wrong. A check that refuses must therefore leave values the later checks can still
    // work with.
    void refuse(const std::string& reason) { reasons_.push_back(reason); }
    void checkWires();
    void checkControl();
    void checkSites(ModelResult& result);
    void checkOutput();
    void checkNetworks(const ModelResult& result);
    void segment();

    void reportPassInput(const FrequencyResult& out, float wavelength);
    void warnAll(const std::vector<std::string>& warnings, const std::vector<std::string>& codes,
                 size_t from);

    // Where a value exists here in double precision and in typed_ in single precision, the
    // solution takes it from here and the echoes take it from typed_.
    const Model& model_;
    Dialogue* report_;
    // The factor on every wire's segments, held at 1 or more even when the option is refused.
    int refine_ = 1;
    // One entry for each fault found. prepare appends to this and to the pulse lists below without
    // clearing them, so each object is prepared once.
    std::vector<std::string> reasons_;
    // plain_ is the numbering of the structure as given, which pulse numbers in the model refer
    // to; layout_ is that of the refined structure that is solved. They are equal when refine_ is
    // 1.
    std::vector<WireLayout> plain_, layout_;
    long plainTotal_ = 0, total_ = 0;
    // The structure as the wire dialogue keeps it (single precision), for
    // the dialogue's own checks and warnings of the input.
    std::unique_ptr<ModelState> typed_ = std::make_unique<ModelState>();
    // Empty when the caller supplied the state; precise_ is the pointer to use in both cases.
    std::unique_ptr<PreciseModelState> own_;
    PreciseModelState* precise_ = nullptr;
    // 1 for free space, 2 for a perfect ground, 3 for a real ground, the codes environmentOf reads
    // back.
    int16_t environment_ = 1;
    // One pulse for each source and each load, in the model's order, with 0 for a site that was
    // refused. excite and solveMatrixAt index them in step with the model's lists.
    std::vector<int> sourcePulses_, loadPulses_;
    std::vector<PulseNetwork> networks_;  // the model's networks on their pulses
};

void PreparedModel::checkWires() {
    // Fills the single-precision state wire by wire, as typing the wires would, because each wire
    // is judged against those before it. checkControl and the warnings in prepare read the
    // finished state, so this check comes first.
    ModelState& typed = *typed_;
    const Model& m = model_;
    // Returns at once, since the 16-bit wire count and the wire tables could not take such a list.
    if (static_cast<long>(m.wires.size()) > typed.capacity.wires) {
        refuse("the structure has " + str(static_cast<long>(m.wires.size())) +
               " wires: the tables hold " + str(typed.capacity.wires) + " wires");
        return;
    }
    typed.wireCount = static_cast<int16_t>(m.wires.size());
    const int limit = pulseLimit(typed);
    // A structure with too many pulses is refused here but its wires are still examined one by
    // one. The tables then get room for the wires and none for pulses, which is why segmentWire
    // below also depends on this flag.
    const bool fits = total_ <= limit;
    if (!fits)
        refuse("the structure has " + str(total_) +
               " pulses: " + pulseLimitText(typed, typed.wireCount, total_));
    typed.growStructureTables(typed.wireCount, fits ? static_cast<int>(total_) : 0);

    for (int i = 0; i < typed.wireCount; ++i) {
        const ModelWire& w = m.wires[static_cast<size_t>(i)];
        const WireLayout& l = layout_[static_cast<size_t>(i)];
        const int n = i + 1;
        const std::string name = wireName(m, i) + ": ";
        bool sound = true;
        // Does two things: it records the refusal under the wire's name and marks the wire as
        // unsound, so that it is not segmented.
        auto fault = [&](const std::string& reason) {
            refuse(name + reason);
            sound = false;
        };
        if (w.segments < 1) fault("a wire needs at least 1 segment");
        // Tests the full product, not the cut one in the layout, so the message can show it: 10000
        // segments at refine 4 are refused as 40000.
        if (long{w.segments} * refine_ > kMostCount)
            fault(str(long{w.segments} * refine_) + " segments: a wire holds at most " +
                  str(kMostCount));

        // The connection numbers of both ends, left at 0 (free) for an end whose junction is
        // refused, so that the remaining checks of this wire have a defined value to work on.
        int c[2] = {0, 0};
        const WireEnd* joins[2] = {&w.joinOne, &w.joinTwo};
        const Vector3* ends[2] = {&w.endOne, &w.endTwo};
        for (int e = 0; e < 2; ++e) {
            const char* endName = e == 0 ? "end one" : "end two";
            if (!finite(*ends[e]))
                fault(std::string(endName) + " has a coordinate that is not a number");
            const WireEnd& join = *joins[e];
            if (join.join == WireEnd::Join::Wire && join.touchingEnd != 1 &&
                join.touchingEnd != 2) {
                fault(std::string(endName) + " touches end " + str(join.touchingEnd) + " of " +
                      wireName(m, join.wire) + ": a wire has ends 1 and 2");
                continue;
            }
            // A junction names an earlier wire by its index; the connection
            // number it becomes is then one the dialogue takes.
            const int number = connectionOf(join, e + 1, n);
            // The index is tested besides the connection number because the number can hide a bad
            // one: wire index -1 becomes connection 0, which reads as a free end. Being below i
            // also rules out a wire joined to itself.
            const bool earlier =
                join.join != WireEnd::Join::Wire || (join.wire >= 0 && join.wire < i);
            if (!earlier || !isValidConnection(number, n)) {
                fault(std::string(endName) + " is joined to " + wireName(m, join.wire) +
                      ": a junction names an earlier wire, an index from 0 to " + str(i - 1) +
                      (i == 0 ? " (wire index 0 has none)" : ""));
                continue;
            }
            c[e] = number;
        }
        const double length = lengthOf(w);
        // The negated comparison catches a NaN length, and the second test an infinite one; a
        // length of exactly 0 gets its own message.
        if (!(length > 0.0) || !std::isfinite(length))
            fault(length == 0.0 ? "the wire has zero length: end two must differ from end one"
                                : "the wire's length is not a finite number");
        // The ends against the ground and the junctions, as the dialogue
        // judges them, in its order: end one, then end two.
        for (int e = 0; e < 2; ++e) {
            const Point3 p = narrowed(*ends[e]);
            // End two is judged with end one's connection number, whereas end one is judged with 0
            // in that place.
            const std::string below = belowGroundFault(typed, n, p, e == 0 ? 0 : c[0]);
            if (!below.empty()) fault(below);
            const std::string joined = connectionFault(typed, n, e + 1, c[e], p);
            if (!joined.empty()) fault(joined);
            // The end is stored after its own checks, and even when it has a fault. Later code
            // reads these entries back: reportStructure echoes the ends, and segment takes the
            // connection numbers from here.
            typed.wireEndX(n, e + 1) = p.x;
            typed.wireEndY(n, e + 1) = p.y;
            typed.wireEndZ(n, e + 1) = p.z;
            typed.wireEndConnection(n, e + 1) = static_cast<int16_t>(c[e]);
        }
        if (w.segments >= 1) {
            // The combination of segments and junctions refuses the wire only while it carries
            // fewer than two pulses. The count is that of the refined layout, so refining can lift
            // a wire out of this refusal.
            const std::string combination = combinationFault(typed, n, l.segments, c[0], c[1]);
            if (!combination.empty() && l.pulses < 2) fault(combination);
        }
        const double r = w.radius;
        // The square has its own tests because a usable radius can have an unusable square: 1e-200
        // squares to 0 and 1e200 to infinity. Only a radius that passes all of them is compared
        // with the wire's length.
        if (!(r > 0.0) || !std::isfinite(r * r) || !(r * r > 0.0)) {
            fault("the radius " + number(r) + " m is not a positive number whose square is one");
        } else if (r > length) {
            fault("the radius " + number(r) + " m is larger than the wire itself (" +
                  number(length) + " m long): the thin-wire model would give meaningless results");
        }
        if (!(w.conductivity >= 0.0) || !std::isfinite(w.conductivity))
            fault("a wire conductivity of " + number(w.conductivity) +
                  " S/m: a conductivity is at least 0 (0 for a perfect conductor)");
        typed.wireRadius(n) = static_cast<float>(r);
        typed.wireConductivity(n) = w.conductivity;
        // Segmenting writes pulses into the tables, so it needs a wire without faults and tables
        // that were given room for them.
        if (sound && fits) {
            segmentWire(typed, static_cast<int16_t>(n), static_cast<int16_t>(l.segments),
                        narrowed(w.endOne), static_cast<int16_t>(c[0]), narrowed(w.endTwo),
                        static_cast<int16_t>(c[1]));
        } else {
            // Later junctions are judged against this wire's segment length.
            typed.segmentLength(n) = static_cast<float>(length / (l.segments > 0 ? l.segments : 1));
            // Keeps the running pulse count moving past a wire that was not segmented, cut to what
            // its 16-bit field can hold.
            typed.pulseCount = static_cast<int16_t>(
                std::min<long>(typed.pulseCount + (l.pulses > 0 ? l.pulses : 0), kMostCount));
        }
    }
}

void PreparedModel::checkControl() {
    const Model& m = model_;
    switch (m.environment.kind) {
        case Environment::Kind::FreeSpace:
            environment_ = 1;
            break;
        case Environment::Kind::PerfectGround:
            environment_ = 2;
            break;
        case Environment::Kind::RealGround:
            environment_ = 3;
            // Negated again so that NaN is refused along with values below 1. An infinite value
            // passes the first test and needs the second.
            if (!(m.environment.relativePermittivity >= 1.0) ||
                !std::isfinite(m.environment.relativePermittivity))
                refuse("the relative permittivity of a ground is at least 1");
            if (!(m.environment.conductivity >= 0.0) || !std::isfinite(m.environment.conductivity))
                refuse("the conductivity of a ground is at least 0 S/m");
            // Stored in the single-precision state for the echo and the warnings; solveMatrixAt
            // copies the ground from there for the solution.
            typed_->ground =
                GroundConstants{m.environment.relativePermittivity, m.environment.conductivity};
            // The direction is looked at only when the angle is finite; checkSites refuses an
            // angle that is not, so it gets one message rather than two.
            if (m.problem == Model::Problem::Scatterer && std::isfinite(m.wave.theta) &&
                waveLeavesGround(m.wave.theta))
                refuse(upwardWaveRefusal());
            break;
    }
    typed_->environment = environment_;
    {
        // Judged on the structure already typed in, which is one reason why the wires are checked
        // before the control data.
        const std::string fault = environmentFault(*typed_, environment_);
        if (!fault.empty()) refuse("the environment: " + fault);
    }
    if (m.frequenciesMhz.empty()) refuse("the model has no frequency to analyse at");
    for (size_t k = 0; k < m.frequenciesMhz.size(); ++k) {
        const double f = m.frequenciesMhz[k];
        const std::string name =
            "frequency " + str(static_cast<long>(k)) + " (" + number(f) + " MHz): ";
        // Catches zero, negative and NaN frequencies and goes on with the next, so the wave
        // quantities are not worked out from them.
        if (!(f > 0.0)) {
            refuse(name + "the frequency must be above 0 MHz");
            continue;
        }
        // The dialogue's rule, on the frequency as its single-precision
        // field holds it (the echo of the report and the checks of the
        // structure against the wavelength take it so), and the same in
        // double precision.
        const float typed = static_cast<float>(f);
        // Both precisions must work, as the warnings and echoes use the float. 1e-50 MHz is
        // positive as a double but becomes 0 as a float, and is refused here.
        if (!waveQuantitiesFinite(waveQuantities(precise_->pi, f)) || !(typed > 0.0f) ||
            !waveQuantitiesFinite(waveQuantities(typed_->pi, typed)))
            refuse(name + "the frequency lies outside the range the program can compute");
    }
}

void PreparedModel::checkSites(ModelResult& result) {
    const Model& m = model_;
    // Adds one entry to the pulse list whether the site is placed or refused, so the list stays in
    // step with the model's. A refused site yields a default PlacedSite, and the caller stores
    // that in the result, which keeps those lists aligned as well.
    auto place = [&](const Site& site, const std::string& what, std::vector<int>& pulses) {
        const Placement p = placeSite(m, plain_, layout_, plainTotal_, site, refine_);
        if (!p.fault.empty()) {
            refuse(what + " " + p.fault);
            pulses.push_back(0);
            return PlacedSite{};
        }
        if (!p.note.empty()) result.notes.push_back(what + ": " + p.note);
        pulses.push_back(p.site.pulse);
        return p.site;
    };
    // Sources are read for an antenna and the wave for a scatterer; the data of the other kind is
    // ignored, even if it holds bad values.
    if (m.problem == Model::Problem::Antenna) {
        if (static_cast<long>(m.sources.size()) > kMostCount)
            refuse(str(static_cast<long>(m.sources.size())) + " sources: at most " +
                   str(kMostCount));
        // The loop stops at the table limit, so an excessive list costs one refusal and not one
        // message for each entry beyond it.
        for (size_t s = 0; s < m.sources.size() && s < size_t{kMostCount}; ++s) {
            const std::string what = "source " + str(static_cast<long>(s));
            result.sourceSites.push_back(place(m.sources[s].site, what, sourcePulses_));
            const std::complex<double> v = m.sources[s].volts;
            if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
                refuse(what + " has a voltage that is not a finite number");
        }
    } else if (!std::isfinite(m.wave.theta) || !std::isfinite(m.wave.phi) ||
               !std::isfinite(m.wave.polarisation)) {
        refuse("the plane wave has an angle that is not a finite number");
    }
    if (static_cast<long>(m.networks.size()) > kMostCount)
        refuse(str(static_cast<long>(m.networks.size())) + " networks: at most " + str(kMostCount));
    // place needs a list to fill, so the ports get this local one. checkNetworks takes the port
    // pulses from result.networkSites instead, where each network has its pair.
    std::vector<int> portPulses;
    for (size_t k = 0; k < m.networks.size() && k < size_t{kMostCount}; ++k) {
        const std::string what = "network " + str(static_cast<long>(k));
        const PlacedSite one = place(m.networks[k].one, what + " port one", portPulses);
        const PlacedSite two = place(m.networks[k].two, what + " port two", portPulses);
        result.networkSites.emplace_back(one, two);
    }
    if (static_cast<long>(m.loads.size()) > kMostCount)
        refuse(str(static_cast<long>(m.loads.size())) + " loads: at most " + str(kMostCount));
    for (size_t k = 0; k < m.loads.size() && k < size_t{kMostCount}; ++k) {
        const Load& load = m.loads[k];
        const std::string what = "load " + str(static_cast<long>(k));
        result.loadSites.push_back(place(load.site, what, loadPulses_));
        if (!std::isfinite(load.resistance) || !std::isfinite(load.reactance) ||
            !std::isfinite(load.inductance) || !std::isfinite(load.capacitance))
            refuse(what + " has a value that is not a finite number");
        // A load given as a plain impedance is exempt, because loadImpedanceAt does not read its
        // inductance and capacitance.
        if (load.kind != Load::Kind::Impedance && (load.inductance < 0.0 || load.capacitance < 0.0))
            refuse(what + " has a negative inductance or capacitance");
        if (load.kind == Load::Kind::ParallelRLC && load.resistance == 0.0 &&
            load.inductance == 0.0 && load.capacitance == 0.0)
            refuse(what + " is a parallel circuit without any element: an open circuit");
    }
}

// The networks on the pulses checkSites placed their ports on, each value
// checked: a line needs a finite impedance other than 0, a finite length
// and a finite velocity factor above 0; a two-port finite admittances; the
// two ports distinct pulses.
void PreparedModel::checkNetworks(const ModelResult& result) {
    // Depends on checkSites having filled result.networkSites under the same loop bound; each
    // index k below has its pair there.
    const Model& m = model_;
    auto finite = [](std::complex<double> v) {
        return std::isfinite(v.real()) && std::isfinite(v.imag());
    };
    for (size_t k = 0; k < m.networks.size() && k < size_t{kMostCount}; ++k) {
        const Network& n = m.networks[k];
        const std::string what = "network " + str(static_cast<long>(k));
        PulseNetwork p;
        p.pulseOne = result.networkSites[k].first.pulse;
        p.pulseTwo = result.networkSites[k].second.pulse;
        // Pulse 0 marks a port whose site was refused. Two such ports are not reported as sharing
        // a pulse, as each already has its own refusal.
        if (p.pulseOne != 0 && p.pulseOne == p.pulseTwo)
            refuse(what + " has both ports on pulse " + str(p.pulseOne));
        if (n.kind == Network::Kind::TransmissionLine) {
            p.kind = PulseNetwork::Kind::Line;
            p.impedance = n.impedance;
            p.length = n.length;
            p.velocityFactor = n.velocityFactor;
            p.crossed = n.crossed;
            p.shuntOne = n.shuntOne;
            p.shuntTwo = n.shuntTwo;
            if (!std::isfinite(n.impedance) || !(n.impedance > 0.0))
                refuse(what +
                       " needs a finite characteristic impedance above 0 (a line with a "
                       "half twist is `crossed`)");
            // Zero and negative lengths are let through: a length that is not above 0 stands for
            // the distance between the ports, as reportNetworks prints it.
            if (!std::isfinite(n.length))
                refuse(what + " has a length that is not a finite number");
            if (!(n.velocityFactor > 0.0) || !std::isfinite(n.velocityFactor))
                refuse(what + " needs a finite velocity factor above 0");
            if (!finite(n.shuntOne) || !finite(n.shuntTwo))
                refuse(what + " has a shunt admittance that is not a finite number");
        } else {
            p.kind = PulseNetwork::Kind::TwoPort;
            p.y11 = n.y11;
            p.y12 = n.y12;
            p.y22 = n.y22;
            if (!finite(n.y11) || !finite(n.y12) || !finite(n.y22))
                refuse(what + " has an admittance that is not a finite number");
        }
        // Added even when a value was refused, so networks_ keeps the model's order; with any
        // refusal prepare returns false before the list is used.
        networks_.push_back(p);
    }
}

void PreparedModel::checkOutput() {
    // Only the upper limit of the counts is tested. A count below 1 is accepted, and collect takes
    // it as a single angle.
    for (size_t k = 0; k < model_.patterns.size(); ++k) {
        const PatternRequest& p = model_.patterns[k];
        const std::string what = "pattern " + str(static_cast<long>(k));
        if (p.zenith.count > kMostCount || p.azimuth.count > kMostCount)
            refuse(what + ": at most " + str(kMostCount) + " angles in each range");
        if (!std::isfinite(p.zenith.start) || !std::isfinite(p.zenith.step) ||
            !std::isfinite(p.azimuth.start) || !std::isfinite(p.azimuth.step))
            refuse(what + " has an angle that is not a finite number");
    }
}

bool PreparedModel::prepare(ModelResult& result, Scope scope) {
    const Model& m = model_;
    const RunOptions& o = m.options;
    refine_ = o.refine;
    // After the refusal the factor is set to 1, so the layouts and the remaining checks still work
    // on a sensible numbering and can report their own faults.
    if (refine_ < 1) {
        refuse("refine " + str(o.refine) + ": every wire's segments are multiplied by 1 or more");
        refine_ = 1;
    }
    setStartUpConstants(*typed_);
    // Skipped for Scope::Sites, where the state passed in already holds a structure and factors
    // that excite is about to use.
    if (scope != Scope::Sites) setStartUpConstants(*precise_);
    // Sets the capacity from the thread and memory options before checkWires reads it for the wire
    // and pulse limits.
    applyPreciseCapacity(*typed_, o.threads, o.memoryBytes);
    // Both layouts and totals must exist before the checks: checkWires uses the refined one, and
    // checkSites translates from the one to the other.
    plain_ = layoutOf(m, 1, plainTotal_);
    layout_ = layoutOf(m, refine_, total_);
    if (refine_ > 1)
        result.notes.push_back("every wire's segments are multiplied by " + str(refine_) +
                               ": the sources and loads stay on their points (point p becomes " +
                               "point " + str(refine_) + " p)");

    // The order matters: the control checks read the wires in the single-precision state, and the
    // network checks read the sites placed by checkSites. The refusals also appear to the user in
    // this order.
    checkWires();
    checkControl();
    checkSites(result);
    checkNetworks(result);
    checkOutput();
    if (!reasons_.empty()) {
        for (const std::string& reason : reasons_) {
            // Reasons are separated by newlines, with none at the end, so reportModel can split
            // the text back into one record for each refusal.
            if (!result.error.empty()) result.error += '\n';
            result.error += "Refused: " + reason;
        }
        return false;
    }
    if (scope == Scope::Sites) return true;
    if (scope == Scope::Structure) {
        segment();
        return true;
    }

    // The warnings of the structure, in the dialogue's order: each thin
    // radius as it is typed, then the geometry's checks.
    for (int w = 1; w <= typed_->wireCount; ++w) {
        const std::string thin = thinRadiusNote(w, typed_->wireRadius(w));
        if (thin.empty()) continue;
        result.warnings.push_back(thin);
        result.warningCodes.push_back(warning_code::kThinWire);
    }
    for (const CodedWarning& w : geometryWarnings(*typed_, false)) {
        result.warnings.push_back(w.message);
        result.warningCodes.push_back(w.code);
    }
    segment();
    // Filled in numbering order, so the place of pulse k is at index k - 1, in step with the
    // pulseCurrents that collect adds for each frequency.
    for (int k = 1; k <= precise_->pulseCount; ++k) result.pulses.push_back(placePulse(layout_, k));
    return true;
}

void PreparedModel::segment() {
    PreciseModelState& p = *precise_;
    // The limits and threads were settled on the checked state and are copied, so both states work
    // under the same capacity.
    p.capacity = typed_->capacity;
    p.threadCount = typed_->threadCount;
    p.wireCount = typed_->wireCount;
    // The count is reset before the tables are grown and the wires are segmented again from the
    // first, or a state used before would number its pulses on from the old ones.
    p.pulseCount = 0;
    p.growStructureTables(p.wireCount, static_cast<int>(total_));
    for (int16_t w = 1; w <= p.wireCount; ++w) {
        const ModelWire& wire = model_.wires[static_cast<size_t>(w - 1)];
        // Radius and ends come from the model in double precision; only the junctions are taken
        // from the checked state, where they are already connection numbers.
        p.wireRadius(w) = wire.radius;
        p.wireConductivity(w) = wire.conductivity;
        segmentWire(p, w, static_cast<int16_t>(layout_[static_cast<size_t>(w - 1)].segments),
                    widened(wire.endOne), typed_->wireEndConnection(w, 1), widened(wire.endTwo),
                    typed_->wireEndConnection(w, 2));
    }
    // Comes after the loop, once the pulses of every wire are in the table.
    completePulseTable(p);
    prepareThreads(fillThreadsToStart(p.pulseCount, p.threadCount,
                                      static_cast<long>(model_.frequenciesMhz.size())));
}

void PreparedModel::analyseAt(double frequencyMhz, ModelResult& result, FrequencyResult& out) {
    // With a singular matrix there are no currents to report, so out keeps only its frequency,
    // warnings, load impedances and the singular flag. The caller goes on to the next frequency.
    if (!solveMatrixAt(frequencyMhz, out)) return;
    excite();
    collect(result, out);
}

bool PreparedModel::solveMatrixAt(double frequencyMhz, FrequencyResult& out) {
    PreciseModelState& p = *precise_;
    const Model& m = model_;
    out.frequencyMhz = frequencyMhz;

    // Control data, and the structure's warnings against the wavelength as
    // the dialogue gives them.
    p.frequencyMhz = frequencyMhz;
    // Everything that depends on the wavelength is set anew here, so one prepared structure serves
    // every frequency in turn.
    const WaveQuantities<double> q = waveQuantities(p.pi, frequencyMhz);
    p.waveNumber = q.waveNumber;
    p.halfWaveNumberSquared = q.halfWaveNumberSquared;
    p.matrixScale = q.matrixScale;
    p.environment = environment_;
    p.ground = typed_->ground;
    // Lowered before the old matrix is replaced, so the flag does not vouch for the factors of the
    // previous frequency while the new ones are being made.
    p.matrixSolved = 0;
    // The warnings and the echo of this pass read the single-precision state, which therefore has
    // to follow each change of frequency.
    typed_->frequencyMhz = static_cast<float>(frequencyMhz);
    const float wavelength = waveQuantities(typed_->pi, typed_->frequencyMhz).wavelength;
    for (const CodedWarning& w : wavelengthWarnings(*typed_, wavelength)) {
        out.warnings.push_back(w.message);
        out.warningCodes.push_back(w.code);
    }
    for (const CodedWarning& w : realGroundWarnings(*typed_, wavelength)) {
        out.warnings.push_back(w.message);
        out.warningCodes.push_back(w.code);
    }

    // The loads at this frequency; over ground a load on a ground pulse is
    // scaled by the environment number, as the dialogue's loads are.
    p.loadCount = static_cast<int16_t>(m.loads.size());
    p.growLoadTables(p.loadCount);
    for (int k = 1; k <= p.loadCount; ++k) {
        const std::complex<double> z =
            loadImpedanceAt(m.loads[static_cast<size_t>(k - 1)], frequencyMhz, p.pi);
        // The result keeps the impedance before any ground scaling, so both the caller and the
        // echo in the report see the load as it was given.
        out.loadImpedances.push_back(z);
        const int pulse = loadPulses_[static_cast<size_t>(k - 1)];
        BasicComplex<double> ohms{z.real(), z.imag()};
        if (isGroundPulse(p, pulse)) {
            // Both kinds of ground double the load: 50 ohms on a ground pulse enter the matrix as
            // 100. Code 3 needs its own case, since multiplying by the code itself would triple
            // it. modelOfDialogue undoes this factor.
            const double scale = p.environment == 3 ? 2.0 : static_cast<double>(p.environment);
            ohms.re = scale * ohms.re;
            ohms.im = scale * ohms.im;
        }
        p.loadPulse(k) = static_cast<int16_t>(pulse);
        p.loadOhms(k) = ohms;
        p.loadValue(k) = loadInMatrixScale(ohms, p.matrixScale);
    }

    // The pass's records, once the loads' values at this frequency are
    // known (they are echoed).
    if (report_ != nullptr) reportPassInput(out, wavelength);

    // The matrix, loaded, joined by the networks at this frequency and
    // factored.
    assembleMatrix(p);
    addWireConductivity(p);
    p.matrixSolved = 1;
    addLoads(p);
    // The line and two-port values do not change with frequency, but their effect does, so they
    // are related afresh for each one.
    p.networks = networks_;
    relateNetworks(p);
    if (!prepareSolution(p)) {
        // Takes back the flag set before the loads were added, since no usable factors exist. The
        // report then gets the message and the end time here, because collect, which normally ends
        // the pass, is not reached.
        p.matrixSolved = 0;
        out.singularMatrix = true;
        if (report_ != nullptr) {
            reportSingularMatrix(*typed_, *report_);
            reportEndTime(*typed_, *report_);
        }
        return false;
    }
    return true;
}

void PreparedModel::excite() {
    PreciseModelState& p = *precise_;
    const Model& m = model_;
    // The excitation and the output options.
    if (m.problem == Model::Problem::Scatterer) {
        // A plane wave excites the whole structure, so the right-hand side is computed from its
        // angles and no source table is filled.
        p.problemKind = 'S';
        p.incidenceTheta = m.wave.theta;
        p.incidencePhi = m.wave.phi;
        p.polarisationAngle = m.wave.polarisation;
        computePlaneWaveRightHandSide(p);
    } else {
        p.problemKind = 'A';
        p.sourceCount = static_cast<int16_t>(m.sources.size());
        p.growSourceTables(p.sourceCount);
        for (int s = 1; s <= p.sourceCount; ++s) {
            const std::complex<double> v = m.sources[static_cast<size_t>(s - 1)].volts;
            p.sourcePulse(s) = static_cast<int16_t>(sourcePulses_[static_cast<size_t>(s - 1)]);
            // Magnitude and phase are derived for the state's tables, with the phase in degrees: a
            // voltage of j gives 1 and 90. The complex voltage itself is stored as given, so it
            // does not suffer the rounding of a trip through polar form.
            p.sourceMagnitude(s) = std::abs(v);
            p.sourcePhase(s) = std::arg(v) / p.degToRad;
            p.sourceVoltage(s) = BasicComplex<double>{v.real(), v.imag()};
        }
    }
    // More than a print option: collect settles the zero real parts of the currents when this is
    // not 'N', so it also touches the currents returned.
    p.currentPrintoutAnswer = m.options.printCurrents ? 'Y' : 'N';
    p.patternAnswer = m.patterns.empty() ? 'N' : 'Y';

    // The currents and the power.
    computeCurrents(p);
    // Follows the currents, from which the input power is formed.
    computeInputPower(p);
}

void PreparedModel::collect(ModelResult& result, FrequencyResult& out) {
    PreciseModelState& p = *precise_;
    const Model& m = model_;
    // The checks the program makes of the solution.
    const size_t rangeFrom = out.warnings.size();
    for (const std::string& w : rangeWarnings(p)) {
        out.warnings.push_back(w);
        out.warningCodes.push_back(warning_code::kRange);
    }
    // The matrix was factored, yet the sources and networks contradict each other. That is
    // reported as a warning and the pass goes on, with every current at 0.
    if (!p.networks.empty() && !p.networkSystem.excitationSolved) {
        out.warnings.push_back(
            "the sources and the networks leave no solution: sources fix the voltages of "
            "network ports that the networks tie together (a port shorted, or two sources on "
            "ports joined by a line of no electrical length); every current is taken as 0");
        out.warningCodes.push_back(warning_code::kNetworkConflict);
    }
    // The efficiency, some ten patterns' work, when it is asked for or the
    // report prints it.
    if (m.options.efficiency || (report_ != nullptr && hasLoss(p)))
        out.efficiency = radiationEfficiency(p);
    if (report_ != nullptr) {
        reportSourceData(p, *report_);
        reportSourcePlaces(p, report_->report);
        writeEfficiency(p, *report_, out.efficiency);
        warnAll(out.warnings, out.warningCodes, rangeFrom);
        reportCurrents(p, *report_);
        reportPulsePlaces(p, report_->report);
    }

    // The Source Data, taken before the current table settles the zero real
    // parts of the currents; the currents and the patterns after it.
    if (p.problemKind == 'A') {
        // sourceData takes the sum so far and returns the sum with this source added, so the
        // source's own power is the difference. With sums of 2 W and then 5 W, the second source
        // delivers 3 W.
        double power = 0.0;
        for (int s = 1; s <= p.sourceCount; ++s) {
            const BasicSourceData<double> d = sourceData(p, s, power);
            FeedResult f;
            f.site = result.sourceSites[static_cast<size_t>(s - 1)];
            f.voltage = {d.voltage.re, d.voltage.im};
            f.current = {d.current.re, d.current.im};
            // Tells the caller whether the impedance means anything: without a current there is
            // nothing to divide the voltage by.
            f.impedanceDefined = d.currentFlows;
            f.impedance = {d.impedance.re, d.impedance.im};
            f.power = d.powerSum - power;
            f.powerSum = d.powerSum;
            power = d.powerSum;
            out.sources.push_back(f);
        }
    }
    out.inputPower = p.inputPower;
    // Changes the currents in the state itself, so it must come after the source data above and
    // before the currents are copied out and the patterns are computed.
    if (p.currentPrintoutAnswer != 'N') replaceZeroRealParts(p);
    for (int k = 1; k <= p.pulseCount; ++k)
        out.pulseCurrents.emplace_back(p.pulseCurrent(k).re, p.pulseCurrent(k).im);
    for (const PatternRequest& request : m.patterns) {
        p.zenithStart = request.zenith.start;
        p.zenithStep = request.zenith.step;
        // The cast cannot overflow, as checkOutput refused counts above the 16-bit limit; zero and
        // negative counts become one direction.
        p.zenithCount = static_cast<int16_t>(request.zenith.count < 1 ? 1 : request.zenith.count);
        p.azimuthStart = request.azimuth.start;
        p.azimuthStep = request.azimuth.step;
        p.azimuthCount =
            static_cast<int16_t>(request.azimuth.count < 1 ? 1 : request.azimuth.count);
        // The directions evaluated once, for the result and the report.
        std::vector<BasicPatternPoint<double>> directions;
        // The list feeds both the returned samples and the printed table, so the two cannot
        // differ. The return value tells whether the gain could be normalised, and one pattern
        // without it marks the whole frequency as having undefined gain.
        const bool normalised = forEachPatternPoint(
            p, [&directions](const BasicPatternPoint<double>& d) { directions.push_back(d); });
        std::vector<PatternSample> points;
        points.reserve(directions.size());
        for (const BasicPatternPoint<double>& d : directions)
            points.push_back(PatternSample{d.zenith, d.azimuth, d.vertical.level,
                                           d.horizontal.level,
                                           totalLevelDb(d.vertical.level, d.horizontal.level),
                                           d.vertical.phase, d.horizontal.phase});
        if (!normalised) out.gainUndefined = true;
        out.patterns.push_back(std::move(points));
        // Each pattern after the first is a pass of its own, as "Change
        // Pattern" makes it.
        if (report_ != nullptr) {
            writePattern(p, *report_, directions, normalised);
            reportEndTime(*typed_, *report_);
        }
    }
    // With patterns, each one has written its own end time in the loop; a pass without any still
    // needs one.
    if (report_ != nullptr && m.patterns.empty()) reportEndTime(*typed_, *report_);
}

void PreparedModel::warnAll(const std::vector<std::string>& warnings,
                            const std::vector<std::string>& codes, size_t from) {
    // The two lists run in parallel, one code for each message, so whoever adds to the one must
    // add to the other.
    for (size_t k = from; k < warnings.size(); ++k) warn(*report_, codes[k], warnings[k]);
}

void PreparedModel::reportStructure() {
    // Needs a report and a successful prepare: it echoes the single-precision state that
    // checkWires filled, with the refined segment counts, and not the model's own doubles.
    Dialogue& d = *report_;
    const ModelState& typed = *typed_;
    writeBanner(d);
    d.console.record(listBlankRecord());
    d.report.record(listBlankRecord());
    echoWireCount(d.report, typed.wireCount);
    for (int w = 1; w <= typed.wireCount; ++w) {
        writeWireHeading(d, w);
        echoSegmentCount(d.report, typed.wireSegments(w));
        for (int e = 1; e <= 2; ++e) {
            echoWireEnd(d.report, e,
                        Point3{typed.wireEndX(w, e), typed.wireEndY(w, e), typed.wireEndZ(w, e)});
            echoWireConnection(d.report, e, typed.wireEndConnection(w, e));
        }
        // The thin-radius warning goes out before the radius echo, as when the radius is typed and
        // judged at once. prepare put the same warning into the result; this is its printed form.
        const std::string thin = thinRadiusNote(w, typed.wireRadius(w));
        if (!thin.empty()) warn(d, warning_code::kThinWire, thin);
        echoWireRadius(d.report, typed.wireRadius(w));
    }
    for (const CodedWarning& w : geometryWarnings(typed, false)) warn(d, w.code, w.message);
    reportGeometry(typed, d);
}

// The records of a pass from its program control to its loads, and its
// start stamp: the values as the dialogue's single-precision fields hold
// them, each load at this frequency.
// One line for each network of the pass, after the loads: its kind, its
// two pulses and its values as the solve takes them.
void reportNetworks(Report& report, const std::vector<PulseNetwork>& networks) {
    // Values are shortened to single precision for printing only; the networks keep their doubles
    // for the solution.
    auto number = [](double v) { return formatShort(static_cast<float>(v)); };
    auto complex = [&](std::complex<double> v) {
        std::string text(1, '(');
        text += number(v.real());
        text += ", ";
        text += number(v.imag());
        text += ')';
        return text;
    };
    for (size_t k = 0; k < networks.size(); ++k) {
        const PulseNetwork& n = networks[k];
        std::string line = " Network " + std::to_string(k + 1) + ": ";
        const std::string ports =
            "pulse " + std::to_string(n.pulseOne) + " to pulse " + std::to_string(n.pulseTwo);
        if (n.kind == PulseNetwork::Kind::Line) {
            line += "transmission line, " + ports + ", " + number(n.impedance) + " ohms, " +
                    (n.length > 0.0 ? number(n.length) + " m"
                                    : std::string("the distance between the ports")) +
                    ", velocity factor " + number(n.velocityFactor) +
                    (n.crossed ? ", crossed" : "");
            // Shunts are mentioned when either is other than zero, and then both are printed, so
            // the reader can tell which port has which.
            if (n.shuntOne != std::complex<double>(0.0, 0.0) ||
                n.shuntTwo != std::complex<double>(0.0, 0.0))
                line += ", shunts " + complex(n.shuntOne) + " and " + complex(n.shuntTwo) + " S";
        } else {
            line += "two-port, " + ports + ", Y11 " + complex(n.y11) + ", Y12 " + complex(n.y12) +
                    ", Y22 " + complex(n.y22) + " S";
        }
        report.record(line);
    }
}

void PreparedModel::reportPassInput(const FrequencyResult& out, float wavelength) {
    Dialogue& d = *report_;
    const Model& m = model_;
    reportFrequency(d.report, typed_->frequencyMhz, wavelength);
    reportEnvironment(d.report, environment_, typed_->ground);
    // Prints what solveMatrixAt has collected so far, the wavelength and real-ground warnings;
    // collect prints those found after the solution.
    warnAll(out.warnings, out.warningCodes, 0);
    const bool antenna = m.problem == Model::Problem::Antenna;
    reportProblemKind(d.report, antenna ? 'A' : 'S');
    if (antenna) {
        echoVoltageSourceCount(d.report, static_cast<int16_t>(m.sources.size()));
        for (size_t s = 0; s < m.sources.size(); ++s) {
            const VoltageSource& source = m.sources[s];
            const std::complex<double> v = source.volts;
            // A source given in polar form is echoed with the numbers it was given. Deriving them
            // from the voltage would change them: a phase of 270 degrees would come back as -90.
            echoVoltageSource(d.report, static_cast<int16_t>(sourcePulses_[s]),
                              static_cast<float>(source.polar ? source.magnitude : std::abs(v)),
                              static_cast<float>(source.polar ? source.phaseDegrees
                                                              : std::arg(v) / precise_->degToRad));
        }
    } else {
        echoIncidence(d.report, static_cast<float>(m.wave.theta), static_cast<float>(m.wave.phi));
        echoPolarisation(d.report, static_cast<float>(m.wave.polarisation));
    }
    echoLoadCount(d.report, static_cast<int16_t>(m.loads.size()));
    for (size_t k = 0; k < m.loads.size(); ++k) {
        // The unscaled impedance at this frequency, which is why solveMatrixAt fills
        // loadImpedances before it calls this.
        const std::complex<double> z = out.loadImpedances[k];
        echoLoad(d.report, static_cast<int>(k) + 1, static_cast<int16_t>(loadPulses_[k]),
                 static_cast<float>(z.real()), static_cast<float>(z.imag()));
    }
    echoWireConductivity(d.report, *typed_);
    reportNetworks(d.report, networks_);
    stampStart(*typed_, d);
}

}  // namespace

WireEnd joinOfConnection(int c, int end, int number) {
    WireEnd join;
    if (c == 0) return join;
    // Tested before the wire case. A junction names an earlier wire, so its number is smaller in
    // size than this wire's own, and minus the own number is free to mean the ground.
    if (c == -number) {
        join.join = WireEnd::Join::Ground;
        return join;
    }
    join.join = WireEnd::Join::Wire;
    join.wire = (c < 0 ? -c : c) - 1;
    // A positive number joins unlike ends and a negative one like ends. For c = 2 at end one the
    // result is end two of wire index 1; for c = -2 at end one it is that wire's end one.
    join.touchingEnd = (c > 0) == (end == 1) ? 2 : 1;
    return join;
}

// 0 free, -number the ground, and for an earlier wire k: at end one +k is
// k's end two and -k its end one, at end two +k is k's end one and -k its
// end two.
int connectionOf(const WireEnd& join, int end, int number) {
    switch (join.join) {
        case WireEnd::Join::Free:
            return 0;
        case WireEnd::Join::Ground:
            return -number;
        case WireEnd::Join::Wire:
            break;
    }
    const int k = join.wire + 1;
    // The inverse of joinOfConnection: end one touching end one of wire index 1 gives -2, and
    // touching its end two gives 2. An index out of range is not noticed here, so callers check
    // it.
    return join.touchingEnd == end ? -k : k;
}

VoltageSource polarSource(const Site& site, double magnitude, double phaseDegrees) {
    VoltageSource source;
    source.site = site;
    // The complex voltage is what gets solved; the magnitude and phase are kept beside it so that
    // the report can echo them unchanged.
    source.volts = sourceVoltsOf(magnitude, phaseDegrees);
    source.polar = true;
    source.magnitude = magnitude;
    source.phaseDegrees = phaseDegrees;
    return source;
}

SitePlacement placeSite(const Model& model, const Site& site) {
    long total = 0;
    const std::vector<WireLayout> layout = layoutOf(model, 1, total);
    // The same layout serves as the plain and the refined one, with a factor of 1, so the answer
    // is in the numbering of the structure as given and ignores the model's refine option. The
    // rest of the model is not checked, and a note about a moved position is not passed on.
    const Placement p = placeSite(model, layout, layout, total, site, 1);
    SitePlacement out;
    out.ok = p.fault.empty();
    out.site = p.site;
    out.error = p.fault;
    return out;
}

long pulsesOf(const Model& model) {
    // Counts the structure as given, without the refine option, and does not judge whether the
    // tables could hold it.
    long total = 0;
    layoutOf(model, 1, total);
    return total;
}

std::complex<double> sourceVoltsOf(double magnitude, double phaseDegrees) {
    // Worked out once, on the first call, and taken from the start-up constants, so that this
    // conversion uses the same factor as the double-precision state.
    static const double degToRad = [] {
        const auto constants = std::make_unique<PreciseModelState>();
        setStartUpConstants(*constants);
        return constants->degToRad;
    }();
    const BasicComplex<double> v = sourceVoltageOf(magnitude, phaseDegrees, degToRad);
    return {v.re, v.im};
}

Environment environmentOf(int code, const GroundConstants& ground) {
    Environment e;
    // Any code other than 2 and 3 becomes free space. The ground constants are copied for a real
    // ground alone; the other kinds keep the defaults of Environment.
    e.kind = code == 3   ? Environment::Kind::RealGround
             : code == 2 ? Environment::Kind::PerfectGround
                         : Environment::Kind::FreeSpace;
    if (code == 3) {
        e.relativePermittivity = ground.relativePermittivity;
        e.conductivity = ground.conductivity;
    }
    return e;
}

Model modelOfDialogue(const ModelState& typed) {
    // Builds a model from the values the dialogue holds, so that the engine can run the same case
    // again. Values typed in single precision are widened as they stand and gain no digits.
    Model m;
    auto vector = [](const Point3& p) { return Vector3{p.x, p.y, p.z}; };
    for (int w = 1; w <= typed.wireCount; ++w) {
        ModelWire wire;
        wire.segments = typed.wireSegments(w);
        wire.endOne = vector(typed.wireEndOne(w));
        wire.endTwo = vector(typed.wireEndTwo(w));
        // Connection numbers become junctions here, and checkWires turns them back through
        // connectionOf, so the two conversions must stay inverses of each other.
        wire.joinOne = joinOfConnection(typed.wireEndOneConnection(w), 1, w);
        wire.joinTwo = joinOfConnection(typed.wireEndTwoConnection(w), 2, w);
        wire.radius = typed.wireRadius(w);
        wire.conductivity = typed.wireConductivity(w);
        m.wires.push_back(wire);
    }
    m.environment = environmentOf(typed.environment, typed.ground);
    m.frequenciesMhz = {typed.frequencyMhz};
    m.problem = typed.problemKind == 'S' ? Model::Problem::Scatterer : Model::Problem::Antenna;
    // A scatterer gets no sources, even when the state still holds some from an earlier
    // excitation.
    for (int s = 1; s <= typed.sourceCount && typed.problemKind != 'S'; ++s) {
        m.sources.push_back(polarSource(Site::atPulse(typed.sourcePulse(s)),
                                        typed.sourceMagnitude(s), typed.sourcePhase(s)));
    }
    m.wave = PlaneWave{typed.incidenceTheta, typed.incidencePhi, typed.polarisationAngle};
    for (int k = 1; k <= typed.loadCount; ++k) {
        // A load on a ground pulse holds the typed values times 2 over
        // either ground (the gap's half in the image); the engine scales
        // them again.
        const int pulse = typed.loadPulse(k);
        // A stored 100 ohms on a ground pulse is handed over as 50, and solveMatrixAt doubles it
        // again; without the division the load would count twice.
        const float scale = isGroundPulse(typed, pulse) && typed.environment >= 2 ? 2.0f : 1.0f;
        Load load;
        load.site = Site::atPulse(pulse);
        load.resistance = typed.loadOhms(k).re / scale;
        load.reactance = typed.loadOhms(k).im / scale;
        m.loads.push_back(load);
    }
    // The state holds one set of pattern ranges, so the model gets one pattern, or none when the
    // answer was 'N'.
    if (typed.patternAnswer != 'N') {
        m.patterns.push_back(
            PatternRequest{AngleSpan{typed.zenithStart, typed.zenithStep, typed.zenithCount},
                           AngleSpan{typed.azimuthStart, typed.azimuthStep, typed.azimuthCount}});
    }
    m.options.printCurrents = typed.currentPrintoutAnswer != 'N';
    m.options.threads = typed.threadCount;
    m.options.memoryBytes = typed.capacity.memoryBytes;
    return m;
}

ModelResult analyseModel(const Model& model) {
    ModelResult result;
    PreparedModel prepared(model, nullptr);
    // On a refusal the result goes back with the reasons in error and before ok is set; notes
    // gathered up to then stay in it.
    if (!prepared.prepare(result)) return result;
    result.ok = true;
    result.radarCrossSection = model.problem == Model::Problem::Scatterer;
    for (const double f : model.frequenciesMhz) {
        result.frequencies.emplace_back();
        // The reference to the last element stays valid during the call, since analyseAt does not
        // add to result.frequencies.
        prepared.analyseAt(f, result, result.frequencies.back());
    }
    return result;
}

MatrixStep solveModelMatrix(const Model& model, size_t frequency, PreciseModelState& state) {
    MatrixStep step;
    ModelResult result;
    // The caller's state receives the structure and the factors and keeps them after this object
    // is gone, ready for exciteModel.
    PreparedModel prepared(model, nullptr, &state);
    if (!prepared.prepare(result, PreparedModel::Scope::Structure) ||
        frequency >= model.frequenciesMhz.size()) {
        step.error = result.error;
        return step;
    }
    step.ok = true;
    FrequencyResult out;
    // A singular matrix is not an error of the step: ok stays true and singular tells the caller
    // that there are no factors to excite. The warnings gathered in out are dropped.
    step.singular = !prepared.solveMatrixAt(model.frequenciesMhz[frequency], out);
    return step;
}

bool exciteModel(const Model& model, PreciseModelState& state) {
    ModelResult result;
    PreparedModel prepared(model, nullptr, &state);
    // Runs the checks again to find the source pulses, but leaves the structure and factors in the
    // state alone. The state must therefore come from solveModelMatrix with the same structure and
    // a matrix that was not singular. The currents and the input power are left in the state.
    if (!prepared.prepare(result, PreparedModel::Scope::Sites)) return false;
    prepared.excite();
    return true;
}

ModelResult reportModel(const Model& model, std::ostream& report) {
    return reportModel(model, report, systemLocalTime);
}

ModelResult reportModel(const Model& model, std::ostream& out, const Clock& clock) {
    // The dialogue the report writers write through: its console takes
    // every character and keeps none, and it has no answers to read.
    struct DiscardingBuffer : std::streambuf {
        // Reports success for every character, since returning end-of-file would put the stream
        // into a failed state. not_eof also covers the case where c itself is the end-of-file
        // value.
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    } discard;
    std::ostream sink(&discard);
    Console console(sink, false);
    Report report(out);
    std::istringstream noAnswers;
    // The reader exists because Dialogue needs one; it stands on an empty stream.
    AnswerReader answers(noAnswers, console);
    Dialogue dialogue{console, report, answers, clock};
    // A named object that lives until the function returns, so it is in place for all the records
    // below, those of a refusal included.
    const WideIntegerFields wide(true);

    ModelResult result;
    PreparedModel prepared(model, &dialogue);
    if (!prepared.prepare(result)) {
        // Each reason becomes a record of its own, so a refused model still leaves a readable
        // report. The flush comes before the return on this path as well.
        std::istringstream lines(result.error);
        for (std::string line; std::getline(lines, line);) report.record(" " + line);
        report.flush();
        return result;
    }
    result.ok = true;
    result.radarCrossSection = model.problem == Model::Problem::Scatterer;
    // The structure is written once, ahead of the frequencies; each analyseAt then adds the
    // records of its own pass.
    prepared.reportStructure();
    for (const double f : model.frequenciesMhz) {
        result.frequencies.emplace_back();
        prepared.analyseAt(f, result, result.frequencies.back());
    }
    report.flush();
    return result;
}

}  // namespace zantrix
