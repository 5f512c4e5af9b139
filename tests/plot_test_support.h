/*
 * Turns the SVG pictures of a plotting tool into data that a test can question. A PlotRun owns a
 * temporary folder: a test writes a report there, runs the tool through the shell, then looks at
 * the exit status, the captured output and the names of the pictures. loadPicture passes one
 * picture through parseXml, which uses decodeEntities for text and attribute values, and returns a
 * Picture whose queries scan a flat list of elements. Those queries depend on document order,
 * since the nesting itself is not kept.
 */
#pragma once
// Shared by the tests of zantrix-plot: a small XML reader that checks
// well-formedness and keeps the elements, a scratch folder in which the
// tool runs on one report, and what a test needs of one picture.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zantrix::plot::testing {

namespace fs = std::filesystem;

// A small well-formedness check of an XML document that also keeps its
// elements (name, attributes, text) in document order.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    // Holds only the text directly inside this element. A text element that contains a, then a
    // tspan containing b, keeps just a; the b goes to the tspan.
    std::string text;
};

// Replaces the five named entities and copies other characters as they are. A numeric character
// reference is refused, since its name starts with # and is not in the table. On a bad entity the
// part decoded so far is returned, so the caller has to look at error.
inline std::string decodeEntities(const std::string& raw, std::string& error) {
    static const std::map<std::string, char> named = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<') error = "'<' in text or attribute";
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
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

// Scans from left to right with i at the start of the next piece and stops after the piece that
// sets error. An element is appended at its start tag, so a parent comes before its children. A
// DOCTYPE is refused as an element without a name, since ! is no name character. Elements found
// before an error stay in the vector.
inline bool parseXml(const std::string& doc, std::vector<XmlElement>& elements,
                     std::string& error) {
    // Indexes are kept, not pointers, because elements grows during the scan and may move its
    // contents.
    std::vector<size_t> open;  // indexes into elements
    size_t i = 0;
    int roots = 0;
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
               c == '.';
    };
    while (i < doc.size() && error.empty()) {
        if (doc[i] != '<') {
            const size_t next = doc.find('<', i);
            // When no further < follows, next is npos and substr cuts the huge length down to the
            // rest of the document.
            const std::string raw = doc.substr(i, next - i);
            const std::string text = decodeEntities(raw, error);
            if (open.empty() && text.find_first_not_of(" \n\r\t") != std::string::npos)
                error = "text outside the root element";
            else if (!open.empty())
                elements[open.back()].text += text;
            i = next == std::string::npos ? doc.size() : next;
            continue;
        }
        if (doc.compare(i, 2, "<?") == 0) {
            const size_t end = doc.find("?>", i);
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
            if (open.empty() || elements[open.back()].name != name || j >= doc.size() ||
                doc[j] != '>')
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
            // The short circuit raises the count only while nothing is open, so nested elements do
            // not count as roots.
            if (open.empty() && ++roots > 1) error = "more than one root element";
            bool selfClosing = false;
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
                    if (attr.empty() || k + 1 >= doc.size() || doc[k] != '=' ||
                        (doc[k + 1] != '"' && doc[k + 1] != '\'')) {
                        error = "bad attribute in <" + e.name + ">";
                        break;
                    }
                    const size_t close = doc.find(doc[k + 1], k + 2);
                    if (close == std::string::npos) {
                        error = "open attribute value";
                        break;
                    }
                    if (e.attributes.count(attr)) error = "repeated attribute " + attr;
                    e.attributes[attr] = decodeEntities(doc.substr(k + 2, close - k - 2), error);
                    j = close + 1;
                }
            }
            elements.push_back(e);
            if (!selfClosing) open.push_back(elements.size() - 1);
            i = j;
        }
    }
    if (error.empty() && !open.empty()) error = "unclosed <" + elements[open.back()].name + ">";
    if (error.empty() && roots == 0) error = "no root element";
    return error.empty();
}

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened gives an empty string
// and no failure here.
inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A scratch folder holding one report; the tool runs in it.
class PlotRun {
public:
    PlotRun() {
        static int counter = 0;
        // The process id separates test programs that run at once, and the counter separates the
        // runs within one of them.
        dir_ = fs::temp_directory_path() / ("zantrix-plot-test-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~PlotRun() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

    void writeReport(const std::string& text, const std::string& name = "OUTPUT") {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Runs the tool with the arguments in the scratch folder; returns its
    // exit status and keeps what it wrote on stdout and stderr.
    int run(const std::string& args = "") {
        // args reaches the shell as it stands, so it can carry several arguments, and a name with
        // blanks or & needs its own quotes.
        const std::string cmd = "cd '" + dir_.string() + "' && '" ZANTRIX_PLOT_BINARY "' " + args +
                                " >stdout.txt 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        out = readFile(dir_ / "stdout.txt");
        err = readFile(dir_ / "stderr.txt");
        // A tool ended by a signal has no exit status and gives -1, which no real status can
        // equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> svgFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".svg") names.push_back(e.path().filename().string());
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
    std::string maximumText;

    // Collects the points of the polylines and polygons whose whole class attribute equals cls. A
    // cut of 0 takes the full picture; 2 takes only the shapes after the second group whose id
    // starts with cut- and before a third.
    std::vector<Xy> points(const std::string& cls, int cut = 0) const {
        std::vector<Xy> all;
        int cutSeen = 0;
        for (const XmlElement& e : elements) {
            if (e.name == "g" && e.attributes.count("id") &&
                e.attributes.at("id").rfind("cut-", 0) == 0)
                ++cutSeen;
            if ((e.name != "polyline" && e.name != "polygon") || !e.attributes.count("class") ||
                e.attributes.at("class") != cls || (cut && cut != cutSeen))
                continue;
            std::istringstream in(e.attributes.at("points"));
            double x, y;
            char comma;
            while (in >> x >> comma >> y) all.push_back({x, y});
        }
        return all;
    }
    bool hasText(const std::string& part) const {
        for (const XmlElement& e : elements)
            if (e.name == "text" && e.text.find(part) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& name, const std::string& cls = "") const {
        int n = 0;
        for (const XmlElement& e : elements)
            n += e.name == name &&
                 (cls.empty() || (e.attributes.count("class") && e.attributes.at("class") == cls));
        return n;
    }
};

inline Picture loadPicture(const fs::path& file) {
    const std::string doc = readFile(file);
    Picture p;
    std::string error;
    EXPECT_TRUE(parseXml(doc, p.elements, error)) << file << ": " << error;
    EXPECT_FALSE(p.elements.empty());
    // EXPECT_ lets the test go on after a failure, so an empty list must be kept away from the
    // access to the first element.
    if (!p.elements.empty()) {
        EXPECT_EQ(p.elements[0].name, "svg");
    }
    for (const XmlElement& e : p.elements) {
        if (e.attributes.count("id") && e.attributes.at("id") == "maximum") p.maximumText = e.text;
    }
    if (onPath("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0) << file;
    }
    return p;
}

// Every element with the attribute id, by id; a repeated id is a fault.
inline std::map<std::string, const XmlElement*> elementsById(
    const std::vector<XmlElement>& elements, std::vector<std::string>* repeated = nullptr) {
    // The pointers lead into the caller's vector, which must outlive the map and must not grow
    // meanwhile.
    std::map<std::string, const XmlElement*> byId;
    for (const XmlElement& e : elements) {
        if (!e.attributes.count("id")) continue;
        const std::string& id = e.attributes.at("id");
        if (byId.count(id) && repeated) repeated->push_back(id);
        // The last element with an id wins, and repeated receives the id once for each extra use.
        byId[id] = &e;
    }
    return byId;
}

// A missing attribute gives NAN, so a comparison such as EXPECT_NEAR on it fails. Text that does
// not begin with a number makes stod throw.
inline double attribute(const XmlElement& e, const std::string& name) {
    return e.attributes.count(name) ? std::stod(e.attributes.at(name)) : NAN;
}

}  // namespace zantrix::plot::testing
