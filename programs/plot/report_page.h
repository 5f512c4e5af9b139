#pragma once
// The report page: one self-contained HTML document that holds, in report
// order, the source data of every pass (each source's impedance and its SWR
// at 50 ohms), the structure pictures, the
// currents along the wires and their tables, and the far-field pictures
// with their summaries. The pictures are inline SVG; the page loads no
// other file and nothing from the network. It is written as the report is
// read, one table at a time, and reads on a phone (390 px wide, without
// scrolling sideways), on a desktop and on paper.

#include <ostream>
#include <string>

#include "report/report_reader.h"

namespace zantrix::plot {

using namespace zantrix::report;

class ReportPage {
public:
    // Writes the head of the page to out at once. modelName, when not
    // empty, names the model in the page's title.
    ReportPage(std::ostream& out, const std::string& reportName, const std::string& modelName = "");

    // The source data of the pass, when it differs from what the page last
    // showed.
    void passContext(const PassContext& context);
    // A picture, given as a whole SVG document; caption under it.
    void picture(const std::string& svg, const std::string& heading, const std::string& caption);
    void currentTable(const CurrentTable& table);
    // A table or section that could not be read.
    void problem(const std::string& heading, const std::string& text);
    // Closes the page; fault, when not empty, says why the report was not
    // read to its end.
    void finish(const std::string& fault);

private:
    std::ostream& out_;
    std::string shownSources_;
    int pictures_ = 0;
};

// The SVG document as an element of an HTML page: without its XML
// declaration, every id (and every reference to one) prefixed with
// prefix, so that the pictures of one page keep their ids apart.
std::string inlineSvg(const std::string& svg, const std::string& prefix);

}  // namespace zantrix::plot
