/*
 * Writes one HTML page to a stream piece by piece, while the report is being read. The constructor
 * writes the head and the title, the other methods append their part in the order they are called,
 * and finish() writes the closing tags, so it has to come last. What is kept between calls is
 * small: the signature of the run last shown, which stops its heading from being repeated, and the
 * number of pictures, which keeps their ids apart. Text taken from the report is escaped on its
 * way out, while pictures go in as SVG markup.
 */
#include "programs/plot/report_page.h"

#include "report/svg_text.h"

namespace zantrix::plot {

using namespace zantrix::report;

namespace {

// Embedded in the page so that it needs no other file. The class names must match those the
// methods below write. The raw string ends at the first closing parenthesis directly followed by a
// double quote, so the space after attr(data-label) has to stay.
const char* const style = R"(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; color: #222; margin: 0 auto;
       max-width: 1120px; padding: 0 14px 40px; line-height: 1.4; overflow-wrap: anywhere; }
h1 { font-size: 1.6em; margin: 0.8em 0 0.2em; }
h2 { font-size: 1.25em; margin: 1.6em 0 0.4em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.05em; margin: 1.2em 0 0.3em; }
figure { margin: 0.6em 0 1.2em; }
figure svg { display: block; box-sizing: border-box; width: 100%; height: auto; border: 1px solid #eee; }
figcaption { font-size: 0.95em; margin-top: 0.3em; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: 0.4em 0 1em; }
th, td { padding: 2px 10px; text-align: right; border-bottom: 1px solid #e4e4e4; white-space: nowrap; }
th { background: #f3f3f3; }
.problem { color: #a00000; }
.note { color: #555; font-size: 0.95em; }
@media (max-width: 640px) {
  body { padding: 0 8px 24px; font-size: 15px; }
  h1 { font-size: 1.3em; }
  table { font-size: 13px; }
  th, td { padding: 2px 4px; }
  th { white-space: normal; }
  /* Each source a block of its own, label beside value. */
  table.sources, table.sources tbody, table.sources tr, table.sources td { display: block; }
  table.sources tr:first-child { display: none; }
  table.sources tr { border-bottom: 2px solid #ccc; padding: 4px 0; }
  table.sources td { text-align: left; border: none; white-space: normal; }
  table.sources td::before { content: attr(data-label) ": "; color: #555; }
}
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  figure, table, .pass { break-inside: avoid; }
  h2, h3 { break-after: avoid; }
  figure svg { border: none; }
}
)";

// Joins what identifies a run into one string that is only compared, never taken apart. A source
// at pulse 5 with impedance 50, 0 and power 1 adds "|5,50,0,1"; a load there of 10, 0 adds
// "|L5,10,0", the L keeping it distinct from a source. Date, wavelength, voltages and currents are
// left out, so a change in those alone does not start a new section on the page.
std::string sourcesSignature(const PassContext& c) {
    std::string s = c.structure + "|" + c.frequencyMhz + "|" + std::to_string(c.environment) + "|" +
                    c.incidenceTheta + "|" + c.incidencePhi + "|" + c.polarisation;
    for (const SourceData& d : c.sources)
        s += "|" + std::to_string(d.pulse) + "," + d.impedanceReal + "," + d.impedanceImag + "," +
             d.power;
    for (const LoadLine& l : c.loads)
        s += "|L" + std::to_string(l.pulse) + "," + l.resistance + "," + l.reactance;
    return s;
}

}  // namespace

// Prepares an SVG document to stand inside an HTML page. All ids of a page share one namespace, so
// two pictures with the same id would make references in the second resolve to the first. With
// prefix "p2-", id="clip" becomes id="p2-clip" and url(#clip) becomes url(#p2-clip). Only these
// two spellings are rewritten; a picture that refers to an id in another way, such as
// href="#clip", would lose its target.
std::string inlineSvg(const std::string& svg, const std::string& prefix) {
    std::string body = svg;
    // An XML declaration may open a file but has no place in the middle of a page. If its end is
    // not found, nothing is removed.
    if (body.compare(0, 5, "<?xml") == 0) {
        const size_t end = body.find("?>");
        body.erase(0, end == std::string::npos ? 0 : end + 2);
        while (!body.empty() && (body[0] == '\n' || body[0] == '\r')) body.erase(0, 1);
    }
    std::string out;
    out.reserve(body.size() + 1024);
    for (size_t i = 0; i < body.size();) {
        // The leading space keeps longer attribute names that merely end in id from matching. Near
        // the end of the text compare() looks at the shorter remainder, which simply does not
        // match.
        if (body.compare(i, 5, " id=\"") == 0) {
            out += " id=\"" + prefix;
            i += 5;
        } else if (body.compare(i, 5, "url(#") == 0) {
            out += "url(#" + prefix;
            i += 5;
        } else {
            out += body[i++];
        }
    }
    return out;
}

ReportPage::ReportPage(std::ostream& out, const std::string& reportName,
                       const std::string& modelName)
    : out_(out) {
    // Without a model name the heading carries the report's name; with one, the report's name
    // moves to the note below it.
    const std::string name = modelName.empty() ? "ZANTRIX report " + reportName : modelName;
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
         << "<title>" << xmlEscaped(name) << "</title>\n<style>" << style
         << "</style>\n</head>\n<body>\n<h1>" << xmlEscaped(name) << "</h1>\n"
         << "<p class=\"note\">Drawn by zantrix-plot from the report text alone"
         << (modelName.empty() ? "" : " (" + xmlEscaped(reportName) + ")") << ".</p>\n";
}

// May be called before each table of a run: it writes only when the signature differs from the
// last one shown. Just that last one is remembered, so a run that returns after a different one is
// shown again. The section is closed before returning, and the pictures and tables follow it
// rather than sit inside it.
void ReportPage::passContext(const PassContext& c) {
    const std::string signature = sourcesSignature(c);
    if (signature == shownSources_) return;
    shownSources_ = signature;
    out_ << "<section class=\"pass\">\n<h2>"
         << (c.structure == "scatterer" ? "Scatterer"
             : c.structure == "antenna" ? "Antenna"
                                        : "Run");
    if (!c.frequencyMhz.empty()) out_ << ", " << xmlEscaped(c.frequencyMhz) << " MHz";
    if (!c.wavelengthM.empty()) out_ << " (wavelength " << xmlEscaped(c.wavelengthM) << " m)";
    out_ << (c.environment == 2   ? ", over perfect ground"
             : c.environment == 1 ? ", in free space"
                                  : "")
         << "</h2>\n";
    const std::string date = isoDate(c.date);
    if (!date.empty()) out_ << "<p class=\"note\">Run on " << date << ".</p>\n";
    if (!c.sources.empty()) {
        out_ << "<h3>Source data</h3>\n<div class=\"scroll\"><table class=\"sources\">\n"
                "<tr><th>Pulse</th><th>Impedance (ohms)</th><th>SWR (50 ohms)</th>"
                "<th>Voltage (V)</th><th>Current (A)</th><th>Power (W)</th></tr>\n";
        // The label repeats the column heading because the narrow layout hides the heading row and
        // shows data-label beside each value. It is written as it is, so it must be a plain
        // literal; the text is escaped.
        auto cell = [&](const char* label, const std::string& text) {
            out_ << "<td data-label=\"" << label << "\">" << xmlEscaped(text) << "</td>";
        };
        for (const SourceData& s : c.sources) {
            out_ << "<tr>";
            cell("Pulse", std::to_string(s.pulse));
            cell("Impedance (ohms)", complexText(s.impedanceReal, s.impedanceImag, 2));
            const std::string swr = swrText(s.impedanceReal, s.impedanceImag, 50);
            cell("SWR (50 ohms)", swr.empty() ? "not known" : swr);
            cell("Voltage (V)", complexText(s.voltageReal, s.voltageImag, 5));
            cell("Current (A)", complexText(s.currentReal, s.currentImag, 7));
            // A power that does not parse as a number is shown as the report printed it.
            cell("Power (W)",
                 printedNumber(s.power) ? decimal(*printedNumber(s.power), 7) : s.power);
            out_ << "</tr>\n";
        }
        // Reached only when there are no sources: a scatterer is described by its incident wave,
        // and other structures get no line here.
        out_ << "</table></div>\n";
    } else if (c.structure == "scatterer") {
        out_ << "<p>Unit plane wave from theta " << xmlEscaped(c.incidenceTheta) << ", phi "
             << xmlEscaped(c.incidencePhi) << " deg; polarisation " << xmlEscaped(c.polarisation)
             << " deg from vertical.</p>\n";
    }
    if (!c.loads.empty()) {
        out_ << "<h3>Loads</h3>\n<div class=\"scroll\"><table>\n<tr><th>Load</th><th>Pulse</th>"
                "<th>Impedance (ohms)</th></tr>\n";
        for (const LoadLine& l : c.loads)
            out_ << "<tr><td>" << l.number << "</td><td>" << l.pulse << "</td><td>"
                 << xmlEscaped(complexText(l.resistance, l.reactance, 2)) << "</td></tr>\n";
        out_ << "</table></div>\n";
    }
    out_ << "</section>\n";
}

// The counter rises before it is used, so the first picture gets the prefix "p1-" and no two
// pictures share one. The svg must be well-formed markup, as only the heading and the caption are
// escaped.
void ReportPage::picture(const std::string& svg, const std::string& heading,
                         const std::string& caption) {
    ++pictures_;
    out_ << "<h3>" << xmlEscaped(heading) << "</h3>\n<figure class=\"picture\">\n"
         << inlineSvg(svg, "p" + std::to_string(pictures_) + "-") << "<figcaption>"
         << xmlEscaped(caption) << "</figcaption>\n</figure>\n";
}

// Expects a table that was read without error; the plotter turns the others away before it gets
// here.
void ReportPage::currentTable(const CurrentTable& t) {
    out_ << "<h3>Current data (table at line " << t.titleLine << ")</h3>\n"
         << "<div class=\"scroll\"><table class=\"currents\">\n<tr><th>Pulse</th><th>Real (A)</th>"
            "<th>Imag (A)</th><th>Ampl (A)</th><th>Phase (deg)</th></tr>\n";
    for (const CurrentRow& r : t.rows)
        out_ << "<tr><td>" << r.pulse << "</td><td>" << decimal(r.real, 7) << "</td><td>"
             << decimal(r.imag, 7) << "</td><td>" << decimal(r.amplitude, 7) << "</td><td>"
             << decimal(r.phase, 5) << "</td></tr>\n";
    out_ << "</table></div>\n";
}

void ReportPage::problem(const std::string& heading, const std::string& text) {
    out_ << "<h3>" << xmlEscaped(heading) << "</h3>\n<p class=\"problem\">" << xmlEscaped(text)
         << "</p>\n";
}

// The closing tags are written with or without a fault, so a report that breaks off still gives a
// complete document that says so.
void ReportPage::finish(const std::string& fault) {
    if (!fault.empty())
        out_ << "<p class=\"problem\">The report could not be read to its end: "
             << xmlEscaped(fault) << "</p>\n";
    out_ << "</body>\n</html>\n";
}

}  // namespace zantrix::plot
