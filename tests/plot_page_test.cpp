// Tests of the report page: one self-contained HTML document that parses,
// holds its pictures inline with ids of their own, loads nothing, and
// renders in a real browser on a desktop, on a phone and in print.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#ifdef ZANTRIX_HAVE_ZLIB
#include <zlib.h>
#endif

#include "tests/plot_test_support.h"

namespace zantrix::plot {
namespace {

using namespace testing;

// Runs an example through the program and the page through the plotter.
struct PageRun {
    PlotRun run;
    // Stays -1 when the example itself fails, since the constructor then returns before the
    // plotter runs. Asserting a status of 0 therefore covers both steps.
    int status = -1;
    std::string page;

    // The example's answers go in on standard input and the working directory is the run's own, so
    // the plotter finds OUTPUT there. A constructor cannot use ASSERT macros, so failure is passed
    // on through status and page.
    explicit PageRun(const std::string& example) {
        const fs::path answers = fs::path(ZANTRIX_SOURCE_DIR) / "examples" / (example + ".in");
        const std::string cmd = "cd '" + run.dir().string() + "' && '" ZANTRIX_BINARY "' < '" +
                                answers.string() + "' > console.txt 2>&1";
        if (std::system(cmd.c_str()) != 0) return;
        status = run.run("OUTPUT --html report.html");
        page = readFile(run.dir() / "report.html");
    }
};

TEST(PlotPage, ParsesAndHoldsItsPicturesInlineWithNothingBesideIt) {
    PageRun p("changes");
    ASSERT_EQ(p.status, 0) << p.run.err;
    EXPECT_TRUE(p.run.svgFiles().empty()) << "the page alone, no picture files";
    const std::string doctype = "<!DOCTYPE html>\n";
    ASSERT_EQ(p.page.compare(0, doctype.size(), doctype), 0);
    std::vector<XmlElement> elements;
    std::string error;
    ASSERT_TRUE(parseXml(p.page.substr(doctype.size()), elements, error)) << error;
    EXPECT_EQ(elements.at(0).name, "html");

    // One structure, the currents along its wire and four patterns, every
    // one an inline SVG.
    int svgs = 0, figures = 0;
    for (const XmlElement& e : elements) {
        svgs += e.name == "svg";
        figures += e.name == "figure";
        for (const char* tag : {"img", "script", "link", "iframe", "object", "embed"})
            EXPECT_NE(e.name, tag) << "a page of its own loads nothing";
        for (const char* attr : {"src", "href", "xlink:href"})
            EXPECT_FALSE(e.attributes.count(attr)) << e.name << " " << attr;
    }
    EXPECT_EQ(svgs, 6);
    EXPECT_EQ(figures, 6);
    // "http" only in the SVG namespace, which loads nothing.
    size_t at = 0;
    int namespaces = 0;
    while ((at = p.page.find("http", at)) != std::string::npos) {
        EXPECT_EQ(p.page.compare(at, 26, "http://www.w3.org/2000/svg"), 0) << p.page.substr(at, 60);
        ++namespaces, ++at;
    }
    EXPECT_EQ(namespaces, 6);

    // Ids stay apart between pictures, and every reference finds its id.
    std::vector<std::string> repeated;
    const auto byId = elementsById(elements, &repeated);
    EXPECT_TRUE(repeated.empty()) << repeated.size() << " repeated, first " << repeated.front();
    // The structure is the fourth picture, after three patterns.
    EXPECT_TRUE(byId.count("p4-pulse-5"));
    EXPECT_TRUE(byId.count("p4-source-4")) << "the sources of Change Excitation";
    EXPECT_TRUE(byId.count("p4-source-6"));
    EXPECT_TRUE(byId.count("p5-amplitude-chart"));
    for (size_t from = 0; (from = p.page.find("url(#", from)) != std::string::npos; ++from) {
        const std::string id = p.page.substr(from + 5, p.page.find(')', from) - from - 5);
        EXPECT_TRUE(byId.count(id)) << id;
    }

    // The run's source data, the current table and the summaries.
    auto cellWith = [&](const std::string& text) {
        for (const XmlElement& e : elements)
            if (e.name == "td" && e.text == text) return true;
        return false;
    };
    // Impedances as a user writes them, each source with its SWR at 50
    // ohms: (1 + |G|) / (1 - |G|), G = (Z - 50) / (Z + 50).
    EXPECT_TRUE(cellWith("80.94 + j38.81")) << "first pass";
    EXPECT_TRUE(cellWith("2.14")) << "SWR of 80.9421 + j38.8121";
    EXPECT_TRUE(cellWith("42.75 + j22.55")) << "after Change Excitation";
    EXPECT_TRUE(cellWith("1.66")) << "SWR of 42.7478 + j22.5456";
    EXPECT_TRUE(cellWith("64.86 - j43.40")) << "after Change Control";
    EXPECT_TRUE(cellWith("2.19")) << "SWR of 64.8596 - j43.3992";
    EXPECT_TRUE(cellWith("0.0100449 - j0.0048166")) << "the first current";
    EXPECT_TRUE(cellWith("0.00 - j20.00")) << "its load";
    EXPECT_EQ(p.page.find("+j"), std::string::npos) << "no \"+j -\" anywhere";
    int swrCells = 0, sourceRows = 0;
    for (const XmlElement& e : elements) {
        swrCells += e.name == "td" && e.attributes.count("data-label") &&
                    e.attributes.at("data-label") == "SWR (50 ohms)";
        sourceRows += e.name == "td" && e.attributes.count("data-label") &&
                      e.attributes.at("data-label") == "Pulse";
    }
    EXPECT_EQ(sourceRows, 4) << "one, two after Change Excitation, one after Change Control";
    EXPECT_EQ(swrCells, sourceRows) << "every source";
    int currentRows = 0;
    bool inCurrents = false;
    for (const XmlElement& e : elements) {
        if (e.name == "table")
            inCurrents = e.attributes.count("class") && e.attributes.at("class") == "currents";
        if (inCurrents && e.name == "tr") ++currentRows;
    }
    EXPECT_EQ(currentRows, 1 + 9) << "heading and nine pulses";
    bool summary = false;
    for (const XmlElement& e : elements)
        summary = summary ||
                  (e.name == "figcaption" &&
                   e.text.find("half-power beamwidth 72.7 deg in elevation") != std::string::npos);
    EXPECT_TRUE(summary);
    // Each summary once: in the caption of each of the four patterns, not
    // again in the picture above it (nor the impedance, which the source
    // table gives).
    auto occurrences = [&](const std::string& part) {
        size_t n = 0;
        for (size_t from = 0; (from = p.page.find(part, from)) != std::string::npos; ++from) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("beamwidth 72.7 deg in elevation"), 1u);
    EXPECT_EQ(occurrences("Maximum gain "), 4u) << "each pattern's caption";
    EXPECT_EQ(occurrences("Maximum total gain"), 0u) << "no picture's own summary";
    EXPECT_EQ(occurrences("Input impedance at"), 0u);
    // The report's date written without ambiguity.
    EXPECT_NE(p.page.find("Run on 20"), std::string::npos);
    EXPECT_EQ(p.page.find("Date ="), std::string::npos);
    // Phone, desktop and print.
    EXPECT_NE(p.page.find("name=\"viewport\" content=\"width=device-width"), std::string::npos);
    EXPECT_NE(p.page.find("@media print"), std::string::npos);
    EXPECT_NE(p.page.find("@media (max-width"), std::string::npos);
}

TEST(PlotPage, AReportCutShortStillGivesAWholePageThatSaysSo) {
    const std::string report =
        readFile(fs::path(ZANTRIX_SOURCE_DIR) / "tests" / "golden" / "loop.OUTPUT");
    // Cut inside the far-field table, in the middle of a record.
    const size_t cut = report.find("    45.0       90.0");
    ASSERT_NE(cut, std::string::npos);
    PlotRun run;
    // Ten characters of the match are kept: four blanks, "45.0" and two more blanks. The last
    // record thus has its first number and nothing after it.
    run.writeReport(report.substr(0, cut + 10));
    // A status of 1 reports the damage, yet the page is still written and is checked below.
    EXPECT_EQ(run.run("OUTPUT --html page.html"), 1);
    EXPECT_NE(run.err.find("it was cut short"), std::string::npos) << run.err;
    const std::string page = readFile(run.dir() / "page.html");
    std::vector<XmlElement> elements;
    std::string error;
    // Drops the first line, the doctype. Without a line break npos + 1 wraps to 0 and the whole
    // page is parsed.
    ASSERT_TRUE(parseXml(page.substr(page.find('\n') + 1), elements, error)) << error;
    int svgs = 0;
    bool says = false;
    for (const XmlElement& e : elements) {
        svgs += e.name == "svg";
        says = says || (e.name == "p" && e.text.find("The report could not be read to its end") !=
                                             std::string::npos);
    }
    EXPECT_EQ(svgs, 2) << "the structure and the currents, read before the cut";
    EXPECT_TRUE(says);
}

#ifdef ZANTRIX_HAVE_ZLIB
// A decoded PNG: 8-bit RGB or RGBA, as a browser writes its screenshots.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel
    // Empty after a successful decode; test it before using the pixels.
    std::string error;

    // Pixels within `tolerance` of the colour in each channel.
    long count(int r, int g, int b, int tolerance) const {
        long n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance &&
                 std::abs(rgb[i + 2] - b) <= tolerance;
        return n;
    }
};

// Walks the chunks to collect the header and the compressed data, inflates that in one go, then
// undoes the row filters from top to bottom. Failure is told in error, not thrown.
Image decodePng(const std::string& bytes) {
    Image img;
    // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set the higher bits.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // 33 bytes are the 8-byte signature and the IHDR chunk: length 4, type 4, data 13, CRC 4. The
    // name starts at the signature's second byte.
    if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) {
        img.error = "not a PNG";
        return img;
    }
    std::string data;
    int depth = 0, type = 0;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = be32(at);
        const std::string kind = bytes.substr(at + 4, 4);
        if (kind == "IHDR") {
            // Chunk data starts 8 bytes in, after length and type. Within IHDR the width is at 0,
            // the height at 4, the depth at 8 and the colour type at 9.
            img.width = be32(at + 8);
            img.height = be32(at + 12);
            depth = uint8_t(bytes[at + 16]);
            type = uint8_t(bytes[at + 17]);
        } else if (kind == "IDAT") {
            // The IDAT chunks are pieces of a single zlib stream, split at arbitrary places, so
            // they must be joined before inflating.
            data += bytes.substr(at + 8, length);
        }
        // Length, type and CRC take 4 bytes each on top of the data. The CRC is passed over, not
        // checked.
        at += 12 + length;
    }
    // Colour type 6 is RGBA and 2 is RGB. Zero marks the rest, such as grey or palette images,
    // which are refused.
    const size_t channels = type == 6 ? 4 : type == 2 ? 3 : 0;
    if (depth != 8 || channels == 0) {
        img.error = "not 8-bit RGB or RGBA";
        return img;
    }
    const size_t stride = img.width * channels;
    // One extra byte a row holds the number of that row's filter.
    std::vector<uint8_t> raw((stride + 1) * img.height);
    uLongf size = raw.size();
    // uncompress sets size to the bytes it produced, so comparing it afterwards catches a stream
    // that ends early; one too long for the buffer gives an error code.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) !=
            Z_OK ||
        size != raw.size()) {
        img.error = "the image data does not inflate";
        return img;
    }
    // The first row has no row above it, and the PNG filters take that as zeros.
    std::vector<uint8_t> line(stride), previous(stride, 0);
    img.rgb.reserve(size_t(img.width) * img.height * 3);
    for (uint32_t y = 0; y < img.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        for (size_t x = 0; x < stride; ++x) {
            // Neighbours of the same channel: a to the left, b above, c above and to the left,
            // with 0 beyond the left edge.
            const int a = x >= channels ? line[x - channels] : 0, b = previous[x],
                      c = x >= channels ? previous[x - channels] : 0;
            int predictor = 0;
            switch (filter) {
                case 1:
                    predictor = a;
                    break;
                case 2:
                    predictor = b;
                    break;
                case 3:
                    predictor = (a + b) / 2;
                    break;
                case 4: {
                    // The Paeth filter takes the neighbour nearest to a + b - c, ties going to a,
                    // then b. With a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and
                    // 6, so b is chosen.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                              pc = std::abs(p - c);
                    predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    break;
            }
            // The sum wraps modulo 256, as 250 + 10 gives 4. Later bytes read this one as their
            // left neighbour, so the row must be rebuilt from left to right.
            line[x] = uint8_t(in[x] + predictor);
        }
        for (size_t x = 0; x < stride; x += channels)
            img.rgb.insert(img.rgb.end(), {line[x], line[x + 1], line[x + 2]});
        previous = line;
    }
    return img;
}
#endif

// An empty result means that neither name is on the path, and the caller skips its test.
std::string findBrowser() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (onPath(name)) return name;
    return "";
}

// The tests that open the page in headless Chromium; they skip without it.
class PlotPageInChromium : public ::testing::Test {
protected:
    void SetUp() override {
        browser = findBrowser();
        if (browser.empty())
            GTEST_SKIP()
                << "Chromium (Debian package chromium) is not installed: scripts/install-deps.sh "
                   "installs it";
    }
    std::string browser;
};

// The start of a headless browser's command line, with a new, empty profile
// of its own (the sandbox cannot run as root). A browser that hangs ends
// the test instead of holding it.
std::string browserCommand(const std::string& browser, const fs::path& profile) {
    fs::create_directories(profile);
    return "timeout 120 " + browser +
           " --headless --disable-gpu --no-first-run --disable-background-networking"
           " --disable-component-update --disable-sync --user-data-dir='" +
           profile.string() + "'" + (geteuid() == 0 ? " --no-sandbox" : "");
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The layout of the page in headless Chromium at a viewport of `width` CSS
// pixels: "width W; all inside" when no element of the page reaches past
// the right edge and none has to scroll sideways within itself, else what
// does. The page is measured inside a frame of that width, as the browser's
// own window cannot be made as narrow as a phone.
std::string measureLayout(const std::string& browser, const fs::path& dir, const std::string& page,
                          int width) {
    const std::string tag = std::to_string(width);
    const std::string script = R"(<script>
(function () {
  var width = document.documentElement.clientWidth, out = [];
  var all = document.querySelectorAll('body *');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (e.tagName.toLowerCase() !== 'svg' && e.closest('svg')) continue;
    var name = e.tagName + (e.className && e.className.baseVal === undefined && e.className ?
                            '.' + e.className : '');
    if (e.getBoundingClientRect().right > width + 0.5) out.push(name + ' past the edge');
    if (e.scrollWidth > e.clientWidth + 1) out.push(name + ' scrolls');
  }
  window.parent.postMessage('width ' + width + '; ' + (out.length ? out.join(', ') : 'all inside'), '*');
})();
</script>
)";
    std::string measured = page;
    measured.insert(measured.rfind("</body>"), script);
    writeFile(dir / ("measured-" + tag + ".html"), measured);
    writeFile(dir / ("frame-" + tag + ".html"),
              "<!DOCTYPE html><html><body style=\"margin:0\"><pre id=\"measured\">none</pre>"
              "<iframe src=\"measured-" +
                  tag + ".html\" style=\"width:" + tag +
                  "px;height:2000px;border:0\"></iframe><script>window.addEventListener("
                  "'message', function (e) { document.getElementById('measured').textContent "
                  "= e.data; });</script></body></html>\n");
    const fs::path dom = dir / ("frame-" + tag + ".dom");
    const std::string cmd =
        browserCommand(browser, dir / ("profile-measure-" + tag)) +
        " --hide-scrollbars --window-size=1400,2600 --virtual-time-budget=5000 --dump-dom "
        "'file://" +
        (dir / ("frame-" + tag + ".html")).string() + "' >'" + dom.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return "the browser failed";
    const std::string text = readFile(dom);
    const std::string lead = "<pre id=\"measured\">";
    const size_t at = text.find(lead);
    if (at == std::string::npos) return "no measurement in " + text.substr(0, 200);
    return text.substr(at + lead.size(), text.find('<', at + lead.size()) - at - lead.size());
}

TEST_F(PlotPageInChromium, FitsAPhonesWidthAndADesktopsWithoutScrollingSideways) {
    // Two passes of several sources, a load and a current table.
    PageRun p("changes");
    ASSERT_EQ(p.status, 0) << p.run.err;
    for (int width : {390, 1280})
        EXPECT_EQ(measureLayout(browser, p.run.dir(), p.page, width),
                  "width " + std::to_string(width) + "; all inside");
    // The measurement sees a page that does not fit: a table too wide.
    std::string wide = p.page;
    wide.insert(wide.rfind("</body>"),
                "<table><tr><td>" + std::string(80, '8') + "</td></tr></table>\n");
    EXPECT_NE(measureLayout(browser, p.run.dir(), wide, 390).find("past the edge"),
              std::string::npos);
}

TEST_F(PlotPageInChromium, RendersOnADesktopAPhoneAndPaper) {
    PageRun p("loop");
    ASSERT_EQ(p.status, 0) << p.run.err;
    const fs::path page = p.run.dir() / "report.html";
    auto render = [&](const std::string& what, const std::string& output) {
        const std::string cmd = browserCommand(browser, p.run.dir() / ("profile-" + output)) + " " +
                                what + "'" + (p.run.dir() / output).string() + "' 'file://" +
                                page.string() + "' >'" +
                                (p.run.dir() / (output + ".log")).string() + "' 2>&1";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(render("--window-size=1280,2600 --screenshot=", "desktop.png"), 0)
        << readFile(p.run.dir() / "desktop.png.log");
    ASSERT_EQ(render("--window-size=390,2600 --screenshot=", "phone.png"), 0)
        << readFile(p.run.dir() / "phone.png.log");
    ASSERT_EQ(render("--print-to-pdf=", "print.pdf"), 0) << readFile(p.run.dir() / "print.pdf.log");
    const std::string pdf = readFile(p.run.dir() / "print.pdf");
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_GT(pdf.size(), 20000u) << "pages with pictures";
#ifdef ZANTRIX_HAVE_ZLIB
    struct Shot {
        const char* file;
        uint32_t width;
        long least;      // pixels of each colour; the phone shows the pictures smaller
        bool thinLines;  // the pattern's 1.5 px curves, too thin to count when halved
    } shots[] = {{"desktop.png", 1280, 200, true}, {"phone.png", 390, 20, false}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        const Image img = decodePng(readFile(p.run.dir() / s.file));
        ASSERT_TRUE(img.error.empty()) << img.error;
        EXPECT_EQ(img.width, s.width);
        // The pictures show: the structure coloured by current (the
        // brightest yellow of the scale, the darkest violet) and the blue
        // H curve of the loop's pattern.
        EXPECT_GT(img.count(253, 231, 37, 24), s.least) << "top of the magnitude scale";
        EXPECT_GT(img.count(68, 1, 84, 24), s.least) << "bottom of the magnitude scale";
        if (s.thinLines) {
            EXPECT_GT(img.count(0x1f, 0x5f, 0xbf, 30), s.least) << "the H curve";
        }
    }
#endif
}

}  // namespace
}  // namespace zantrix::plot
