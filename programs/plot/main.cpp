// zantrix-plot [OUTPUT] [-o PREFIX] [--html FILE] [--title TEXT] [--scale
// log|linear]: pictures of a ZANTRIX
// report. For every far-field section a polar plot; for every current
// table a picture of the structure coloured by current and the currents
// along each wire (the bare structure when the report has no current
// table); with --html, one self-contained page of all of it.
//
// Exit status: 0 when everything in the report was drawn; 1 when the report
// cannot be used (missing, not text, cut short, nothing to draw) or when
// some table could not be read (the readable ones are still drawn); 2 for a
// wrong command line, a file that could not be written, or standard output
// that could not be written. Every file is written under a temporary name
// and renamed into place with the others once all are complete; a failure
// replaces none of the older files. SIGINT, SIGTERM and SIGHUP remove the
// unfinished files and end it by the same signal.

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/companion_process.h"
#include "core/staged_file.h"
#include "programs/plot/current_plot.h"
#include "programs/plot/report_page.h"
#include "programs/plot/structure_plot.h"
#include "programs/plot/svg_plot.h"
#include "report/pattern_cuts.h"
#include "report/report_reader.h"

namespace {

using namespace zantrix::plot;
using namespace zantrix::report;

constexpr const char* program = "zantrix-plot";

void printUsage(std::ostream& out) {
    out << "usage: " << program
        << " [OUTPUT] [-o PREFIX] [--html FILE] [--title TEXT] [--scale log|linear]\n"
        << "  Reads the report OUTPUT (default: OUTPUT in the current folder) and writes\n"
        << "  one picture per far-field section (pattern-1.svg, ...), and per current\n"
        << "  table the structure (structure-1.svg, ...) and the currents along the\n"
        << "  wires (currents-1.svg, ...); structure.svg when the report has no current\n"
        << "  table. -o PREFIX names them PREFIX-1.svg, PREFIX-structure-1.svg,\n"
        << "  PREFIX-currents-1.svg. --html FILE writes one self-contained page instead\n"
        << "  (with -o as well, the pictures too).\n"
        << "  --title TEXT names the model in every title (default: the report's name).\n"
        << "  --scale log|linear: the rings of the patterns on the ARRL-style log-periodic\n"
        << "  scale (log, the default: the main lobe spread out, side lobes and nulls\n"
        << "  down to -30 dB still seen) or linear in dB, 10 dB apart, 40 dB deep.\n";
}

// Sends the problem and the help text to standard error and returns the exit status, so main can
// end with "return usage(...)". Help that was asked for goes to standard output instead.
int usage(const std::string& problem) {
    std::cerr << program << ": " << problem << '\n';
    printUsage(std::cerr);
    return 2;
}

// Names the section by its first cut, tested from the special case to the general: a grid first,
// then an elevation cut that is joined, then a plain elevation cut, and azimuth for what is left.
// The layout must hold at least one cut, since front() on an empty vector is undefined.
std::string describe(const PatternSection& s, const PatternLayout& layout) {
    const Cut& first = layout.cuts.front();
    const std::string what = layout.grid ? "grid, two principal cuts"
                             : first.kind == CutKind::elevation && first.joined
                                 ? "full elevation cut"
                             : first.kind == CutKind::elevation ? "elevation cut"
                                                                : "azimuth cut";
    return what + ", " + counted(s.rows.size(), "direction");
}

// Draws each table as the reader hands it over.
class Plotter : public ReportSink {
public:
    // A null page means no HTML page is wanted. The page is built in the body, from the members,
    // because the parameters reportPath and model have been moved from by then. Building it
    // already writes the head of the document to the stream, so the stream has to be ready before
    // this call and outlive the plotter.
    Plotter(std::string reportPath, std::string prefix, bool pictures, std::ostream* page,
            std::string model, RingScale scale)
        : reportPath_(std::move(reportPath)),
          prefix_(std::move(prefix)),
          pictures_(pictures),
          model_(std::move(model)),
          scale_(scale) {
        if (page) page_ = std::make_unique<ReportPage>(*page, reportPath_, model_);
    }

    // The table is counted before it is tested, so an unreadable one is still part of the total
    // that main reports. A readable one can yield two pictures: the structure, which needs a
    // geometry, and the currents, which are drawn without one too, by pulse number.
    void currentTable(const CurrentTable& t) override {
        ++tables_;
        const std::string where = "current table " + std::to_string(t.number) + " (title at line " +
                                  std::to_string(t.titleLine) + ")";
        if (!t.ok) {
            notPlotted(where, t.error);
            return;
        }
        // The context goes to the page first, so that the heading and sources of the run stand
        // above its pictures and numbers.
        if (page_) page_->passContext(t.context);
        if (geometryReadable(t.context)) {
            const std::string title = "Structure and currents - " + named() + ", " + where;
            emit(fileName("structure-" + std::to_string(t.number)),
                 renderStructureSvg(t.context, &t, title),
                 "Structure, current table " + std::to_string(t.number),
                 "Pulse numbers, sources and loads; wires coloured by current magnitude.",
                 where + ", the structure");
        }
        emit(fileName("currents-" + std::to_string(t.number)),
             renderCurrentsSvg(t, "Currents along the wires - " + named() + ", " + where),
             "Currents along the wires, table " + std::to_string(t.number),
             "Amplitude and phase of each pulse against its position along its wire.",
             where + ", along the wires");
        // The page gets the numbers as a table after the pictures drawn from them; the picture
        // files have no counterpart to it.
        if (page_) page_->currentTable(t);
    }

    // Draws one far-field section. The cuts are arranged once, and the summary, the heading and
    // the description use that layout. The picture is rendered separately for the page and for the
    // file, because the two differ in their header.
    void patternSection(const PatternSection& s) override {
        ++sections_;
        const std::string where = "section " + std::to_string(s.number) + " (title at line " +
                                  std::to_string(s.titleLine) + ")";
        if (!s.ok) {
            notPlotted(where, s.error);
            return;
        }
        if (page_) page_->passContext(s.context);
        const PatternLayout layout = arrangeCuts(s.rows);
        const PatternSummary summary = summarise(s.rows, layout, s.context.environment);
        const bool antenna = s.kind == SectionKind::antennaPattern;
        const std::string line = summaryLine(summary, s.kind);
        const std::string file = patternFileName(s.number);
        PatternPicture how{reportPath_, model_, scale_, true};
        const std::string heading =
            (antenna ? "Antenna pattern, section " : "Radar cross section, section ") +
            std::to_string(s.number) + " (" + describe(s, layout) + ")";
        // Makes a sentence of the summary line: first letter in upper case, full stop at the end.
        // The line must not be empty, since substr(1) throws on an empty string.
        const std::string caption =
            std::string(1, static_cast<char>(std::toupper(line[0]))) + line.substr(1) + ".";
        // The page states the summary once, as its own text under a picture
        // without the header that would repeat it.
        if (page_) {
            how.header = false;
            page_->picture(renderPatternSvg(s, how), heading, caption);
            how.header = true;
        }
        // Called even when no picture files are wanted, because write() also counts the drawing;
        // the empty string only saves a rendering that would be thrown away.
        write(file, pictures_ ? renderPatternSvg(s, how) : std::string(),
              "section " + std::to_string(s.number) + " (" + describe(s, layout) + ")");
        // With picture files, write() has just put a line naming the file and the section into the
        // summary. Without them that line is missing, so the section is named here, and the
        // indented figures below have a heading either way.
        if (!pictures_) summary_ << "section " << s.number << " (" << describe(s, layout) << "):\n";
        summary_ << "  " << line << '\n';
    }

    void bareGeometry(const PassContext& c) override {
        // Set before the geometry is tested: a report whose only table is an unreadable geometry
        // then ends with that table's own problem, not with the message that there is nothing to
        // draw.
        bare_ = true;
        if (!geometryReadable(c)) return;
        if (page_) page_->passContext(c);
        emit(fileName("structure"), renderStructureSvg(c, nullptr, "Structure - " + named()),
             "Structure", "Pulse numbers, sources and loads (the report holds no current table).",
             "the structure (no current table)");
    }

    // Gives a pass its place on the page even if none of its tables could be drawn. When a table
    // has already brought the same context, the page recognises it and writes nothing more.
    void passEnded(const PassContext& c) override {
        if (page_ && (!c.sources.empty() || c.structure == "scatterer")) page_->passContext(c);
    }

    // To be called once, after the report has been scanned and before the page's stream is
    // flushed, as it writes the closing tags. An empty fault means the report was read to its end.
    void finish(const std::string& fault) {
        if (page_) page_->finish(fault);
    }

    bool writeFailed() const { return writeFailed_; }
    // The pointers are borrowed: the plotter keeps the files, so it must still exist when they are
    // published.
    std::vector<zantrix::StagedFile*> pictures() const {
        std::vector<zantrix::StagedFile*> list;
        for (const auto& f : staged_) list.push_back(f.get());
        return list;
    }
    std::string summary() const { return summary_.str(); }
    int skipped() const { return skipped_; }
    bool drewAnything() const { return drawn_ > 0; }
    int sections() const { return sections_; }
    // Far-field sections, current tables and geometry tables met.
    int tables() const { return sections_ + tables_ + geometries_; }
    // True as soon as a table was met, readable or not. It separates a report with nothing in it
    // from one whose tables failed, which main handles through skipped().
    bool anyTable() const { return tables_ > 0 || sections_ > 0 || bare_; }

private:
    // What the titles call the model.
    const std::string& named() const { return model_.empty() ? reportPath_ : model_; }

    // structure-1.svg, or PREFIX-structure-1.svg with a prefix.
    std::string fileName(const std::string& what) const {
        return (prefix_.empty() ? "" : prefix_ + "-") + what + ".svg";
    }
    // pattern-1.svg, or PREFIX-1.svg with a prefix.
    std::string patternFileName(int number) const {
        return (prefix_.empty() ? "pattern" : prefix_) + "-" + std::to_string(number) + ".svg";
    }

    // Tells whether the structure can be drawn, and reports a bad geometry on the way. No geometry
    // at all is a quiet false. Several tables can refer to the same geometry object, so its
    // address is remembered and its problem is reported and counted once, not again for the next
    // table that uses it.
    bool geometryReadable(const PassContext& c) {
        if (!c.geometry) return false;
        if (c.geometry->ok) return true;
        if (geometryReported_ != c.geometry.get()) {
            geometryReported_ = c.geometry.get();
            ++geometries_;
            notPlotted(
                "the geometry table (title at line " + std::to_string(c.geometry->titleLine) + ")",
                c.geometry->error);
        }
        return false;
    }

    // The one place where a skipped table is recorded: on standard error, on the page if there is
    // one, and in the count that makes main return 1.
    void notPlotted(const std::string& where, const std::string& problem) {
        std::cerr << program << ": " << reportPath_ << ": " << where << " not plotted: " << problem
                  << '\n';
        if (page_) page_->problem(where + " not plotted", problem);
        ++skipped_;
    }

    // For pictures that look the same on the page and in a file: one rendering serves both.
    void emit(const std::string& file, const std::string& svg, const std::string& heading,
              const std::string& caption, const std::string& what) {
        if (page_) page_->picture(svg, heading, caption);
        write(file, svg, what);
    }

    // Counts the picture drawn and writes it to its file, when pictures are
    // written.
    void write(const std::string& file, const std::string& svg, const std::string& what) {
        ++drawn_;
        // After a first failure no more files are started, since main then returns 2 without
        // publishing. The page and the counts still go on.
        if (!pictures_ || writeFailed_) return;
        auto staged = std::make_unique<zantrix::StagedFile>(file);
        staged->write(svg);
        // A file joins the list and the summary only after both the write and the close have
        // succeeded, so the list holds complete files only.
        if (!staged->ok() || !staged->close()) {
            std::cerr << program << ": " << staged->error() << '\n';
            writeFailed_ = true;
            return;
        }
        staged_.push_back(std::move(staged));
        summary_ << file << ": " << what << '\n';
    }

    std::string reportPath_;
    std::string prefix_;
    // The finished pictures, published together once the report is read,
    // and what standard output then says.
    std::vector<std::unique_ptr<zantrix::StagedFile>> staged_;
    std::ostringstream summary_;
    // False only when a page was asked for without a prefix.
    bool pictures_;
    std::string model_;
    RingScale scale_;
    // Null when no page was asked for, hence the test before each use.
    std::unique_ptr<ReportPage> page_;
    // Only compared with other addresses, never followed, so it does not keep the geometry alive.
    const Geometry* geometryReported_ = nullptr;
    bool writeFailed_ = false;
    bool bare_ = false;
    // The counts behind the last message of main. With two good sections and one good current
    // table on an unreadable geometry, sections_ is 2, tables_ 1 and geometries_ 1, so one of 4
    // tables is reported as not plotted, although the currents themselves were drawn.
    int skipped_ = 0;
    int drawn_ = 0;
    int sections_ = 0;
    int tables_ = 0;
    int geometries_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    zantrix::prepareCompanionProcess();
    std::string reportPath = "OUTPUT";
    std::string prefix;
    std::string htmlPath;
    std::string model;
    RingScale scale = RingScale::logPeriodic;
    // havePath catches a second report name. havePrefix records that -o was given, which matters
    // beyond the prefix itself: it turns the picture files on beside a page.
    bool havePath = false, havePrefix = false;
    // An option with a value takes the next argument whatever it looks like, so "-o --html" sets
    // the prefix to "--html". If an option is repeated, the last value counts. Help is acted on as
    // soon as it is met, so a mistake before it still ends in status 2 while one after it is not
    // seen.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            printUsage(std::cout);
            return zantrix::standardOutputWritten(program) ? 0 : 2;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) return usage("-o needs a prefix");
            prefix = argv[++i];
            if (prefix.empty()) return usage("the prefix is empty");
            havePrefix = true;
        } else if (arg == "--html") {
            if (i + 1 >= argc) return usage("--html needs a file name");
            htmlPath = argv[++i];
            if (htmlPath.empty()) return usage("the page's file name is empty");
        } else if (arg == "--title") {
            if (i + 1 >= argc) return usage("--title needs a text");
            // An empty title is accepted, unlike an empty prefix or page name: the titles then
            // fall back to the report's name.
            model = argv[++i];
        } else if (arg == "--scale") {
            if (i + 1 >= argc) return usage("--scale needs log or linear");
            const std::string name = argv[++i];
            if (name == "log") {
                scale = RingScale::logPeriodic;
            } else if (name == "linear") {
                scale = RingScale::linear;
            } else {
                return usage("--scale " + name + ": log or linear");
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (havePath) {
            return usage("more than one report named");
        } else {
            reportPath = arg;
            havePath = true;
        }
    }

    struct stat info {};
    // Opening a folder for reading can succeed on some systems and fail only at the first read, so
    // folders are turned away here with a clear message. If stat itself fails, the open below
    // reports the reason.
    if (stat(reportPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::cerr << program << ": cannot read the report " << reportPath << ": it is a folder\n";
        return 1;
    }
    std::ifstream in(reportPath, std::ios::binary);
    if (!in) {
        std::cerr << program << ": cannot open the report " << reportPath << ": "
                  << std::strerror(errno) << '\n';
        return 1;
    }
    std::unique_ptr<zantrix::StagedFile> pageFile;
    std::unique_ptr<zantrix::StagedFileStream> page;
    if (!htmlPath.empty()) {
        // The page file is opened before the report is read, because the page is written while the
        // report is scanned; a path that cannot be used ends the program before that work. The
        // file is declared before its stream and the plotter, and so is destroyed after them.
        pageFile = std::make_unique<zantrix::StagedFile>(htmlPath);
        if (!pageFile->ok()) {
            std::cerr << program << ": " << pageFile->error() << '\n';
            return 2;
        }
        page = std::make_unique<zantrix::StagedFileStream>(*pageFile);
    }
    // Picture files are written by default and whenever -o is given; --html alone gives just the
    // page.
    Plotter plotter(reportPath, prefix, htmlPath.empty() || havePrefix, page.get(), model, scale);
    const zantrix::Outcome read = scanReport(in, plotter);
    // The outcome of the scan is not acted on yet. A report that breaks off still gets its page
    // closed, with the fault stated on it, and what was drawn so far is published before the
    // status becomes 1.
    plotter.finish(read.error);
    if (plotter.writeFailed()) return 2;
    // The pictures and the page replace older ones together, or not at all.
    std::vector<zantrix::StagedFile*> outputs = plotter.pictures();
    if (pageFile) {
        // Text still held in the stream must reach the file before the file is closed.
        page->flush();
        if (!pageFile->close()) {
            std::cerr << program << ": " << pageFile->error() << '\n';
            return 2;
        }
        outputs.push_back(pageFile.get());
    }
    std::string error;
    if (!zantrix::publishTogether(outputs, error)) {
        std::cerr << program << ": " << error << '\n';
        return 2;
    }
    // Printed only after publishing, so the files it lists are already in place under their final
    // names.
    std::cout << plotter.summary();
    if (pageFile) std::cout << htmlPath << ": the report page\n";
    if (!zantrix::standardOutputWritten(program)) return 2;
    if (!read.ok) {
        std::cerr << program << ": " << reportPath << ": " << read.error << '\n';
        return 1;
    }
    // Comes after publishing, so with --html even a report without tables leaves a page behind,
    // though the status is 1.
    if (!plotter.anyTable()) {
        std::cerr << program << ": " << reportPath
                  << ": nothing to draw: no geometry, current table, \"Antenna Pattern Data\" or "
                     "\"Radar Cross Section Data\" section\n";
        return 1;
    }
    // A hint only: a report with currents or a structure but no far field is still a success, so
    // the status is left alone.
    if (plotter.sections() == 0)
        std::cerr << program << ": " << reportPath
                  << ": no \"Antenna Pattern Data\" or \"Radar Cross Section Data\" section; "
                     "was a radiation pattern asked for?\n";
    if (plotter.skipped() > 0) {
        std::cerr << program << ": " << plotter.skipped() << " of "
                  << counted(static_cast<size_t>(plotter.tables()), "table") << " not plotted\n";
        return 1;
    }
    return 0;
}
