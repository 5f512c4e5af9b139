#pragma once
// Reading a ZANTRIX report as a stream: the geometry (the echoed wire
// answers and the "Antenna Geometry" table of pulses), the source data and
// load lines of each pass, every current table and every far-field section
// ("Antenna Pattern Data" or "Radar Cross Section Data"), each with the
// context of the pass it belongs to. Records are read by their fixed
// columns; " Warning:" records are skipped wherever they stand. The reader
// hands each table to a sink as soon as it is complete, so that memory stays
// bounded by one table, whatever the length of the report.

#include <array>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pattern_level.h"

namespace zantrix::report {

enum class SectionKind { antennaPattern, radarCrossSection };

// One direction of the far-field table. A level of kNoFieldLevel (or
// below) means that the component has no field in that direction.
struct PatternRow {
    double zenith = 0;
    double azimuth = 0;
    double hLevel = 0;
    double hPhase = 0;
    double vLevel = 0;
    double vPhase = 0;
    long line = 0;  // line number in the report, from 1
};

// Most rows kept of one far-field section (a grid of 0.25 degree steps over
// the whole sphere fits); a longer section is refused, not held.
constexpr size_t maxPatternRows = 1u << 20;
// Most wires, pulses and current rows kept of one geometry or table; the
// program's own capacities are far below.
constexpr size_t maxGeometryRows = 10000;

// One wire as its answers were echoed: its ends (unset when a coordinate
// did not fit its field), connections and radius.
struct WireEcho {
    int number = 0;
    int segments = 0;
    std::optional<std::array<double, 3>> endOne;
    std::optional<std::array<double, 3>> endTwo;
    int endOneConnection = 0;
    int endTwoConnection = 0;
};

// One row of the "Antenna Geometry" table: the centre of a pulse and the
// wire numbers of its two halves as printed (0 at a free end, minus the
// wire's own number for a ground half, the typed number at a junction).
struct PulsePoint {
    int pulse = 0;
    double x = 0, y = 0, z = 0;
    double radius = 0;
    int endOne = 0;
    int endTwo = 0;
    long line = 0;
};

struct Geometry {
    long titleLine = 0;  // line of the "Antenna Geometry" title
    std::vector<WireEcho> wires;
    std::vector<PulsePoint> pulses;
    std::string problem;  // non-empty when the table could not be read
};

// The wire that created a pulse: the larger magnitude of its two half
// numbers (connections name only the wire itself or earlier wires).
int creatingWire(const PulsePoint& p);
// A ground pulse joins its wire to the wire's image: halves (-W, W).
bool isGroundPulse(const PulsePoint& p);
// A junction pulse joins two different wires.
bool isJunctionPulse(const PulsePoint& p);

// One Source Data block, its values as printed.
struct SourceData {
    int pulse = 0;
    std::string voltageReal, voltageImag;
    std::string currentReal, currentImag;
    std::string impedanceReal, impedanceImag;
    std::string power;
};

// One load line, its values as printed.
struct LoadLine {
    int number = 0;
    int pulse = 0;
    std::string resistance;
    std::string reactance;
};

// The state of the analysis pass a table belongs to. Texts are kept as the
// report prints them (so an overflowed field shows as its asterisks); an
// empty text means the report did not say.
struct PassContext {
    std::string structure;  // "antenna" or "scatterer"
    std::string frequencyMhz;
    std::string wavelengthM;
    int environment = 0;  // 1 free space, 2 perfect ground, 0 not stated
    std::string date;     // "MM-DD-YY" as the report prints it
    // Antenna: the first Source Data block of the pass.
    std::string sourcePulse;
    std::string impedanceReal;
    std::string impedanceImag;
    // Scatterer: the incident plane wave.
    std::string incidenceTheta;
    std::string incidencePhi;
    std::string polarisation;
    // Every Source Data block of the pass, and the loads in force.
    std::vector<SourceData> sources;
    std::vector<LoadLine> loads;
    // The geometry the pass analyses (the last one read), if any.
    std::shared_ptr<const Geometry> geometry;
};

struct PatternSection {
    int number = 0;      // order among the far-field sections, from 1
    long titleLine = 0;  // line number of the section title
    SectionKind kind = SectionKind::antennaPattern;
    PassContext context;
    std::vector<PatternRow> rows;
    // Non-empty when the section cannot be plotted: what is wrong and at
    // which line. No rows are kept then.
    std::string problem;
};

// One row of a current table: the pulse and its current in amperes, the
// phase in degrees.
struct CurrentRow {
    int pulse = 0;
    double real = 0, imag = 0, amplitude = 0, phase = 0;
    long line = 0;
};

struct CurrentTable {
    int number = 0;      // order among the current tables, from 1
    long titleLine = 0;  // line of the "Current data" title
    PassContext context;
    std::vector<CurrentRow> rows;
    std::string problem;  // as for a far-field section
};

// Receives the tables of a report in report order.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void currentTable(const CurrentTable& table) = 0;
    virtual void patternSection(const PatternSection& section) = 0;
    // Called once at the end of a whole report (read to its end without a
    // fault) that holds a geometry but no current table: the last geometry
    // read, with its pass context.
    virtual void bareGeometry(const PassContext& context) = 0;
    // Called at the end of each analysis pass (its "End Time" record), so
    // that a pass without tables still shows its source data.
    virtual void passEnded(const PassContext& /*context*/) {}
};

// Reads the whole report, handing every table to sink. Lines may end with
// CR LF or LF. Returns an empty text when the report was read to its end,
// or what stopped the reading (a line too long, bytes that are not text, a
// report cut short); the tables handed over before that stand.
std::string scanReport(std::istream& in, ReportSink& sink);

// Everything of a report at once (for tests and small reports).
struct ReportContents {
    std::vector<CurrentTable> currents;
    std::vector<PatternSection> patterns;
    std::optional<PassContext> bare;
    std::string fault;
};
ReportContents readWholeReport(std::istream& in);

// The far-field sections of a report, in order.
std::vector<PatternSection> readReport(std::istream& in);

// Reads one pattern row; returns false and sets problem when the record is
// not a row of the far-field table.
bool readPatternRow(const std::string& record, PatternRow& row, std::string& problem);

}  // namespace zantrix::report
