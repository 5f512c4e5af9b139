// Tests of zantrix-plot: the fixed-column reader of the far-field table, the
// pass context, the cuts, and the pictures the tool writes for hand-made
// reports (checked as XML, against their tables, and by a real renderer).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/plot/fixed_field.h"
#include "tools/plot/pattern_cuts.h"
#include "tools/plot/report_reader.h"

namespace zantrix::plot {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Fixture: reports written record by record as the program writes them.

// Fw.d: right-aligned, no leading zero before the point, no sign on a value
// that rounds to zero, asterisks when too wide.
std::string fw(double v, int w, int d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    std::string s = buf;
    // The sign has to go first, because the next test expects 0. at the very start. With one
    // decimal -0.04 prints as -0.0, becomes 0.0 here and .0 on the next line, while -0.5 contains
    // a 5 and ends as -.5.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
    // The width is checked after the zero is dropped, so 0.125 with three decimals fits four
    // columns as .125. The value 123.45 with one decimal still needs five characters and fills a
    // field of four with asterisks.
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '*');
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}
// Right-aligned integer. The number must fit in w columns: there is no asterisk form here, and a
// longer number would make the unsigned difference wrap to a huge count.
std::string iw(int v, int w) {
    const std::string s = std::to_string(v);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// One far-field direction: angles and phases in degrees, levels in dB, with -999 standing for a
// component without field. The tests fill it by position, so the order of the members matters.
struct Dir {
    double zenith, azimuth, h, hPhase, v, vPhase;
};

// (4X,F5.1,6X,F5.1,6X,F8.3,5X,F6.1,8X,F8.3,6X,F6.1)
std::string row(const Dir& d) {
    // The widths add up to 73 columns: zenith ends in column 9, azimuth in 20, the H level in 34,
    // its phase in 45, the V level in 61 and its phase in 73. Tests that damage a row cut and
    // replace text at these places, so they have to follow any change of the format.
    return blanks(4) + fw(d.zenith, 5, 1) + blanks(6) + fw(d.azimuth, 5, 1) + blanks(6) +
           fw(d.h, 8, 3) + blanks(5) + fw(d.hPhase, 6, 1) + blanks(8) + fw(d.v, 8, 3) +
           blanks(6) + fw(d.vPhase, 6, 1);
}

// A vertical dipole seen in its elevation plane: no H field, V of 2.151 dB
// at the horizon falling as sin^2 of the zenith angle, no field on the axis.
Dir dipoleDirection(double zenith, double azimuth) {
    const double s = std::sin(zenith * M_PI / 180.0);
    // The sine of 180 degrees does not come out as exactly zero in floating point, so the null is
    // found with a small tolerance. Without it zenith 0 would give minus infinity and zenith 180 a
    // tiny but real level. At zenith 30 the square is 0.25, which gives 2.151 - 6.021 = -3.870 dB.
    const double v = std::fabs(s) < 1e-6 ? -999.0 : 2.151 + 10 * std::log10(s * s);
    return {zenith, azimuth, -999.0, 0.0, v, v > -999 ? 90.0 - zenith : 0.0};
}

// Zenith runs fastest: all nz angles of one azimuth come before the next azimuth. A count of 1
// with a step of 0 holds that angle fixed, which is how the tests make a single cut. The last
// angle is z0 + (nz - 1) * dz, so 0, 5, 73 ends at 360.
std::vector<Dir> grid(double z0, double dz, int nz, double a0, double da, int na,
                      const std::function<Dir(double, double)>& at) {
    std::vector<Dir> dirs;
    for (int a = 0; a < na; ++a)
        for (int z = 0; z < nz; ++z) dirs.push_back(at(z0 + z * dz, a0 + a * da));
    return dirs;
}

// One excitation: the pulse it sits on and its input impedance in ohms.
struct Source {
    int pulse;
    double zReal, zImag;
};

// Collects a report as records without line ends. The calls chain and append in the order in which
// they are made, so a test lays out the passes by calling control, then antenna or scatterer, then
// pattern and endTime. Leaving one out leaves its records out of the report.
class ReportBuilder {
public:
    ReportBuilder() { add(blanks(33) + "*** ZANTRIX ***"); }
    ReportBuilder& line(const std::string& r) { return add(r); }
    ReportBuilder& control(double mhz, int environment) {
        add(" ").add(" ").add(blanks(21) + "*** Program Control Data ***").add(" ");
        // The wavelength follows from the frequency with 299.8 as the constant, so 299.8 MHz
        // prints 1.000 and 14.2 MHz prints 21.113, the figures that the tests look for.
        add(" Frequency   = " + fw(mhz, 9, 4) + " MHz;  Wavelength = " + fw(299.8 / mhz, 8, 3) +
            " meters");
        return add(" Environment = " + iw(environment, 2) +
                   " (1 = Free Space, 2 = Perfect       Ground)");
    }
    // Writes the list of excitations first and then one source block for each. An empty list still
    // gives the antenna title and a count of 0, but no impedance at all.
    ReportBuilder& antenna(const std::vector<Source>& sources) {
        add(" ").add(" **Wire Structure Treated as Antenna with Voltage Excitations Specified Below**");
        add(" ").add(" Number of excitations: " + iw(static_cast<int>(sources.size()), 3));
        for (const Source& s : sources)
            add(" Pulse number, voltage, phase (deg): " + iw(s.pulse, 3) + "," + fw(1, 5, 1) +
                "," + fw(0, 9, 3));
        add(" ").add(" Number of loads: " + iw(0, 3));
        add(" Date = 12-19-24  ").add(" Start Time = 09:05:03  ");
        double power = 0;
        for (const Source& s : sources) {
            // Power at 1 volt is half the real part over the squared magnitude of the impedance,
            // summed over the sources so far. For 50 ohms alone this is 0.5 * 50 / 2500 = 0.01
            // watts.
            power += 0.5 * s.zReal / (s.zReal * s.zReal + s.zImag * s.zImag);
            add(" ").add(" ").add(blanks(23) + "***Source Data ***").add(" ");
            add(blanks(10) + "Pulse     = " + iw(s.pulse, 3));
            add(blanks(10) + "Voltage   =  " + fw(1, 10, 5) + " +j " + fw(0, 10, 5) + " volts");
            // The current is the same fixed figure for any source; only the impedance and the
            // power follow the source given.
            add(blanks(10) + "Current   =  " + fw(.01, 10, 7) + " +j " + fw(-.005, 10, 7) + " amps");
            add(blanks(10) + "Impedance = " + fw(s.zReal, 11, 4) + " +j " + fw(s.zImag, 11, 4) +
                " ohms");
            add(blanks(10) + "Power     = " + fw(power, 11, 7) + " watts");
        }
        return *this;
    }
    // Takes the place of antenna in a pass: it writes the plane wave's angles and no source data,
    // so the reader finds no impedance here.
    ReportBuilder& scatterer(double theta, double phi, double polarisation) {
        add(" ").add(" ***Wire Structure Treated as Scatterer with Unity Plane Wave Incident (1 v/m)***");
        add(" Polar & Azimuth Angles of Incoming Plane Wave:          Theta =" + fw(theta, 6, 2) +
            " deg; Phi = " + fw(phi, 7, 2) + " deg");
        add(" Incident Polarization Vector Rotation from Vertical = " + fw(polarisation, 6, 2) +
            " deg");
        return add(" ").add(" Number of loads: " + iw(0, 3));
    }
    // The title, heading and rows of a far-field section; returns the line
    // number of the first row through firstRow.
    ReportBuilder& pattern(bool antenna, const std::vector<Dir>& dirs, long* firstRow = nullptr) {
        add(" ").add(" ");
        add(blanks(28) + (antenna ? "*** Antenna Pattern Data ***" : "*** Radar Cross Section Data ***"));
        add(" ");
        add(antenna ? "   El Angle   Az Angle  H Gain (dB)  H Phase (deg)  V Gain (dB)  V Phase (deg)"
                    : "   El Angle   Az Angle  H RCS (dBsm) H Phase (deg)  V RCS (dBsm) V Phase (deg)");
        // Taken after the heading and before the rows. Records count from 1, so the next one to be
        // added has the number size + 1. With no rows it is the number of whatever record comes
        // next.
        if (firstRow) *firstRow = static_cast<long>(records_.size()) + 1;
        for (const Dir& d : dirs) add(row(d));
        return *this;
    }
    // Two records, a blank one and the time. Tests that work out line numbers across sections
    // count on both.
    ReportBuilder& endTime() { return add(" ").add(" End Time = 09:05:04  "); }
    long lines() const { return static_cast<long>(records_.size()); }
    // The line end is added only here, so one set of records can be read with CR LF and with LF
    // alone and keeps its line numbers.
    std::string text(const char* end = "\r\n") const {
        std::string all;
        for (const std::string& r : records_) all += r + end;
        return all;
    }

private:
    ReportBuilder& add(const std::string& r) {
        records_.push_back(r);
        return *this;
    }
    std::vector<std::string> records_;
};

// Hands the text to readReport through a stream in memory, so the reader is tested without a file.
std::vector<PatternSection> read(const std::string& text) {
    std::istringstream in(text);
    return readReport(in);
}

// ---------------------------------------------------------------------------
// The fixed-column reader.

TEST(PlotFixedField, FixtureRowMatchesTheTableFormatByHand) {
    // Written out column by column from the row format; -0.04 prints as .0
    // without a sign.
    const std::string byHand =
        "     90.0         .0      -999.000         .0           2.151          .0";
    // The fixture is checked against a literal before the reader sees it. Otherwise an error
    // shared by row and the reader would pass in each test that uses both.
    EXPECT_EQ(row({90, 0, -999, 0, 2.151, -0.04}), byHand);
    PatternRow r;
    std::string problem;
    ASSERT_TRUE(readPatternRow(byHand, r, problem)) << problem;
    EXPECT_DOUBLE_EQ(r.zenith, 90.0);
    EXPECT_DOUBLE_EQ(r.azimuth, 0.0);
    EXPECT_FALSE(hasField(r.hLevel));
    EXPECT_DOUBLE_EQ(r.vLevel, 2.151);
    EXPECT_DOUBLE_EQ(r.vPhase, 0.0);
}

// Each case gives a field's text, the decimals its format demands and either the value or a word
// from the refusal. The count of decimals is part of the check: 9.00 is a number, yet it is
// refused where one decimal is due.
TEST(PlotFixedField, ReadsOrRefusesEachFieldForm) {
    struct Case {
        const char* text;
        int decimals;
        bool reads;
        double value;
        const char* problemWord;
    } cases[] = {
        {"   .5", 1, true, 0.5, ""},          {"  -.5", 1, true, -0.5, ""},
        {"180.0", 1, true, 180.0, ""},        {"-999.000", 3, true, -999.0, ""},
        {"  12.345", 3, true, 12.345, ""},    {"*****", 1, false, 0, "asterisks"},
        {"  9.00", 1, false, 0, "decimals"},  {"  12.3 ", 1, false, 0, "decimals"},
        {"     ", 1, false, 0, "empty"},      {"   -.", 0, false, 0, "digits"},
        {"  1x.5", 1, false, 0, "point"},     {" 1.2.3", 1, false, 0, "decimals"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const FieldResult f = readFixedField(text, 0, text.size(), c.decimals);
        EXPECT_EQ(f.value.has_value(), c.reads) << "'" << text << "'";
        // The value is read only when it is there, since EXPECT_ above does not stop the test when
        // a field is wrongly refused.
        if (c.reads && f.value) {
            EXPECT_DOUBLE_EQ(*f.value, c.value) << text;
        } else if (!c.reads) {
            EXPECT_NE(f.problem.find(c.problemWord), std::string::npos) << f.problem;
        }
    }
    // The record has four characters while the field asks for five, so a value that looks complete
    // must still be refused.
    EXPECT_FALSE(readFixedField("  .5", 0, 5, 1).value) << "record shorter than the field";
}

TEST(PlotFixedField, RefusesRowsThatAreNotInTheirColumns) {
    // A row with a different value in each field, so that a mix-up of columns would show. The
    // faulty records below are made from it by replacing whole column ranges, which leaves the
    // other fields in place.
    const std::string good = row({45, 10, -3.5, 12.5, 1.25, -170.2});
    PatternRow r;
    std::string problem;
    ASSERT_TRUE(readPatternRow(good, r, problem)) << problem;
    EXPECT_DOUBLE_EQ(r.hPhase, 12.5);
    EXPECT_DOUBLE_EQ(r.vPhase, -170.2);
    struct Case {
        std::string record;
        const char* problemWord;
    } cases[] = {
        {" " + good, "columns"},                                   // shifted right
        {good.substr(0, 60), "short"},                             // cut off
        {good + "  7", "after column 73"},                         // trailing text
        {good.substr(0, 15) + "*****" + good.substr(20), "azimuth"},  // overflowed angle
        {good.substr(0, 26) + "  -3.5x0" + good.substr(34), "H level"},
        {good.substr(0, 9) + "  x   " + good.substr(15), "columns 10-15"},
    };
    // The problem text must name the fault or the field, as the tool's messages are built for
    // finding the bad spot in a long report.
    for (const Case& c : cases) {
        EXPECT_FALSE(readPatternRow(c.record, r, problem)) << c.record;
        EXPECT_NE(problem.find(c.problemWord), std::string::npos) << problem;
    }
}

// ---------------------------------------------------------------------------
// Sections and their pass context.

TEST(PlotReport, EachSectionCarriesTheContextOfItsOwnPass) {
    // All four sections share one report, so each context shows what the reader carries over from
    // earlier records and what it drops. The comments in quotes name the step of the program that
    // would print such records.
    ReportBuilder b;
    b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}, {9, 80, -3}});
    b.pattern(true, {dipoleDirection(90, 0)}).endTime();
    // "Change Pattern": a section with no new source data.
    b.pattern(true, {dipoleDirection(45, 0)}).endTime();
    // "Change Excitation" to a scatterer.
    b.scatterer(90, 0, 0).pattern(false, {dipoleDirection(90, 0)}).endTime();
    // "Change Control" over ground, an antenna again, no sources at all.
    b.control(14.2, 2).antenna({}).pattern(true, {dipoleDirection(60, 0)}).endTime();
    const auto sections = read(b.text());
    // ASSERT_ is needed here, because the lines below index up to sections[3] and would read past
    // the end of a shorter list.
    ASSERT_EQ(sections.size(), 4u);

    const PassContext& first = sections[0].context;
    EXPECT_EQ(first.structure, "antenna");
    // The context holds figures as text, just as printed. A comparison therefore covers each
    // digit, and a zero angle reads .00 without a leading zero.
    EXPECT_EQ(first.frequencyMhz, "299.8000");
    EXPECT_EQ(first.wavelengthM, "1.000");
    EXPECT_EQ(first.environment, 1);
    EXPECT_EQ(first.sourcePulse, "5") << "the first source, not the last";
    EXPECT_EQ(first.impedanceReal, "73.1234");
    EXPECT_EQ(first.impedanceImag, "42.5678");

    // No control or antenna records lie between the first two sections, so both figures must still
    // be those of the first.
    EXPECT_EQ(sections[1].context.impedanceReal, "73.1234");
    EXPECT_EQ(sections[1].context.frequencyMhz, "299.8000");

    const PassContext& third = sections[2].context;
    EXPECT_EQ(sections[2].kind, SectionKind::radarCrossSection);
    EXPECT_EQ(third.structure, "scatterer");
    EXPECT_EQ(third.frequencyMhz, "299.8000") << "kept across a change of excitation";
    EXPECT_EQ(third.impedanceReal, "") << "the antenna's sources are gone";
    EXPECT_EQ(third.incidenceTheta, "90.00");
    EXPECT_EQ(third.incidencePhi, ".00");
    EXPECT_EQ(third.polarisation, ".00");

    const PassContext& fourth = sections[3].context;
    EXPECT_EQ(fourth.environment, 2);
    EXPECT_EQ(fourth.frequencyMhz, "14.2000");
    EXPECT_EQ(fourth.wavelengthM, "21.113");
    // An antenna pass must clear the plane wave of the scatterer before it. With no excitations in
    // its list there is also no impedance to show, not even an older one.
    EXPECT_EQ(fourth.incidenceTheta, "");
    EXPECT_EQ(fourth.impedanceReal, "");
    for (const auto& s : sections) EXPECT_TRUE(s.problem.empty()) << s.problem;
    EXPECT_EQ(sections[3].number, 4);
}

TEST(PlotReport, AFaultySectionIsMarkedAndTheOthersStillRead) {
    // The report holds five sections in this order: a good one, one with a damaged row, one with a
    // note in place of rows, one without a heading, and a good one again. The last shows that the
    // reader finds its way back after three faults.
    long firstRow2 = 0;
    ReportBuilder b;
    b.control(299.8, 1).antenna({{1, 50, 0}});
    b.pattern(true, grid(0, 10, 19, 0, 0, 1, dipoleDirection)).endTime();
    auto rows = grid(0, 10, 19, 0, 0, 1, dipoleDirection);
    b.pattern(true, rows, &firstRow2);
    // The 19 good rows are already in, so the damaged one is the twentieth row of its section.
    // Good rows on both sides show that neither those before nor those after the fault are kept.
    const long badLine = b.lines() + 1;
    // Index 30 is column 31, which in -999.000 holds the decimal point, so the field becomes
    // -999x000 while the row keeps its length.
    b.line(row(rows[0]).replace(30, 1, "x"));  // a letter in the H level
    b.line(row(rows[1])).endTime();
    // A section that says why there is no table.
    b.pattern(true, {});
    const long noteLine = b.lines() + 1;
    b.line(" Gain undefined: the input power is zero").endTime();
    // A title without its heading.
    b.line(" ").line(blanks(28) + "*** Antenna Pattern Data ***").line(" ").line(" End Time = x");
    // No end time follows, so here the end of the input has to close the section. Its three rows
    // are zenith 0, 90 and 180.
    b.pattern(true, grid(0, 90, 3, 0, 0, 1, dipoleDirection));

    // Both line ends must give the same sections and the same line numbers. A CR left on a record
    // would count as text after the last column.
    for (const char* end : {"\r\n", "\n"}) {
        const auto sections = read(b.text(end));
        ASSERT_EQ(sections.size(), 5u);
        EXPECT_TRUE(sections[0].problem.empty()) << sections[0].problem;
        EXPECT_EQ(sections[0].rows.size(), 19u);
        EXPECT_EQ(sections[1].problem.rfind("line " + std::to_string(badLine) + ": malformed row", 0),
                  0u)
            << sections[1].problem;
        EXPECT_TRUE(sections[1].rows.empty()) << "nothing of a faulty section is kept";
        EXPECT_NE(sections[2].problem.find("line " + std::to_string(noteLine)), std::string::npos);
        EXPECT_NE(sections[2].problem.find("no rows"), std::string::npos);
        EXPECT_NE(sections[2].problem.find("Gain undefined"), std::string::npos);
        EXPECT_NE(sections[3].problem.find("no column heading"), std::string::npos);
        EXPECT_TRUE(sections[4].problem.empty()) << sections[4].problem;
        EXPECT_EQ(sections[4].rows.size(), 3u);
        // Between the first row of section 1 and that of section 2 lie the 19 rows, two records
        // from endTime and five from pattern: two blanks, the title, a blank and the heading.
        EXPECT_EQ(sections[0].rows[0].line, firstRow2 - 19 - 7);
    }
}

// ---------------------------------------------------------------------------
// Totals and cuts.

TEST(PlotCuts, TotalIsThePowerSumOfTheComponents) {
    // Levels are added as powers: 10 dB and 0 dB are 10 + 1 = 11, which is 10.4139 dB. Where one
    // component has no field the total must equal the other one exactly as given.
    struct Case {
        double h, v, total;
    } cases[] = {
        {0, 0, 3.0103},  {-999, 2.151, 2.151}, {2.151, -999, 2.151},
        {10, 0, 10.4139}, {-30, -40, -29.5861},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(totalLevel(PatternRow{0, 0, c.h, 0, c.v, 0, 0}), c.total, 5e-5)
            << c.h << " " << c.v;
    // With neither component present the total has to be recognised as no field too, and not as a
    // very low level.
    EXPECT_FALSE(hasField(totalLevel(PatternRow{0, 0, -999, 0, -999, 0, 0})));
}

// Makes reader rows straight from directions, without a report. The line numbers start at an
// arbitrary 100 and differ from row to row.
std::vector<PatternRow> rowsOf(const std::vector<Dir>& dirs) {
    std::vector<PatternRow> rows;
    long line = 100;
    for (const Dir& d : dirs) rows.push_back({d.zenith, d.azimuth, d.h, d.hPhase, d.v, d.vPhase, line++});
    return rows;
}

// Level that peaks at zenith 60, azimuth 120 and falls off both ways.
Dir lobe(double zenith, double azimuth) {
    // The peak is 5 dB in V, and H stays 6 dB below it, so the total is V + 0.973 in any direction
    // and 5.973 dB at the peak. Even far from the peak on the grids used here both levels stay
    // above -999, so no direction drops out of the counts.
    const double v = 5 - 0.01 * ((zenith - 60) * (zenith - 60) + (azimuth - 120) * (azimuth - 120));
    return {zenith, azimuth, v - 6, 0, v, 0};
}

TEST(PlotCuts, ChoosesTheAngleThatVariesAndCutsAGridThroughItsMaximum) {
    // The zenith angle runs over the whole turn while azimuth stays at 30, so the cut must be an
    // elevation cut. The dipole is equally strong at 90 and 270, which tests the choice between
    // equal maxima.
    const auto elevation = arrangeCuts(rowsOf(grid(0, 5, 73, 30, 0, 1, dipoleDirection)));
    ASSERT_EQ(elevation.cuts.size(), 1u);
    EXPECT_FALSE(elevation.grid);
    EXPECT_EQ(elevation.cuts[0].kind, CutKind::elevation);
    EXPECT_DOUBLE_EQ(elevation.cuts[0].fixedAngle, 30);
    EXPECT_NEAR(elevation.maximumTotal, 2.151, 1e-9);
    EXPECT_DOUBLE_EQ(elevation.maximum.zenith, 90) << "first of the equal maxima (90 and 270)";

    const auto azimuth = arrangeCuts(rowsOf(grid(60, 0, 1, 0, 10, 36, lobe)));
    ASSERT_EQ(azimuth.cuts.size(), 1u);
    EXPECT_EQ(azimuth.cuts[0].kind, CutKind::azimuth);
    EXPECT_DOUBLE_EQ(azimuth.maximum.azimuth, 120);

    // With both angles varying there are 19 * 12 = 228 directions. The elevation cut keeps the 19
    // at azimuth 120 and the azimuth cut the 12 at zenith 60; the maximum lies in both.
    const auto full = arrangeCuts(rowsOf(grid(0, 10, 19, 0, 30, 12, lobe)));
    EXPECT_TRUE(full.grid);
    EXPECT_EQ(full.zenithCount, 19);
    EXPECT_EQ(full.azimuthCount, 12);
    ASSERT_EQ(full.cuts.size(), 2u);
    EXPECT_EQ(full.cuts[0].kind, CutKind::elevation);
    EXPECT_DOUBLE_EQ(full.cuts[0].fixedAngle, 120);
    EXPECT_EQ(full.cuts[0].rows.size(), 19u);
    EXPECT_EQ(full.cuts[1].kind, CutKind::azimuth);
    EXPECT_DOUBLE_EQ(full.cuts[1].fixedAngle, 60);
    EXPECT_EQ(full.cuts[1].rows.size(), 12u);
    EXPECT_DOUBLE_EQ(full.maximumTotal, totalLevel(rowsOf({lobe(60, 120)})[0]));

    // A single direction varies in neither angle and must still give one cut with its one row.
    const auto single = arrangeCuts(rowsOf({lobe(10, 20)}));
    EXPECT_FALSE(single.grid);
    EXPECT_EQ(single.cuts.at(0).rows.size(), 1u);

    // Without field in any direction there is no maximum to cut through, which the caller learns
    // from anyField.
    const auto dark = arrangeCuts(rowsOf({{0, 0, -999, 0, -999, 0}, {10, 0, -999, 0, -999, 0}}));
    EXPECT_FALSE(dark.anyField);
}

// ---------------------------------------------------------------------------
// The pictures, end to end: the tool run on hand-made reports.

// A small well-formedness check of an XML document that also keeps its
// elements (name, attributes, text) in document order.
struct XmlElement {
    // The tag name with any prefix and colon, as the colon counts as a name character.
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
};

// Text reaches this function already cut off before the next <, so the check for that character
// can only fire for an attribute value.
std::string decodeEntities(const std::string& raw, std::string& error) {
    static const std::map<std::string, char> named = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<') error = "'<' in text or attribute";
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        // A missing semicolon gives an empty name, which is not in the table, so R&D on its own
        // fails in the same way as an unknown entity. A semicolon later in the same text makes a
        // long name that fails as well.
        const size_t semi = raw.find(';', i);
        const std::string name = semi == std::string::npos ? "" : raw.substr(i + 1, semi - i - 1);
        if (!named.count(name)) {
            error = "bad entity &" + name;
            return out;
        }
        out += named.at(name);
        i = semi;
    }
    return out;
}

// One pass over the document handles text, the declaration, comments, end tags and start tags in
// turn. Each branch moves i past its piece. A branch that fails may leave i at a meaningless
// place, which does no harm because the loop tests error before going round again.
bool parseXml(const std::string& doc, std::vector<XmlElement>& elements, std::string& error) {
    std::vector<size_t> open;  // indexes into elements
    size_t i = 0;
    int roots = 0;
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.'; };
    while (i < doc.size() && error.empty()) {
        if (doc[i] != '<') {
            const size_t next = doc.find('<', i);
            const std::string raw = doc.substr(i, next - i);
            const std::string text = decodeEntities(raw, error);
            // Blanks and line breaks may stand before and after the root element; anything else
            // there is a fault. Inside an element the text is appended, so pieces on both sides of
            // a child are joined.
            if (open.empty() && text.find_first_not_of(" \n\r\t") != std::string::npos)
                error = "text outside the root element";
            else if (!open.empty())
                elements[open.back()].text += text;
            i = next == std::string::npos ? doc.size() : next;
            continue;
        }
        if (doc.compare(i, 2, "<?") == 0) {
            const size_t end = doc.find("?>", i);
            // The declaration is accepted only as the very first characters, so even a blank line
            // before it is refused.
            if (end == std::string::npos || i != 0) error = "misplaced or open declaration";
            i = end + 2;
        } else if (doc.compare(i, 4, "<!--") == 0) {
            const size_t end = doc.find("-->", i);
            if (end == std::string::npos) error = "open comment";
            i = end + 3;
        } else if (doc.compare(i, 2, "</") == 0) {
            size_t j = i + 2;
            while (j < doc.size() && isNameChar(doc[j])) ++j;
            const std::string name = doc.substr(i + 2, j - i - 2);
            // The end tag must name the innermost open element. With svg and g open, an end tag
            // for svg fails because g is on top. The bound on j is tested before the character at
            // j is read.
            if (open.empty() || elements[open.back()].name != name || j >= doc.size() || doc[j] != '>')
                error = "unbalanced </" + name + ">";
            else
                open.pop_back();
            i = j + 1;
        } else {
            size_t j = i + 1;
            while (j < doc.size() && isNameChar(doc[j])) ++j;
            XmlElement e;
            e.name = doc.substr(i + 1, j - i - 1);
            if (e.name.empty()) error = "element without a name";
            if (open.empty() && ++roots > 1) error = "more than one root element";
            bool selfClosing = false;
            // Reads attributes until the tag closes. It is left with j just past the tag, or with
            // error set, in which case the outer loop ends too.
            while (error.empty()) {
                while (j < doc.size() && std::isspace(static_cast<unsigned char>(doc[j]))) ++j;
                if (j >= doc.size()) {
                    error = "document ends inside a tag";
                } else if (doc[j] == '>') {
                    ++j;
                    break;
                } else if (doc.compare(j, 2, "/>") == 0) {
                    selfClosing = true;
                    j += 2;
                    break;
                } else {
                    size_t k = j;
                    while (k < doc.size() && isNameChar(doc[k])) ++k;
                    const std::string attr = doc.substr(j, k - j);
                    // The name, the equals sign and the quote must follow each other directly, so
                    // a blank beside the equals sign or an unquoted value is refused. The test of
                    // k + 1 protects the two reads after it.
                    if (attr.empty() || k + 1 >= doc.size() || doc[k] != '=' || (doc[k + 1] != '"' && doc[k + 1] != '\'')) {
                        error = "bad attribute in <" + e.name + ">";
                        break;
                    }
                    // The value ends at the same kind of quote that opened it, so the other kind
                    // may appear inside.
                    const size_t close = doc.find(doc[k + 1], k + 2);
                    if (close == std::string::npos) {
                        error = "open attribute value";
                        break;
                    }
                    // The count has to come before the assignment, which would itself create the
                    // key.
                    if (e.attributes.count(attr)) error = "repeated attribute " + attr;
                    e.attributes[attr] = decodeEntities(doc.substr(k + 2, close - k - 2), error);
                    j = close + 1;
                }
            }
            elements.push_back(e);
            // A self-closing element is listed but never opened, so it takes no text and needs no
            // end tag.
            if (!selfClosing) open.push_back(elements.size() - 1);
            i = j;
        }
    }
    // These two checks apply only when the scan went through, so they do not hide an earlier and
    // more exact message.
    if (error.empty() && !open.empty()) error = "unclosed <" + elements[open.back()].name + ">";
    if (error.empty() && roots == 0) error = "no root element";
    return error.empty();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Asks the shell, so it finds what the later std::system calls would find. The name goes in
// unquoted and must be a plain word.
bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A scratch folder holding one report; the tool runs in it.
class PlotRun {
public:
    PlotRun() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("zantrix-plot-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A folder of the same name may be left from an earlier process with the same id; old
        // pictures in it would be counted as new ones.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~PlotRun() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

    // The default name is the one the tool opens when it gets no argument. The temporary stream is
    // closed at the end of the statement, so the file is complete before run starts.
    void writeReport(const std::string& text, const std::string& name = "OUTPUT") {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Runs the tool with the arguments in the scratch folder; returns its
    // exit status and keeps what it wrote on stdout and stderr.
    int run(const std::string& args = "") {
        const std::string cmd = "cd '" + dir_.string() + "' && '" ZANTRIX_PLOT_BINARY "' " + args +
                                " >stdout.txt 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        // A capture is empty both when the tool wrote nothing and when the shell failed before
        // making the file.
        out = readFile(dir_ / "stdout.txt");
        err = readFile(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> svgFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".svg") names.push_back(e.path().filename().string());
        // The directory is listed in no fixed order, so the names are sorted before the tests
        // compare them with a list. The order is that of text: a picture 10 would come before
        // picture 2.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string out;
    std::string err;

private:
    fs::path dir_;
};

struct Xy {
    double x, y;
};

// What a test needs of one picture.
struct Picture {
    std::vector<XmlElement> elements;
    // Empty when no element has the id maximum; if several had it, the last one would count.
    std::string maximumText;

    std::vector<Xy> points(const std::string& cls, int cut = 0) const {
        std::vector<Xy> all;
        int cutSeen = 0;
        for (const XmlElement& e : elements) {
            // The count rises at the group's start tag, which stands before the shapes inside it,
            // so a shape belongs to the group counted last.
            if (e.name == "g" && e.attributes.count("id") && e.attributes.at("id").rfind("cut-", 0) == 0)
                ++cutSeen;
            if ((e.name != "polyline" && e.name != "polygon") || !e.attributes.count("class") ||
                e.attributes.at("class") != cls || (cut && cut != cutSeen))
                continue;
            // The attribute holds pairs such as 1,2 3,4. Reading stops at the first piece that
            // does not fit, so a damaged list shows up as too few points.
            std::istringstream in(e.attributes.at("points"));
            double x, y;
            char comma;
            while (in >> x >> comma >> y) all.push_back({x, y});
        }
        return all;
    }
    // Looks within one text element at a time, so a phrase split over two elements is not found.
    bool hasText(const std::string& part) const {
        for (const XmlElement& e : elements)
            if (e.name == "text" && e.text.find(part) != std::string::npos) return true;
        return false;
    }
    // An empty cls counts elements of that name with any class or none.
    int count(const std::string& name, const std::string& cls = "") const {
        int n = 0;
        for (const XmlElement& e : elements)
            n += e.name == name && (cls.empty() || (e.attributes.count("class") && e.attributes.at("class") == cls));
        return n;
    }
};

Picture loadPicture(const fs::path& file) {
    const std::string doc = readFile(file);
    Picture p;
    std::string error;
    EXPECT_TRUE(parseXml(doc, p.elements, error)) << file << ": " << error;
    EXPECT_FALSE(p.elements.empty());
    if (!p.elements.empty()) {
        EXPECT_EQ(p.elements[0].name, "svg");
    }
    for (const XmlElement& e : p.elements) {
        if (e.attributes.count("id") && e.attributes.at("id") == "maximum") p.maximumText = e.text;
    }
    // A second opinion from a full XML parser where it is installed; without it the check by
    // parseXml stands alone.
    if (onPath("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0) << file;
    }
    return p;
}

TEST(PlotPicture, XmlCheckRefusesBrokenDocuments) {
    // Each broken document has one kind of fault, so a check removed from parseXml would let its
    // case pass as well-formed. The first document covers the declaration, an entity, nesting and
    // a self-closing element.
    struct Case {
        const char* doc;
        bool wellFormed;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><text>R&amp;D</text></g><line/></svg>\n", true},
        {"<svg><g></svg>", false},
        {"<svg><text>R&D</text></svg>", false},
        {"<svg><text>a < b</text></svg>", false},
        {"<svg a=1></svg>", false},
        {"<svg a=\"1\" a=\"2\"></svg>", false},
        {"<svg></svg><svg></svg>", false},
        {"<svg>", false},
        {"text<svg></svg>", false},
    };
    for (const Case& c : cases) {
        std::vector<XmlElement> elements;
        std::string error;
        EXPECT_EQ(parseXml(c.doc, elements, error), c.wellFormed) << c.doc << " " << error;
    }
    std::vector<XmlElement> elements;
    std::string error;
    ASSERT_TRUE(parseXml(cases[0].doc, elements, error));
    // The order is svg, g, text and line, that of the start tags, which puts the text element at
    // index 2.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[2].text, "R&D");
}

// The point farthest from the centre.
Xy outermost(const std::vector<Xy>& pts) {
    // Pictures are measured from a centre at 0,0. Without points the centre itself is returned.
    // Only a strictly greater distance replaces the best, so the first of several equally distant
    // points stays.
    Xy best{0, 0};
    for (const Xy& p : pts)
        if (std::hypot(p.x, p.y) > std::hypot(best.x, best.y)) best = p;
    return best;
}

int withField(const std::vector<Dir>& dirs, bool horizontal) {
    int n = 0;
    // The comparison gives 0 or 1 for each direction, and -999 itself counts as no field.
    for (const Dir& d : dirs) n += (horizontal ? d.h : d.v) > -999;
    return n;
}

TEST(PlotPicture, ElevationCutShowsEveryDirectionAndTheMaximumAtTheHorizon) {
    PlotRun run;
    const auto dirs = grid(0, 5, 73, 0, 0, 1, dipoleDirection);  // 0..360, zenith axis null
    ReportBuilder b;
    b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), std::vector<std::string>{"pattern-1.svg"});
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");

    // Guards the fixture: if the tolerance in dipoleDirection stopped catching one of the three
    // nulls, this would fail before the picture is blamed.
    EXPECT_EQ(withField(dirs, false), 70);  // zenith 0, 180 and 360 have no field
    EXPECT_EQ(pic.points("curve-v").size(), 70u);
    EXPECT_EQ(pic.points("curve-total").size(), 70u);
    EXPECT_TRUE(pic.points("curve-h").empty());
    EXPECT_TRUE(pic.hasText("H (E-phi): no field"));
    EXPECT_EQ(pic.maximumText, "Maximum total gain 2.151 dB at zenith 90.0 deg, azimuth 0.0 deg");
    // Zenith 90 lies to the right of the centre, on the outermost point.
    const Xy top = outermost(pic.points("curve-total"));
    EXPECT_GT(top.x, 100);
    EXPECT_NEAR(top.y, 0, 0.01);
    EXPECT_TRUE(pic.hasText("Antenna in free space, 299.8000 MHz (wavelength 1.000 m)"));
    EXPECT_TRUE(pic.hasText("Input impedance at pulse 5 (first source): 73.1234 +j 42.5678 ohms"));
    EXPECT_TRUE(pic.hasText("Elevation cut at azimuth 0.0 deg (73 directions)"));
    // Rings every 10 dB from 10 dB down to the floor at 2.151 - 40.
    EXPECT_EQ(pic.count("circle", "ring"), 5);
    for (const char* label : {"10 dB", "0 dB", "-10 dB", "-20 dB", "-30 dB"})
        EXPECT_TRUE(pic.hasText(label)) << label;
    // The floor lies 40 dB below the maximum: 2.151 - 40 = -37.849, printed with one decimal.
    EXPECT_TRUE(pic.hasText("floor -37.8 dB"));
}

TEST(PlotPicture, AzimuthCutPlacesItsMaximumByAzimuth) {
    PlotRun run;
    // Azimuth runs from 0 to 350 in steps of 10, so the last point joins the first without a
    // repeated direction. This is the case in which the curve has to be a polygon.
    const auto dirs = grid(60, 0, 1, 0, 10, 36, lobe);
    ReportBuilder b;
    b.control(146, 1).antenna({{3, 50, 0}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run("-o cut"), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), std::vector<std::string>{"cut-1.svg"});
    const Picture pic = loadPicture(run.dir() / "cut-1.svg");
    EXPECT_EQ(pic.points("curve-total").size(), 36u);
    EXPECT_EQ(pic.points("curve-h").size(), 36u);
    EXPECT_EQ(pic.count("polygon", "curve-total"), 1) << "a whole turn is drawn closed";
    EXPECT_EQ(pic.maximumText, "Maximum total gain 5.973 dB at zenith 60.0 deg, azimuth 120.0 deg");
    // Azimuth 120: counter-clockwise from the right, so up and to the left.
    const Xy top = outermost(pic.points("curve-total"));
    // SVG counts y downwards, so it is negated to get the usual angle from the right.
    EXPECT_NEAR(std::atan2(-top.y, top.x) * 180 / M_PI, 120, 0.01);
    EXPECT_TRUE(pic.hasText("Azimuth cut at zenith 60.0 deg (36 directions)"));
}

TEST(PlotPicture, GridIsShownByItsTwoCutsThroughTheMaximum) {
    PlotRun run;
    const auto dirs = grid(0, 10, 19, 0, 30, 12, lobe);
    ReportBuilder b;
    b.control(146, 1).antenna({{3, 50, 0}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
    // One group for each cut and none besides, which the numbered calls to points below depend on.
    EXPECT_EQ(pic.count("g"), 2);
    EXPECT_EQ(pic.points("curve-total", 1).size(), 19u) << "elevation cut at azimuth 120";
    EXPECT_EQ(pic.points("curve-total", 2).size(), 12u) << "azimuth cut at zenith 60";
    EXPECT_EQ(pic.maximumText, "Maximum total gain 5.973 dB at zenith 60.0 deg, azimuth 120.0 deg");
    const Xy inElevation = outermost(pic.points("curve-total", 1));
    // Zenith is measured from straight up towards the right, so x and y change places in atan2
    // compared with the azimuth cut. For zenith 60 the point lies at the sine of 60 to the right
    // and the cosine of 60 upwards.
    EXPECT_NEAR(std::atan2(inElevation.x, -inElevation.y) * 180 / M_PI, 60, 0.01);
    const Xy inAzimuth = outermost(pic.points("curve-total", 2));
    EXPECT_NEAR(std::atan2(-inAzimuth.y, inAzimuth.x) * 180 / M_PI, 120, 0.01);
    EXPECT_TRUE(pic.hasText("Grid of 19 zenith x 12 azimuth angles (228 directions)"));
    EXPECT_TRUE(pic.hasText("Elevation cut, azimuth 120.0 deg"));
    EXPECT_TRUE(pic.hasText("Azimuth cut, zenith 60.0 deg"));
}

TEST(PlotPicture, ScattererAndGroundPassesShowTheirOwnContext) {
    PlotRun run;
    ReportBuilder b;
    b.control(299.8, 1).scatterer(90, 45, 0);
    // The level swings twice in a turn between -9.5 and -15.5 dBsm, so azimuth 0, 180 and 360
    // share the maximum and the first is named. H has no field, which makes the total equal to V.
    b.pattern(false, grid(90, 0, 1, 0, 15, 25, [](double z, double a) {
        return Dir{z, a, -999, 0, -12.5 + 3 * std::cos(a * M_PI / 90), 10};
    }));
    b.endTime();
    // "Change Control": a monopole over ground, cut over the upper half.
    b.control(14.2, 2).antenna({{1, 36.5, 21.25}});
    // Ten zenith angles from 0 to 90. The null on the axis leaves nine points for the curve, as
    // checked below.
    const auto monopole = grid(0, 10, 10, 0, 0, 1, dipoleDirection);
    b.pattern(true, monopole).endTime();
    // A report name with characters that XML must escape.
    run.writeReport(b.text(), "r&d <2>.out");
    // The single quotes are for the shell, which would otherwise take & and the angle brackets as
    // its own signs.
    ASSERT_EQ(run.run("'r&d <2>.out'"), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), (std::vector<std::string>{"pattern-1.svg", "pattern-2.svg"}));

    const Picture rcs = loadPicture(run.dir() / "pattern-1.svg");
    // The reader has turned the entities back into characters, so the name is compared as it
    // stands on disk.
    EXPECT_TRUE(rcs.hasText("Radar cross section - r&d <2>.out, section 1"));
    EXPECT_TRUE(rcs.hasText("Scatterer in free space, 299.8000 MHz"));
    EXPECT_TRUE(rcs.hasText("Unit plane wave from theta 90.00, phi 45.00 deg; polarisation .00 deg from vertical"));
    EXPECT_EQ(rcs.maximumText,
              "Maximum total RCS -9.500 dBsm at zenith 90.0 deg, azimuth 0.0 deg");
    EXPECT_TRUE(rcs.hasText("-10 dBsm"));
    EXPECT_EQ(rcs.count("path", "below-ground"), 0);

    const Picture ground = loadPicture(run.dir() / "pattern-2.svg");
    EXPECT_TRUE(ground.hasText("Antenna over perfect ground, 14.2000 MHz (wavelength 21.113 m)"));
    EXPECT_TRUE(ground.hasText("36.5000 +j 21.2500 ohms"));
    EXPECT_EQ(ground.count("path", "below-ground"), 1);
    EXPECT_EQ(ground.points("curve-total").size(), 9u);
    EXPECT_EQ(ground.maximumText, "Maximum total gain 2.151 dB at zenith 90.0 deg, azimuth 0.0 deg");
}

TEST(PlotPicture, RendersToPngWithARealRenderer) {
    if (!onPath("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
    PlotRun run;
    ReportBuilder b;
    b.control(299.8, 2).antenna({{5, 73.1234, 42.5678}});
    b.pattern(true, grid(0, 10, 19, 0, 30, 12, lobe)).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    const fs::path png = run.dir() / "pattern-1.png";
    ASSERT_EQ(std::system(("rsvg-convert '" + (run.dir() / "pattern-1.svg").string() + "' -o '" +
                           png.string() + "'").c_str()), 0);
    // The PNG signature begins with one byte that is not text, so the three letters start at index
    // 1.
    const std::string bytes = readFile(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height from the IHDR chunk: the size the picture asks for.
    auto be32 = [&](size_t at) {
        // Each byte passes through unsigned char, because a plain char above 127 may be negative
        // and would spread its sign over the higher bytes. The width 1520 is 5 * 256 + 240, so its
        // last byte is such a case.
        return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
    };
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20.
    EXPECT_EQ(be32(16), 1520u);
    EXPECT_EQ(be32(20), 830u);
}

// ---------------------------------------------------------------------------
// Bad input.

TEST(PlotBadInput, ReportsThatCannotBeUsedGiveAMessageAndNoPicture) {
    struct Case {
        const char* name;
        std::string report;  // empty: no file at all
        std::string args;
        int status;
        std::string message;
    };
    ReportBuilder noPattern;
    noPattern.control(299.8, 1).antenna({{1, 50, 0}}).endTime();
    ReportBuilder noRows;
    noRows.control(299.8, 1).antenna({{1, 0, 0}});
    // Taken before pattern is called, which adds two blank records and then the title, hence 3
    // more than the present count.
    const long titleLine = noRows.lines() + 3;  // after two blank records
    noRows.pattern(true, {});
    const long noteLine = noRows.lines() + 1;
    noRows.line(" Gain undefined: the input power is zero").endTime();
    const std::string noRowsMessage = "section 1 (title at line " + std::to_string(titleLine) +
                                      ") not plotted: line " + std::to_string(noteLine) +
                                      ": the section holds no rows";
    // Status 1 stands for a report that cannot be read or plotted, 2 for wrong arguments. The
    // argument cases write no report, so their message has to come from the arguments alone. The
    // empty report holds one blank line, since an empty string would mean no file.
    const Case cases[] = {
        {"missing file", "", "", 1, "cannot open the report OUTPUT"},
        {"missing named file", "", "elsewhere.txt", 1, "cannot open the report elsewhere.txt"},
        {"no pattern section", noPattern.text(), "", 1, "no \"Antenna Pattern Data\" or \"Radar Cross Section Data\" section"},
        {"empty report", " \r\n", "", 1, "no \"Antenna Pattern Data\""},
        {"section without rows", noRows.text(), "", 1, noRowsMessage},
        {"unknown option", "", "-x", 2, "unknown option -x"},
        {"two reports", "", "a b", 2, "more than one report"},
        {"prefix missing", "", "OUTPUT -o", 2, "-o needs a prefix"},
    };
    // A fresh folder for each case keeps files of one case from satisfying or spoiling the next.
    for (const Case& c : cases) {
        PlotRun run;
        if (!c.report.empty()) run.writeReport(c.report);
        EXPECT_EQ(run.run(c.args), c.status) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(run.svgFiles().empty()) << c.name;
    }
}

TEST(PlotBadInput, AMalformedRowSkipsItsSectionOnlyAndNamesItsLine) {
    PlotRun run;
    const auto dirs = grid(0, 10, 19, 0, 0, 1, dipoleDirection);
    ReportBuilder b;
    b.control(299.8, 1).antenna({{1, 50, 0}}).pattern(true, dirs).endTime();
    long firstRow = 0;
    b.pattern(true, {dirs.begin(), dirs.begin() + 5}, &firstRow);
    // Forty characters end in the first column of the H phase, so the row stops inside a field.
    b.line(row(dirs[5]).substr(0, 40));  // a row cut short
    b.line(row(dirs[6])).endTime();
    b.pattern(true, dirs).endTime();
    run.writeReport(b.text(), "report.txt");
    // One skipped section is enough for status 1, although the other two are drawn. The option may
    // follow the name of the report.
    EXPECT_EQ(run.run("report.txt -o plots"), 1);
    // Pictures keep the number of their section, so a skipped section leaves a gap and section 3
    // does not move up.
    EXPECT_EQ(run.svgFiles(), (std::vector<std::string>{"plots-1.svg", "plots-3.svg"}));
    // Five good rows start at firstRow, which puts the short one at firstRow + 5.
    const std::string where = "line " + std::to_string(firstRow + 5) + ": malformed row: row too short";
    EXPECT_NE(run.err.find("report.txt: section 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 of 3 sections not plotted"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("plots-3.svg: section 3"), std::string::npos) << run.out;
    // Of the 19 directions zenith 0 and 180 have no field.
    EXPECT_EQ(loadPicture(run.dir() / "plots-3.svg").points("curve-total").size(), 17u);
}

// ---------------------------------------------------------------------------
// The program's own dipole example, once it is in the repository.

TEST(PlotExample, DipoleReportGivesPicturesThatMatchItsTable) {
    const fs::path example = fs::path(ZANTRIX_SOURCE_DIR) / "examples" / "dipole.in";
    if (!fs::exists(example)) GTEST_SKIP() << example << " is not there yet";
    PlotRun run;
    // The program reads its input from stdin and runs inside the scratch folder, so the OUTPUT it
    // leaves there is what the plotting tool then opens by default.
    const std::string cmd = "cd '" + run.dir().string() + "' && '" ZANTRIX_BINARY "' < '" +
                            example.string() + "' > console.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(run.dir() / "console.txt");
    ASSERT_EQ(run.run(), 0) << run.err;
    std::ifstream in(run.dir() / "OUTPUT", std::ios::binary);
    const auto sections = readReport(in);
    ASSERT_FALSE(sections.empty());
    // The expected maximum is worked out here from the rows and not with totalLevel or
    // arrangeCuts, so an error in those would show as a difference from the picture.
    for (const PatternSection& s : sections) {
        SCOPED_TRACE("section " + std::to_string(s.number));
        ASSERT_TRUE(s.problem.empty()) << s.problem;
        const Picture pic = loadPicture(run.dir() / ("pattern-" + std::to_string(s.number) + ".svg"));
        // The picture against the table itself: the row of the greatest
        // power sum, and one plotted point per direction with field.
        const PatternRow* best = nullptr;
        double bestTotal = -1e9;
        size_t withTotal = 0;
        for (const PatternRow& r : s.rows) {
            double p = 0;
            if (r.hLevel > -999) p += std::pow(10, r.hLevel / 10);
            if (r.vLevel > -999) p += std::pow(10, r.vLevel / 10);
            // No power means that neither component has field; such a direction has no logarithm
            // and no point on the curve.
            if (p <= 0) continue;
            ++withTotal;
            // Only a greater total replaces the best, so the first of equal rows is expected in
            // the picture. The pointer stays good because the rows are not changed meanwhile.
            if (10 * std::log10(p) > bestTotal) bestTotal = 10 * std::log10(p), best = &r;
        }
        ASSERT_NE(best, nullptr);
        char expected[160];
        std::snprintf(expected, sizeof expected, "%.3f dB at zenith %.1f deg, azimuth %.1f deg",
                      bestTotal, best->zenith, best->azimuth);
        EXPECT_NE(pic.maximumText.find(expected), std::string::npos) << pic.maximumText;
        size_t plotted = pic.points("curve-total").size();
        // A single cut draws each direction with field once. Two cuts through a grid leave out
        // most rows and share the direction where they cross, so the count of the table does not
        // apply to them.
        if (pic.count("g") == 1) {
            EXPECT_EQ(plotted, withTotal);
        } else {
            EXPECT_GT(plotted, 0u);
        }
    }
}

}  // namespace
}  // namespace zantrix::plot
