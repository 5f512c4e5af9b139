/*
 * Reads a report into its far-field sections by fixed column positions. readReport walks the lines
 * once: those outside a section go to ContextTracker, which remembers the latest frequency,
 * environment and excitation, and a section title takes a copy of that context. The table rows
 * that follow go through readPatternRow. A malformed section is kept with a problem text instead
 * of rows, so that one bad table does not hide the others.
 */
#include "tools/plot/report_reader.h"

#include <optional>

#include "tools/plot/fixed_field.h"

namespace zantrix::plot {

namespace {

// Titles are compared with the trimmed record, whereas the leads below must match from the first
// column, leading blanks included.
const std::string antennaTitle = "*** Antenna Pattern Data ***";
const std::string scattererTitle = "*** Radar Cross Section Data ***";
const std::string controlTitle = "*** Program Control Data ***";
const std::string sourceTitle = "***Source Data ***";
const std::string frequencyLead = " Frequency   = ";
const std::string environmentLead = " Environment = ";
const std::string pulseLead = "          Pulse     = ";
const std::string impedanceLead = "          Impedance = ";
const std::string incidenceLead =
    " Polar & Azimuth Angles of Incoming Plane Wave:          Theta =";
// Only the length of this text is used, to step from the theta field to the phi field.
const std::string phiLead = " deg; Phi = ";
const std::string polarisationLead = " Incident Polarization Vector Rotation from Vertical = ";

// Columns of a row: (4X,F5.1,6X,F5.1,6X,F8.3,5X,F6.1,8X,F8.3,6X,F6.1).
struct Column {
    // Counted from 0; the messages add 1, so the filler {9, 6} is reported as columns 10-15.
    size_t first;
    size_t width;
    int decimals;  // -1: filler that must be blank
    const char* name;
};
// The entries join without gaps, from column 0 to 67 + 6 = 73, which is rowWidth. The six with
// decimals must stay in the order of `targets` in readPatternRow.
const Column rowColumns[] = {
    {0, 4, -1, ""},  {4, 5, 1, "zenith"},   {9, 6, -1, ""},  {15, 5, 1, "azimuth"},
    {20, 6, -1, ""}, {26, 8, 3, "H level"}, {34, 5, -1, ""}, {39, 6, 1, "H phase"},
    {45, 8, -1, ""}, {53, 8, 3, "V level"}, {61, 6, -1, ""}, {67, 6, 1, "V phase"},
};
constexpr size_t rowWidth = 73;

bool startsWith(const std::string& s, const std::string& lead) {
    return s.compare(0, lead.size(), lead) == 0;
}

std::string trimmed(const std::string& s) { return trimmedColumns(s, 0, s.size()); }

bool isBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::optional<SectionKind> sectionTitle(const std::string& record) {
    const std::string t = trimmed(record);
    if (t == antennaTitle) return SectionKind::antennaPattern;
    if (t == scattererTitle) return SectionKind::radarCrossSection;
    return std::nullopt;
}

// A record that opens with four blanks and holds something is taken for a
// row (every row does); anything else ends the table.
bool looksLikeRow(const std::string& record) {
    return record.size() > 4 && record.compare(0, 4, "    ") == 0 && !isBlank(record);
}

std::string at(long line) { return "line " + std::to_string(line) + ": "; }

// Keeps the pass context up to date with one record outside the sections.
class ContextTracker {
public:
    // The first matching branch takes the record, and unknown records change nothing. Values are
    // kept as the report's own text, not as numbers.
    void see(const std::string& record) {
        const std::string t = trimmed(record);
        if (t == controlTitle) {
            // A new control block starts a new pass, so nothing of the previous one may carry
            // over.
            context_ = PassContext{};
            inFirstSource_ = false;
        } else if (startsWith(record, frequencyLead)) {
            // Column 15 is the first one after the lead, which is 15 characters long; the same
            // holds for the environment below.
            context_.frequencyMhz = trimmedColumns(record, 15, 9);
            context_.wavelengthM = trimmedColumns(record, 44, 8);
        } else if (startsWith(record, environmentLead)) {
            const std::string env = trimmedColumns(record, 15, 2);
            // Anything other than 1 or 2 is recorded as 0.
            context_.environment = env == "1" ? 1 : env == "2" ? 2 : 0;
        } else if (startsWith(record, " **") &&
                   record.find("Wire Structure Treated as Antenna") != std::string::npos) {
            newExcitation("antenna");
        } else if (startsWith(record, " **") &&
                   record.find("Wire Structure Treated as Scatterer") != std::string::npos) {
            newExcitation("scatterer");
        } else if (t == sourceTitle) {
            // True only for the first source block since the last excitation; a second title
            // switches it off, so later sources do not overwrite the first one's pulse and
            // impedance.
            inFirstSource_ = !sourceSeen_;
            sourceSeen_ = true;
        } else if (inFirstSource_ && startsWith(record, pulseLead)) {
            context_.sourcePulse = trimmedColumns(record, pulseLead.size(), 3);
        } else if (inFirstSource_ && startsWith(record, impedanceLead)) {
            context_.impedanceReal = trimmedColumns(record, impedanceLead.size(), 11);
            // The imaginary part starts 15 columns after the real one: 11 for the number and 4
            // between the two.
            context_.impedanceImag = trimmedColumns(record, impedanceLead.size() + 15, 11);
            // The impedance is the last value taken from a source, so the block counts as finished
            // here.
            inFirstSource_ = false;
        } else if (startsWith(record, incidenceLead)) {
            const size_t theta = incidenceLead.size();
            context_.incidenceTheta = trimmedColumns(record, theta, 6);
            // Theta takes 6 columns and phiLead 12, so phi starts 18 columns after theta.
            context_.incidencePhi = trimmedColumns(record, theta + 6 + phiLead.size(), 7);
        } else if (startsWith(record, polarisationLead)) {
            context_.polarisation = trimmedColumns(record, polarisationLead.size(), 6);
        }
    }
    const PassContext& context() const { return context_; }

private:
    // A new excitation (first pass, or "Change Excitation") replaces the
    // structure and its sources; frequency and environment stay.
    void newExcitation(const char* structure) {
        context_.structure = structure;
        context_.sourcePulse.clear();
        context_.impedanceReal.clear();
        context_.impedanceImag.clear();
        context_.incidenceTheta.clear();
        context_.incidencePhi.clear();
        context_.polarisation.clear();
        sourceSeen_ = false;
        inFirstSource_ = false;
    }

    PassContext context_;
    // Set once a source title has been met since the last excitation.
    bool sourceSeen_ = false;
    bool inFirstSource_ = false;
};

}  // namespace

// Fills the six numbers of the row in one pass over rowColumns and leaves row.line to the caller.
// It stops at the first fault, so after a false return the row may be partly filled and must not
// be used.
bool readPatternRow(const std::string& record, PatternRow& row, std::string& problem) {
    double* const targets[] = {&row.zenith, &row.azimuth, &row.hLevel,
                               &row.hPhase, &row.vLevel,  &row.vPhase};
    // Checked first, so that each column read below lies inside the record.
    if (record.size() < rowWidth) {
        problem = "row too short (" + std::to_string(record.size()) + " characters, a row has " +
                  std::to_string(rowWidth) + ")";
        return false;
    }
    size_t next = 0;
    for (const Column& c : rowColumns) {
        if (c.decimals < 0) {
            // Requiring blank filler catches a shifted row, whose digits would otherwise be read
            // as different numbers.
            if (!blankColumns(record, c.first, c.width)) {
                problem = "unexpected text in columns " + std::to_string(c.first + 1) + "-" +
                          std::to_string(c.first + c.width);
                return false;
            }
            continue;
        }
        const FieldResult f = readFixedField(record, c.first, c.width, c.decimals);
        if (!f.value) {
            problem = std::string(c.name) + " (columns " + std::to_string(c.first + 1) + "-" +
                      std::to_string(c.first + c.width) + "): " + f.problem;
            return false;
        }
        *targets[next++] = *f.value;
    }
    // Trailing blanks are accepted; other text after the last column is not.
    if (record.size() > rowWidth && !blankColumns(record, rowWidth, record.size() - rowWidth)) {
        problem = "unexpected text after column " + std::to_string(rowWidth);
        return false;
    }
    return true;
}

// The lines are gathered first, so that the index gives line numbers for the messages and a line
// can be looked at again. The stream is left at its end, where the caller can test it for a read
// error.
std::vector<PatternSection> readReport(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }

    std::vector<PatternSection> sections;
    ContextTracker tracker;
    size_t i = 0;
    while (i < lines.size()) {
        const auto kind = sectionTitle(lines[i]);
        if (!kind) {
            tracker.see(lines[i]);
            ++i;
            continue;
        }
        PatternSection section;
        // Sections with a problem are stored too, so the numbers follow the titles in the report
        // without gaps.
        section.number = static_cast<int>(sections.size()) + 1;
        section.titleLine = static_cast<long>(i) + 1;
        section.kind = *kind;
        // Copied now, because later records go on changing the tracker.
        section.context = tracker.context();
        ++i;
        while (i < lines.size() && isBlank(lines[i])) ++i;
        // The end test must come first, since lines[i] does not exist there.
        if (i == lines.size() || trimmed(lines[i]).compare(0, 8, "El Angle") != 0) {
            const long where = i == lines.size() ? static_cast<long>(i) : static_cast<long>(i) + 1;
            section.problem = at(where) + "no column heading after the title at line " +
                              std::to_string(section.titleLine);
            sections.push_back(section);
            // The index stays on this line, so the outer loop examines it again; it may be the
            // title of the next section.
            continue;
        }
        ++i;
        // A title indented by four blanks looks like a row too, so it is ruled out separately.
        while (i < lines.size() && looksLikeRow(lines[i]) && !sectionTitle(lines[i])) {
            PatternRow row;
            std::string problem;
            row.line = static_cast<long>(i) + 1;
            if (!readPatternRow(lines[i], row, problem)) {
                // Only the first bad row is reported, but the loop runs on to the end of the
                // table, so that the remaining rows are not taken for context.
                if (section.problem.empty())
                    section.problem = at(row.line) + "malformed row: " + problem;
            } else {
                section.rows.push_back(row);
            }
            ++i;
        }
        if (section.problem.empty() && section.rows.empty()) {
            section.problem =
                at(static_cast<long>(i < lines.size() ? i + 1 : i)) + "the section holds no rows";
            // The line that ended the table may explain why it is empty, so it is quoted.
            if (i < lines.size() && !isBlank(lines[i]))
                section.problem += " (it says: \"" + trimmed(lines[i]) + "\")";
        }
        // One bad row discards the whole table: a section has either rows or a problem, never
        // both, and callers can tell by `problem` alone.
        if (!section.problem.empty()) section.rows.clear();
        sections.push_back(section);
    }
    return sections;
}

}  // namespace zantrix::plot
