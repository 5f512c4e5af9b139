#pragma once
// The first analysis pass of a report as the tests compare it with NEC-2's:
// each source's impedance and the total level of each pattern row, read
// through the report layer's reader (report/report_reader.h) up to the
// pass's end time.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/pattern_level.h"
#include "report/report_reader.h"
#include "report/svg_text.h"

namespace zantrix::testing {

struct ReportedSource {
    int pulse = 0;
    bool defined = false;  // false when the report says the impedance is undefined
    double resistance = 0.0, reactance = 0.0;
};

struct ReportedDirection {
    double zenith = 0.0, azimuth = 0.0;
    double total = kNoFieldLevel;  // the power sum of the two components
};

struct FirstPass {
    std::vector<ReportedSource> sources;
    std::vector<ReportedDirection> pattern;
    bool radarCrossSection = false;
};

inline FirstPass readFirstPass(const std::string& reportText) {
    class Sink : public report::ReportSink {
    public:
        explicit Sink(FirstPass& pass) : pass_(pass) {}
        void currentTable(const report::CurrentTable&) override {}
        void bareGeometry(const report::PassContext&) override {}
        void patternSection(const report::PatternSection& section) override {
            if (ended_ || seenPattern_) return;
            seenPattern_ = true;
            pass_.radarCrossSection = section.kind == report::SectionKind::radarCrossSection;
            for (const report::PatternRow& r : section.rows)
                pass_.pattern.push_back({r.zenith, r.azimuth, totalLevelDb(r.vLevel, r.hLevel)});
        }
        void passEnded(const report::PassContext& context) override {
            if (ended_) return;
            ended_ = true;
            for (const report::SourceData& s : context.sources) {
                const std::optional<double> r = report::printedNumber(s.impedanceReal);
                const std::optional<double> x = report::printedNumber(s.impedanceImag);
                pass_.sources.push_back({s.pulse, r && x, r.value_or(0.0), x.value_or(0.0)});
            }
        }

    private:
        FirstPass& pass_;
        bool ended_ = false;
        bool seenPattern_ = false;
    };
    FirstPass pass;
    Sink sink(pass);
    std::istringstream in(reportText);
    report::scanReport(in, sink);
    return pass;
}

}  // namespace zantrix::testing
