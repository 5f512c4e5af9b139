#pragma once
// Reading a ZANTRIX report: every far-field section ("Antenna Pattern Data"
// or "Radar Cross Section Data") with its rows, and the context of the pass
// it belongs to (structure, frequency, environment, first source or incident
// wave). Rows are read by their fixed columns.

#include <istream>
#include <string>
#include <vector>

namespace zantrix::plot {

enum class SectionKind { antennaPattern, radarCrossSection };

// One direction of the far-field table. A level of -999 (or below) means
// that the component has no field in that direction.
struct PatternRow {
    double zenith = 0;
    double azimuth = 0;
    double hLevel = 0;
    double hPhase = 0;
    double vLevel = 0;
    double vPhase = 0;
    long line = 0;  // line number in the report, from 1
};

constexpr double noFieldLevel = -999.0;
inline bool hasField(double level) { return level > noFieldLevel; }

// The state of the analysis pass a section belongs to. Texts are kept as the
// report prints them (so an overflowed field shows as its asterisks); an
// empty text means the report did not say.
struct PassContext {
    std::string structure;  // "antenna" or "scatterer"
    std::string frequencyMhz;
    std::string wavelengthM;
    int environment = 0;  // 1 free space, 2 perfect ground, 0 not stated
    // Antenna: the first Source Data block of the pass.
    std::string sourcePulse;
    std::string impedanceReal;
    std::string impedanceImag;
    // Scatterer: the incident plane wave.
    std::string incidenceTheta;
    std::string incidencePhi;
    std::string polarisation;
};

struct PatternSection {
    int number = 0;      // order in the report, from 1
    long titleLine = 0;  // line number of the section title
    SectionKind kind = SectionKind::antennaPattern;
    PassContext context;
    std::vector<PatternRow> rows;
    // Non-empty when the section cannot be plotted: what is wrong and at
    // which line. Rows read before the fault are not to be used.
    std::string problem;
};

// Reads the whole report. Lines may end with CR LF or LF. Every far-field
// section is returned in report order, readable or not.
std::vector<PatternSection> readReport(std::istream& in);

// Reads one pattern row; returns false and sets problem when the record is
// not a row of the far-field table.
bool readPatternRow(const std::string& record, PatternRow& row, std::string& problem);

}  // namespace zantrix::plot
