// zantrix-plot [OUTPUT] [-o PREFIX]: one SVG polar plot per far-field
// section of a ZANTRIX report.
//
// Exit status: 0 when every section was plotted; 1 when the report cannot be
// used (missing or unreadable file, no far-field section) or when some
// section could not be read (the readable ones are still written); 2 for a
// wrong command line or a picture that could not be written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/plot/pattern_cuts.h"
#include "tools/plot/report_reader.h"
#include "tools/plot/svg_plot.h"

namespace {

using namespace zantrix::plot;

constexpr const char* program = "zantrix-plot";

void printUsage(std::ostream& out) {
    out << "usage: " << program << " [OUTPUT] [-o PREFIX]\n"
        << "  Reads the report OUTPUT (default: OUTPUT in the current folder) and writes\n"
        << "  PREFIX-1.svg, PREFIX-2.svg, ... (default prefix: pattern), one picture per\n"
        << "  \"Antenna Pattern Data\" or \"Radar Cross Section Data\" section.\n";
}

// Returns the exit status, so that main can report and leave in one statement.
int usage(const std::string& problem) {
    std::cerr << program << ": " << problem << '\n';
    printUsage(std::cerr);
    return 2;
}

// Needs a section with rows: arrangeCuts then gives at least one cut, which front() relies on.
// main calls it only for sections without a problem, and readReport gives those at least one row.
std::string describe(const PatternSection& s) {
    const PatternLayout layout = arrangeCuts(s.rows);
    std::string what = layout.grid                                      ? "grid, two principal cuts"
                       : layout.cuts.front().kind == CutKind::elevation ? "elevation cut"
                                                                        : "azimuth cut";
    return what + ", " + std::to_string(s.rows.size()) + " directions";
}

}  // namespace

int main(int argc, char** argv) {
    std::string reportPath = "OUTPUT";
    std::string prefix = "pattern";
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            printUsage(std::cout);
            return 0;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) return usage("-o needs a prefix");
            prefix = argv[++i];
            // With an empty prefix the pictures would be named "-1.svg" and so on, which look like
            // options on a command line.
            if (prefix.empty()) return usage("the prefix is empty");
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends here too, so standard input cannot be named as the report.
            return usage("unknown option " + arg);
        } else if (havePath) {
            return usage("more than one report named");
        } else {
            reportPath = arg;
            havePath = true;
        }
    }

    // Binary mode passes line ends through unchanged; readReport itself drops a carriage return at
    // the end of a line.
    std::ifstream in(reportPath, std::ios::binary);
    if (!in) {
        std::cerr << program << ": cannot open the report " << reportPath << ": "
                  << std::strerror(errno) << '\n';
        return 1;
    }
    const std::vector<PatternSection> sections = readReport(in);
    // Reading to the end sets the eof and fail bits in the normal case as well, so only bad()
    // tells a real read error from a finished report.
    if (in.bad()) {
        std::cerr << program << ": cannot read the report " << reportPath << '\n';
        return 1;
    }
    if (sections.empty()) {
        std::cerr << program << ": " << reportPath
                  << ": no \"Antenna Pattern Data\" or \"Radar Cross Section Data\" section; "
                     "was a radiation pattern asked for?\n";
        return 1;
    }

    int skipped = 0;
    for (const PatternSection& s : sections) {
        // One unreadable section does not stop the others; it is counted, and the exit status
        // becomes 1 after the loop.
        if (!s.problem.empty()) {
            std::cerr << program << ": " << reportPath << ": section " << s.number
                      << " (title at line " << s.titleLine << ") not plotted: " << s.problem
                      << '\n';
            ++skipped;
            continue;
        }
        // The number is the section's place in the report, not a count of pictures. If the second
        // of three sections is skipped, the files are pattern-1.svg and pattern-3.svg.
        const std::string file = prefix + "-" + std::to_string(s.number) + ".svg";
        const std::string svg = renderPatternSvg(s, reportPath);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << svg;
        // The stream is closed before it is tested, so that an error while flushing the last bytes
        // is noticed.
        out.close();
        if (!out) {
            std::cerr << program << ": cannot write " << file << '\n';
            // A partly written picture is removed so that it cannot be taken for a finished one.
            // Pictures of earlier sections stay, and later sections are not tried.
            std::remove(file.c_str());
            return 2;
        }
        std::cout << file << ": section " << s.number << " (" << describe(s) << ")\n";
    }
    if (skipped > 0) {
        std::cerr << program << ": " << skipped << " of " << sections.size()
                  << " sections not plotted\n";
        return 1;
    }
    return 0;
}
