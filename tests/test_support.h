#pragma once
// Shared fixtures of the tests: a dialogue on string streams, a fresh model
// with the start-up constants, and builders for common structures.

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dialogue.h"
#include "core/model_state.h"
#include "core/numeric.h"
#include "geometry/geometry_report.h"
#include "geometry/segmentation.h"

namespace zantrix::testing {

// The bits of a double, to hold two values equal to the last bit (and a
// zero to its sign).
inline uint64_t bitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A clock stopped at 19 December 2024, 09:05:03.
inline Clock fixedClock(LocalTime t = LocalTime{2024, 12, 19, 9, 5, 3}) {
    return [t] { return t; };
}

// A dialogue whose answers come from a string and whose console and report
// go to strings. The console behaves as for answers from a file (no echoed
// line ends).
class DialogueHarness {
public:
    explicit DialogueHarness(const std::string& answers = "", Clock clock = fixedClock())
        : in_(answers),
          console_(consoleOut_, false),
          report_(reportOut_),
          reader_(in_, console_),
          dialogue(Dialogue{console_, report_, reader_, std::move(clock)}) {}

    std::string consoleText() const { return consoleOut_.str(); }
    std::string reportText() const { return reportOut_.str(); }
    // The report split into records (the CR LF removed).
    std::vector<std::string> reportRecords() const {
        std::vector<std::string> recs;
        const std::string all = reportOut_.str();
        size_t start = 0;
        for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
            recs.push_back(all.substr(start, at - start));
        return recs;
    }
    long linesRead() const { return reader_.linesRead(); }

private:
    std::istringstream in_;
    std::ostringstream consoleOut_;
    std::ostringstream reportOut_;
    Console console_;
    Report report_;
    AnswerReader reader_;

public:
    Dialogue dialogue;
};

// How often `part` stands in `text` (overlapping occurrences counted).
inline size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A model as the run driver creates it: everything zero, then the start-up
// constants.
inline std::unique_ptr<ModelState> freshModel() {
    auto model = std::make_unique<ModelState>();
    setStartUpConstants(*model);
    return model;
}

struct TypedWire {
    int16_t segments;
    Point3 endOne;
    Point3 endTwo;
    float radius;
    int16_t endOneConnection = 0;
    int16_t endTwoConnection = 0;
};

// Segments the wires in order, as the wire dialogue does once each wire is
// typed, and keeps their ends as typed; the pulse table still holds 0 at free
// ends.
inline void segmentWires(ModelState& model, const std::vector<TypedWire>& wires) {
    model.wireCount = static_cast<int16_t>(wires.size());
    model.pulseCount = 0;
    int16_t w = 0;
    for (const TypedWire& typed : wires) {
        ++w;
        model.wireRadius(w) = typed.radius;
        for (int e = 1; e <= 2; ++e) {
            const Point3& p = e == 1 ? typed.endOne : typed.endTwo;
            model.wireEndX(w, e) = p.x;
            model.wireEndY(w, e) = p.y;
            model.wireEndZ(w, e) = p.z;
            model.wireEndConnection(w, e) =
                e == 1 ? typed.endOneConnection : typed.endTwoConnection;
        }
        segmentWire(model, w, typed.segments, typed.endOne, typed.endOneConnection, typed.endTwo,
                    typed.endTwoConnection);
    }
}

// Builds the geometry from the wires, as the wire dialogue and the geometry
// report would: segmentation wire by wire, then the completed pulse table.
inline void buildGeometry(ModelState& model, const std::vector<TypedWire>& wires) {
    segmentWires(model, wires);
    completePulseTable(model);
}

// A straight wire along z centred on the origin, both ends free.
inline TypedWire dipoleAlongZ(int16_t segments, float halfLength, float radius) {
    return TypedWire{segments, {0.0f, 0.0f, -halfLength}, {0.0f, 0.0f, halfLength}, radius, 0, 0};
}

// A vertical wire from the ground plane up, its base joined to its image.
inline TypedWire monopoleOnGround(int16_t segments, float height, float radius) {
    return TypedWire{segments, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, height}, radius, -1, 0};
}

// The control data of a frequency and environment, derived as program
// control derives them.
inline void setControl(ModelState& model, float frequencyMhz, int16_t environment) {
    model.frequencyMhz = frequencyMhz;
    const float wavelength = S(X(299.8f) / X(frequencyMhz));
    model.matrixScale = S(X(wavelength) * X(4.7778335f));
    model.waveNumber = S((X(model.pi) * X(2.0f)) / X(wavelength));
    model.halfWaveNumberSquared = S((X(model.waveNumber) * X(model.waveNumber)) / X(2.0f));
    model.environment = environment;
    model.matrixSolved = 0;
}

}  // namespace zantrix::testing
