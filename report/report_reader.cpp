/*
 * Reads a whole report in one pass and hands its tables to a ReportSink as they are completed.
 * Records supplies the current record with warnings left out; Reader::run sends table titles to
 * the three table readers and other records to see(), which gathers the wires, sources, loads and
 * settings into context_. Current tables and pattern sections take a copy of that context at their
 * title, so what they carry depends on the order of the records. A malformed row spoils only its
 * own table, while a fault of the stream ends the run and becomes the result of scanReport.
 */
#include "report/report_reader.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/report_format.h"
#include "report/fixed_field.h"
#include "report/record_stream.h"

namespace zantrix::report {

namespace {

const std::string antennaTitle = kAntennaPatternTitle;
const std::string scattererTitle = kRadarCrossSectionTitle;
const std::string controlTitle = kProgramControlTitle;
const std::string sourceTitle = kSourceDataTitle;
const std::string currentTitle = kCurrentTableTitle;
const std::string geometryTitle = kGeometryTitle;
// The leads keep their exact spacing because they are compared with the untrimmed record, and
// their lengths give the column where the value starts. This one has 15 characters, the offset
// see() reads the frequency from.
const std::string frequencyLead = " Frequency   = ";
const std::string environmentLead = " Environment = ";
const std::string pulseLead = "          Pulse     = ";
const std::string voltageLead = "          Voltage   =  ";
const std::string currentLead = "          Current   =  ";
const std::string impedanceLead = "          Impedance = ";
const std::string powerLead = "          Power     = ";
const std::string incidenceLead =
    " Polar & Azimuth Angles of Incoming Plane Wave:          Theta =";
const std::string phiLead = " deg; Phi = ";
const std::string polarisationLead = " Incident Polarization Vector Rotation from Vertical = ";
const std::string endOneLead = "       End One Coordinates (X,Y,Z): ";
const std::string endTwoLead = "       End Two Coordinates (X,Y,Z): ";

// The rows of a far-field section and of a current table in the columns
// the program writes them in (core/report_format.h).
constexpr size_t patternRowWidth = rowWidth(kPatternRow);
constexpr size_t currentRowWidth = rowWidth(kCurrentRow);
constexpr size_t geometryRowWidth = rowWidth(kGeometryRow);
// The precise arithmetic prints a pulse number its field cannot hold in as
// many columns as it needs: the pulse number of a geometry row then runs to
// the end of the record, and the fields of a current row after the pulse
// number move right by the columns it took beyond its own.

// The columns a current row's pulse number takes beyond its four: the
// digits (and sign) that run on from column 7.
size_t widePulseColumns(const std::string& r) {
    // The pulse number's own four columns are offsets 2 to 5, so counting starts at offset 6. For
    // 12345, written from offset 2, the last digit stands there and the result is 1.
    size_t extra = 0;
    while (6 + extra < r.size() && r[6 + extra] != ' ') ++extra;
    return extra;
}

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

// A record that opens with blanks and holds something is taken for a row
// (every row does); anything else ends the table.
bool looksLikeRow(const std::string& record, size_t indent) {
    return record.size() > indent && record.compare(0, indent, std::string(indent, ' ')) == 0 &&
           !isBlank(record);
}

std::string at(long line) { return "line " + std::to_string(line) + ": "; }

// The whole number after the last colon of a list-directed echo.
std::optional<int> numberAfterColon(const std::string& record) {
    // The last colon is used, so a colon earlier in the label does no harm. Text after it that is
    // not a whole number gives no value.
    const size_t colon = record.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string t = trimmed(record.substr(colon + 1));
    return readIntegerText(t);
}

// The coordinates of a wire end as the echo prints them; empty, with the
// problem and its columns, when one of them does not read (a coordinate
// printed as asterisks, say).
std::optional<std::array<double, 3>> readEnd(const std::string& record, std::string& problem) {
    std::array<double, 3> xyz{};
    for (size_t k = 0; k < 3; ++k) {
        // The two leads are equally long, 36 characters, so one offset serves both wire ends. X, Y
        // and Z start at offsets 36, 47 and 58, and the message counts from 1: Y is reported as
        // columns 48-58.
        const size_t first = endOneLead.size() + 11 * k;
        const FieldResult f = readFixedField(record, first, 11, 6);
        if (!f.ok) {
            problem = "columns " + std::to_string(first + 1) + "-" + std::to_string(first + 11) +
                      ": " + trimmed(record.substr(0, endOneLead.size())) + " " + "XYZ"[k] + ": " +
                      f.error;
            return std::nullopt;
        }
        xyz[k] = f.value;
    }
    return xyz;
}

Outcome readGeometryRow(const std::string& r, PulsePoint& p) {
    size_t width = geometryRowWidth;  // more when the pulse number runs on
    while (width < r.size() && r[width] != ' ') ++width;
    // The length is tested first: for a shorter record the subtraction after it would wrap round
    // to a huge width.
    if (r.size() < geometryRowWidth || !blankColumns(r, width, r.size() - width)) {
        return Outcome::failure("not a row of " + std::to_string(geometryRowWidth) + " characters");
    }
    // Each field is read with the blanks before it (core/report_format.h).
    const auto span = [](size_t k) { return fieldSpanColumn(kGeometryRow, k); };
    // A field's span is its leading blanks plus its own width, so a large coordinate that grows to
    // the left into its blanks still reads.
    const auto spanWidth = [](size_t k) {
        return static_cast<size_t>(kGeometryRow[k].blanks + kGeometryRow[k].width);
    };
    // Whole numbers may not grow into their blanks as coordinates do. Their text is trimmed from
    // the whole span, so this check is what notices a digit standing there.
    const auto blanksOf = [&](size_t k) {
        return blankColumns(r, span(k), static_cast<size_t>(kGeometryRow[k].blanks));
    };
    double* const reals[] = {&p.x, &p.y, &p.z};
    // Coordinates are stored as they are read, so after a failure p may be partly filled; the
    // caller keeps it only on success.
    for (size_t k = 0; k < 3; ++k) {
        const FieldResult f = readFixedField(r, span(k), spanWidth(k), kGeometryRow[k].decimals);
        if (!f.ok) return Outcome::failure("coordinate " + std::to_string(k + 1) + ": " + f.error);
        *reals[k] = f.value;
    }
    const FieldResult radius = readFixedField(r, span(3), spanWidth(3), kGeometryRow[3].decimals);
    p.radius = radius.ok ? radius.value : 0;  // an overflowed radius does not matter here
    const auto e1 = readIntegerText(trimmedColumns(r, span(4), spanWidth(4)));
    const auto e2 = readIntegerText(trimmedColumns(r, span(5), spanWidth(5)));
    // The pulse number runs to the end of a wider row.
    const auto n = readIntegerText(trimmedColumns(r, span(6), width - span(6)));
    if (!e1 || !e2 || !n || !blanksOf(4) || !blanksOf(5) || !blanksOf(6)) {
        return Outcome::failure("the End1, End2 or pulse columns do not hold whole numbers");
    }
    p.endOne = *e1;
    p.endTwo = *e2;
    p.pulse = *n;
    return Outcome::success();
}

Outcome readCurrentRow(const std::string& r, CurrentRow& c) {
    // The extra columns shift whatever follows the pulse number: with 12345 the row is one column
    // wider and the real fields start one column later.
    const size_t extra = widePulseColumns(r);
    const size_t width = currentRowWidth + extra;
    // As in the geometry row, the length test has to come before the subtraction.
    if (r.size() < width || !blankColumns(r, width, r.size() - width) || !blankColumns(r, 0, 2)) {
        return Outcome::failure("not a row of " + std::to_string(currentRowWidth) + " characters");
    }
    const auto n = readIntegerText(trimmedColumns(r, 2, 4 + extra));
    if (!n || !blankColumns(r, 6 + extra, 10))
        return Outcome::failure("no pulse number in columns 3-6");
    c.pulse = *n;
    // Each real is read together with the seven blanks before it, which are
    // then checked with it.
    double* const targets[] = {&c.real, &c.imag, &c.amplitude, &c.phase};
    // Field 0 is the pulse number read above, so the reals start at 1 and go to targets[k - 1]. A
    // field added to kCurrentRow needs a target here, or the index runs past the array.
    for (size_t k = 1; k < std::size(kCurrentRow); ++k) {
        const RecordField& f = kCurrentRow[k];
        const size_t first = fieldColumn(kCurrentRow, k) + extra - 7;
        const FieldResult v =
            readFixedField(r, first, static_cast<size_t>(f.width) + 7, f.decimals);
        if (!v.ok) return Outcome::failure(std::string(f.name) + ": " + v.error);
        *targets[k - 1] = v.value;
    }
    return Outcome::success();
}

// The records of a report, warnings left out, with one record of look-ahead.
class Records {
public:
    // Reads ahead at once, so has() and current() are valid as soon as the object exists.
    explicit Records(std::istream& in) : stream_(in) { advance(); }
    bool has() const { return has_; }
    const std::string& current() const { return record_; }
    long line() const { return stream_.line(); }
    void advance() {
        // Skipping warnings here means the table loops do not meet them, so one inside a table
        // does not end it. line() still counts them, so line numbers match the report.
        do {
            has_ = stream_.next(record_);
        } while (has_ && isWarningRecord(record_));
    }
    const std::string& fault() const { return stream_.fault(); }

private:
    RecordStream stream_;
    std::string record_;
    bool has_ = false;
};

class Reader {
public:
    Reader(std::istream& in, ReportSink& sink) : records_(in), sink_(sink) {}

    std::string run() {
        while (records_.has()) {
            // r refers to the buffer that advance() overwrites, so it is used up before the next
            // record is read. The table readers step past their own title; see() does not advance,
            // which is why the last branch does.
            const std::string& r = records_.current();
            if (const auto kind = sectionTitle(r)) {
                readPattern(*kind);
            } else if (trimmed(r) == currentTitle) {
                readCurrents();
            } else if (trimmed(r) == geometryTitle) {
                readGeometryTable();
            } else {
                see(r);
                records_.advance();
            }
        }
        // A report cut short may hold current tables past the fault, so
        // the bare geometry is drawn only from a whole report.
        if (currentTables_ == 0 && context_.geometry && records_.fault().empty())
            sink_.bareGeometry(context_);
        return records_.fault();
    }

private:
    // The end of a table: a clean end of the report after its last row is a
    // report cut short, since every table is followed by more records.
    std::string cutShort() const {
        if (!records_.fault().empty()) return records_.fault();
        return at(records_.line()) + "the report ends inside the table: it was cut short";
    }

    void skipBlank() {
        while (records_.has() && isBlank(records_.current())) records_.advance();
    }

    void readGeometryTable() {
        auto g = std::make_shared<Geometry>();
        g->titleLine = records_.line();
        // The wires come from the echo records already seen, so an echo that follows this table
        // does not alter it.
        g->wires = wires_;
        records_.advance();
        skipBlank();
        // Two heading lines.
        for (const char* word : {"Coordinates", "X"}) {
            if (!records_.has() ||
                trimmed(records_.current()).compare(0, std::string(word).size(), word) != 0) {
                g->error = at(records_.line()) + "no column heading in the geometry table";
                context_.geometry = g;
                return;
            }
            records_.advance();
        }
        // A coordinate of 1000 or more fills its first column, so the rows
        // run to the blank record after the table.
        while (records_.has() && !isBlank(records_.current())) {
            PulsePoint p;
            p.line = records_.line();
            // A malformed row does not stop the loop: the rest of the table is still consumed
            // here, so its rows do not reach see(). Only the first error is kept, as that is the
            // one that names the cause.
            if (const Outcome read = readGeometryRow(records_.current(), p); !read.ok) {
                if (g->error.empty())
                    g->error = at(p.line) + "malformed geometry row: " + read.error;
            } else if (g->pulses.size() < maxGeometryRows) {
                g->pulses.push_back(p);
            } else if (g->error.empty()) {
                g->error = at(p.line) + "more pulses than the plotter holds";
            }
            records_.advance();
        }
        if (!records_.has() && g->error.empty()) g->error = cutShort();
        // A problem in the table itself takes precedence over one in the wire echo.
        if (g->error.empty()) g->error = echoProblem_;
        // A geometry is complete or empty, so a reader of pulses does not get part of a structure.
        if (!g->error.empty()) g->pulses.clear();
        g->ok = g->error.empty();
        // Contexts copied from now on share this geometry through the pointer, and it stays in
        // place until another geometry table is read.
        context_.geometry = g;
    }

    void readCurrents() {
        CurrentTable t;
        // Counted before the table is checked, so a table with an error also keeps run() from
        // reporting a bare geometry.
        t.number = ++currentTables_;
        t.titleLine = records_.line();
        t.context = context_;
        records_.advance();
        skipBlank();
        // The context was copied and the title consumed before this test, so a table without its
        // heading still reaches the sink, with its number, title line and error.
        if (!records_.has() || trimmed(records_.current()).compare(0, 5, "Pulse") != 0) {
            t.error = records_.has()
                          ? at(records_.line()) + "no column heading after the title at line " +
                                std::to_string(t.titleLine)
                          : cutShort();
            sink_.currentTable(t);
            return;
        }
        records_.advance();
        // A far-field title that opens with blanks would pass as a row, so it is tested
        // separately; it ends the table and is left for run().
        while (records_.has() && looksLikeRow(records_.current(), 2) &&
               !sectionTitle(records_.current())) {
            CurrentRow c;
            c.line = records_.line();
            if (const Outcome read = readCurrentRow(records_.current(), c); !read.ok) {
                if (t.error.empty()) t.error = at(c.line) + "malformed row: " + read.error;
            } else if (t.rows.size() < maxGeometryRows) {
                t.rows.push_back(c);
            } else if (t.error.empty()) {
                t.error = at(c.line) + "more rows than the plotter holds";
            }
            records_.advance();
        }
        // The end of the report is tested before the row count, so a table cut off right after its
        // heading is reported as cut short and not as empty.
        if (!records_.has() && t.error.empty()) t.error = cutShort();
        if (t.error.empty() && t.rows.empty())
            t.error = at(records_.line()) + "the table holds no rows";
        // Rows read before an error are dropped, so the sink gets either the whole table or none
        // of it.
        if (!t.error.empty()) t.rows.clear();
        t.ok = t.error.empty();
        sink_.currentTable(t);
    }

    void readPattern(SectionKind kind) {
        PatternSection section;
        section.number = ++patternSections_;
        section.titleLine = records_.line();
        section.kind = kind;
        section.context = context_;
        records_.advance();
        skipBlank();
        if (!records_.has() || trimmed(records_.current()).compare(0, 8, "El Angle") != 0) {
            // When the report simply ends after the title, the error names the absent heading;
            // when the stream stopped at a fault, the fault is given instead, since it is the
            // cause.
            section.error =
                records_.has()
                    ? at(records_.line()) + "no column heading after the title at line " +
                          std::to_string(section.titleLine)
                    : (records_.fault().empty()
                           ? at(records_.line()) + "no column heading after the title at line " +
                                 std::to_string(section.titleLine)
                           : records_.fault());
            sink_.patternSection(section);
            return;
        }
        records_.advance();
        // Pattern rows must open with four blanks, against two for current rows; the first record
        // that does not ends the section.
        while (records_.has() && looksLikeRow(records_.current(), 4) &&
               !sectionTitle(records_.current())) {
            PatternRow row;
            row.line = records_.line();
            if (const Outcome read = readPatternRow(records_.current(), row); !read.ok) {
                if (section.error.empty())
                    section.error = at(row.line) + "malformed row: " + read.error;
            } else if (section.rows.size() < maxPatternRows) {
                section.rows.push_back(row);
            } else if (section.error.empty()) {
                section.error = at(row.line) + "more than " + std::to_string(maxPatternRows) +
                                " directions, more than the plotter holds";
            }
            records_.advance();
        }
        if (!records_.has() && section.error.empty()) section.error = cutShort();
        // Reached with a current record in hand, because the end of the report has already set an
        // error above. The record that stands where the rows should be is quoted, as it may say
        // why there are none.
        if (section.error.empty() && section.rows.empty()) {
            section.error = at(records_.line()) + "the section holds no rows";
            if (!isBlank(records_.current()))
                section.error += " (it says: \"" + trimmed(records_.current()) + "\")";
        }
        if (!section.error.empty()) section.rows.clear();
        section.ok = section.error.empty();
        sink_.patternSection(section);
    }

    // Keeps the wires and the pass context up to date with one record
    // outside the tables.
    void see(const std::string& record) {
        // Some labels are compared with the trimmed text, where the indent does not matter; those
        // followed by fixed columns are compared with the record itself, because trimming would
        // shift the columns.
        const std::string t = trimmed(record);
        // A new wire echo starts: both the wires and the problem of the previous one go, so an old
        // error does not spoil the next geometry.
        if (startsWith(t, "Number of Wires:")) {
            wires_.clear();
            echoProblem_.clear();
        } else if (startsWith(t, "Wire Number") && wires_.size() < maxGeometryRows) {
            WireEcho w;
            // The label has 11 characters and the number is what follows. A number that does not
            // read is stored as 0.
            w.number = readIntegerText(trimmed(t.substr(11))).value_or(0);
            wires_.push_back(w);
        } else if (!wires_.empty() && startsWith(t, "Number of Segments:")) {
            wires_.back().segments = numberAfterColon(record).value_or(0);
        } else if (!wires_.empty() &&
                   (startsWith(record, endOneLead) || startsWith(record, endTwoLead))) {
            std::string problem;
            // A reference, so the assignment below fills the chosen end of the latest wire, or
            // leaves it empty when a coordinate does not read.
            auto& end =
                startsWith(record, endOneLead) ? wires_.back().endOne : wires_.back().endTwo;
            end = readEnd(record, problem);
            // A wire end that cannot be placed leaves the structure unplotted.
            if (!end && echoProblem_.empty())
                echoProblem_ = at(records_.line()) + "the wire echo cannot be placed: " + problem;
        } else if (!wires_.empty() && startsWith(t, "End One Connection :")) {
            wires_.back().endOneConnection = numberAfterColon(record).value_or(0);
        } else if (!wires_.empty() && startsWith(t, "End Two Connection :")) {
            wires_.back().endTwoConnection = numberAfterColon(record).value_or(0);
        } else if (t == controlTitle) {
            // A new pass starts with an empty context but keeps the geometry, which is read once
            // and applies to the passes after it. The wires are held outside the context and stay
            // too.
            auto geometry = context_.geometry;
            context_ = PassContext{};
            context_.geometry = geometry;
            inSource_ = false;
        } else if (startsWith(record, frequencyLead)) {
            // Kept as the text the report prints, without conversion, so the digits shown to a
            // user are those of the report.
            context_.frequencyMhz = trimmedColumns(record, 15, 9);
            context_.wavelengthM = trimmedColumns(record, 44, 8);
        } else if (startsWith(record, environmentLead)) {
            const std::string env = trimmedColumns(record, 15, 2);
            // Anything but 1 or 2 is recorded as 0, unknown.
            context_.environment = env == "1" ? 1 : env == "2" ? 2 : 0;
        } else if (startsWith(record, " **") &&
                   record.find("Wire Structure Treated as Antenna") != std::string::npos) {
            newExcitation("antenna");
        } else if (startsWith(record, " **") &&
                   record.find("Wire Structure Treated as Scatterer") != std::string::npos) {
            newExcitation("scatterer");
        } else if (startsWith(t, "Number of loads:")) {
            context_.loads.clear();
        } else if (startsWith(record, " Load No. = ")) {
            LoadLine l;
            l.number = readIntegerText(trimmedColumns(record, 12, 2)).value_or(0);
            l.pulse = readIntegerText(trimmedColumns(record, 27, 3)).value_or(0);
            l.resistance = trimmedColumns(record, 44, 11);
            l.reactance = trimmedColumns(record, 68, 12);
            // A load whose pulse does not read, or is not positive, is left out, since it cannot
            // be placed on the structure.
            if (l.pulse > 0 && context_.loads.size() < maxGeometryRows) context_.loads.push_back(l);
        } else if (t == sourceTitle) {
            // inSource_ is true only while the last entry of sources is being filled. Beyond the
            // limit it stays false, so the records of a further source are ignored instead of
            // overwriting the last one kept.
            inSource_ = context_.sources.size() < maxGeometryRows;
            if (inSource_) context_.sources.emplace_back();
        } else if (inSource_ && startsWith(record, pulseLead)) {
            context_.sources.back().pulse =
                readIntegerText(trimmedColumns(record, pulseLead.size(), 3)).value_or(0);
        } else if (inSource_ && startsWith(record, voltageLead)) {
            complexPair(record, voltageLead.size(), 10, context_.sources.back().voltageReal,
                        context_.sources.back().voltageImag);
        } else if (inSource_ && startsWith(record, currentLead)) {
            complexPair(record, currentLead.size(), 10, context_.sources.back().currentReal,
                        context_.sources.back().currentImag);
        } else if (inSource_ && startsWith(record, impedanceLead)) {
            SourceData& s = context_.sources.back();
            complexPair(record, impedanceLead.size(), 11, s.impedanceReal, s.impedanceImag);
            // The first source also fills the single-source fields of the context. Its pulse
            // record has to come before its impedance record, otherwise sourcePulse is stored as
            // 0.
            if (context_.sources.size() == 1) {
                context_.sourcePulse = std::to_string(s.pulse);
                context_.impedanceReal = s.impedanceReal;
                context_.impedanceImag = s.impedanceImag;
            }
        } else if (inSource_ && startsWith(record, powerLead)) {
            context_.sources.back().power = trimmedColumns(record, powerLead.size(), 11);
            // The power record closes the source block; a later record with one of the same leads
            // is not taken for this source.
            inSource_ = false;
        } else if (startsWith(t, "Date =")) {
            context_.date = trimmed(t.substr(6));
        } else if (startsWith(t, "End Time =")) {
            // The context is handed over as it stands and is not cleared, so it remains in force
            // until the next program control title.
            sink_.passEnded(context_);
        } else if (startsWith(record, incidenceLead)) {
            const size_t theta = incidenceLead.size();
            context_.incidenceTheta = trimmedColumns(record, theta, 6);
            // Phi follows the six columns of theta and the text between them, of which only the
            // length is used; its wording is not compared.
            context_.incidencePhi = trimmedColumns(record, theta + 6 + phiLead.size(), 7);
        } else if (startsWith(record, polarisationLead)) {
            context_.polarisation = trimmedColumns(record, polarisationLead.size(), 6);
        }
    }

    // The real and imaginary parts have the same width with four unread columns between them. For
    // the voltage, with a lead of 23 characters and a width of 10, they start at offsets 23 and
    // 37.
    static void complexPair(const std::string& record, size_t first, size_t width, std::string& re,
                            std::string& im) {
        re = trimmedColumns(record, first, width);
        im = trimmedColumns(record, first + width + 4, width);
    }

    // A new excitation (first pass, or "Change Excitation") replaces the
    // structure and its sources; frequency, environment and loads stay.
    void newExcitation(const char* structure) {
        context_.structure = structure;
        context_.sourcePulse.clear();
        context_.impedanceReal.clear();
        context_.impedanceImag.clear();
        context_.incidenceTheta.clear();
        context_.incidencePhi.clear();
        context_.polarisation.clear();
        context_.sources.clear();
        // The sources have just been emptied, so an open source block must end here; back() on the
        // empty list would be undefined.
        inSource_ = false;
    }

    // Building this member already reads the first record of the input, before run() is called.
    Records records_;
    ReportSink& sink_;
    PassContext context_;
    std::vector<WireEcho> wires_;
    std::string echoProblem_;  // the first wire end of the echo that does not read
    // While this is true, context_.sources is not empty; the branches of see() that call back() on
    // it depend on that.
    bool inSource_ = false;
    int currentTables_ = 0;
    int patternSections_ = 0;
};

// Gathers what a scan delivers into one ReportContents, in the order of the report and with failed
// tables included. It holds only a reference, so the contents must outlive it.
class Collector : public ReportSink {
public:
    explicit Collector(ReportContents& c) : c_(c) {}
    void currentTable(const CurrentTable& t) override { c_.currents.push_back(t); }
    void patternSection(const PatternSection& s) override { c_.patterns.push_back(s); }
    void bareGeometry(const PassContext& c) override { c_.bare = c; }

private:
    ReportContents& c_;
};

}  // namespace

// The larger of the two end numbers with the signs dropped: ends -2 and 3 give 3.
int creatingWire(const PulsePoint& p) { return std::max(std::abs(p.endOne), std::abs(p.endTwo)); }

// Ends that name the same wire with opposite signs, such as 3 and -3. Two zeros are also each
// other's negative, hence the first test.
bool isGroundPulse(const PulsePoint& p) { return p.endOne != 0 && p.endOne == -p.endTwo; }

// Both ends are set and name different wires: 2 and -3 qualify, while 3 and 3, 3 and -3, or 0 and
// 3 do not.
bool isJunctionPulse(const PulsePoint& p) {
    return p.endOne != 0 && p.endTwo != 0 && !isGroundPulse(p) &&
           std::abs(p.endOne) != std::abs(p.endTwo);
}

Outcome readPatternRow(const std::string& record, PatternRow& row) {
    // Matched to kPatternRow by position, so the two orders have to agree. Values are stored as
    // they are read, and a failure leaves the row partly filled.
    double* const targets[] = {&row.zenith, &row.azimuth, &row.hLevel,
                               &row.hPhase, &row.vLevel,  &row.vPhase};
    if (record.size() < patternRowWidth) {
        return Outcome::failure("row too short (" + std::to_string(record.size()) +
                                " characters, a row has " + std::to_string(patternRowWidth) + ")");
    }
    for (size_t k = 0; k < std::size(kPatternRow); ++k) {
        const RecordField& c = kPatternRow[k];
        const size_t first = fieldColumn(kPatternRow, k);
        const size_t width = static_cast<size_t>(c.width);
        const size_t blanks = static_cast<size_t>(c.blanks);
        // Stricter than the current and geometry rows: a number may not spread into the blanks
        // before it. Offsets count from 0 and the message from 1, so four blanks before offset 4
        // are reported as columns 1-4.
        if (!blankColumns(record, first - blanks, blanks))
            return Outcome::failure("unexpected text in columns " +
                                    std::to_string(first - blanks + 1) + "-" +
                                    std::to_string(first));
        const FieldResult f = readFixedField(record, first, width, c.decimals);
        if (!f.ok)
            return Outcome::failure(std::string(c.name) + " (columns " + std::to_string(first + 1) +
                                    "-" + std::to_string(first + width) + "): " + f.error);
        *targets[k] = f.value;
    }
    // Trailing blanks are accepted; other text after the last field makes the row malformed.
    if (record.size() > patternRowWidth &&
        !blankColumns(record, patternRowWidth, record.size() - patternRowWidth)) {
        return Outcome::failure("unexpected text after column " + std::to_string(patternRowWidth));
    }
    return Outcome::success();
}

// ok tells only whether the stream was read to its end without a fault. Tables carry their own ok
// and error, and those delivered before a fault stay with the sink.
Outcome scanReport(std::istream& in, ReportSink& sink) {
    Outcome read;
    read.error = Reader(in, sink).run();
    read.ok = read.error.empty();
    return read;
}

ReportContents readWholeReport(std::istream& in) {
    ReportContents c;
    Collector collector(c);
    // Assigns only the Outcome part of c, so the tables the collector has just stored in it are
    // kept.
    static_cast<Outcome&>(c) = scanReport(in, collector);
    return c;
}

// The outcome of the scan is dropped here: after a fault the caller gets the sections delivered up
// to that point and has to look at the ok of each.
std::vector<PatternSection> readReport(std::istream& in) { return readWholeReport(in).patterns; }

}  // namespace zantrix::report
