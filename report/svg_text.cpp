/*
 * Builds strings for SVG and page output from raw text, doubles and the fields a report prints.
 * Number formatting goes through decimal, which complexText, swrText, fittedTo and amperes call,
 * so a change to its rounding shows in all of them. Printed fields pass through printedNumber
 * first, and its empty result sends the caller to a fallback instead of to arithmetic. The
 * functions keep no state between calls and can be called in any order.
 */
#include "report/svg_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/standing_wave.h"

namespace zantrix::report {

namespace {

const char* const replacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t n;
    unsigned long code;
    // C0 and C1 could only start overlong forms and F5 upwards only codes beyond U+10FFFF, so they
    // fail here along with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, code = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to text[i + n - 1].
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates, beyond U+10FFFF and the two non-characters
    // U+FFFE and U+FFFF are not allowed in XML.
    const unsigned long least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return n;
}

}  // namespace

std::string xmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n == 0) {
                out += replacement;
                // Skipping a single byte lets a valid sequence that starts right after the bad one
                // still be recognised.
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
                    out += replacement;
                else
                    out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::string decimal(double v, int decimals) {
    const double unit = std::pow(10.0, -decimals) / 2;
    // Anything under half of the last decimal would print as zero but keep its minus sign; with
    // two decimals the limit is 0.005, so -0.004 becomes 0.
    if (std::fabs(v) < unit) v = 0;  // no "-0.000"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string complexText(double re, double im, int decimals) {
    const std::string imaginary = decimal(im, decimals);
    // The sign is read from the rounded text, not from im, so -0.001 at two decimals gives "+
    // j0.00".
    const bool negative = imaginary[0] == '-';
    return decimal(re, decimals) + (negative ? " - j" : " + j") +
           (negative ? imaginary.substr(1) : imaginary);
}

std::string complexText(const std::string& re, const std::string& im, int decimals) {
    const std::optional<double> a = printedNumber(re), b = printedNumber(im);
    if (a && b) return complexText(*a, *b, decimals);
    const bool negative = !im.empty() && im[0] == '-';
    return re + (negative ? " - j" : " + j") + (negative ? im.substr(1) : im);
}

// The characters are checked before strtod because strtod alone would also take leading spaces,
// exponents, hexadecimal, "inf" and "nan", or stop quietly at trailing text.
std::optional<double> printedNumber(const std::string& field) {
    size_t i = 0;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < field.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(field[i]))) {
            digits = true;
        } else if (field[i] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty field, a lone sign and a lone point.
    if (!digits) return std::nullopt;
    return std::strtod(field.c_str(), nullptr);
}

std::string swrText(const std::string& re, const std::string& im, double z0) {
    const std::optional<double> r = printedNumber(re), x = printedNumber(im);
    if (!r || !x) return "";
    const double swr = standingWaveRatio(*r, *x, z0);
    return std::isfinite(swr) ? decimal(swr, 2) : "infinite";
}

std::string isoDate(const std::string& monthDayYear) {
    const std::string& t = monthDayYear;
    if (t.size() != 8 || t[2] != '-' || t[5] != '-') return "";
    // With digits assured at these positions, the stoi calls below cannot throw.
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return "";
    const int month = std::stoi(t.substr(0, 2)), day = std::stoi(t.substr(3, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    return "20" + t.substr(6, 2) + "-" + t.substr(0, 2) + "-" + t.substr(3, 2);
}

std::string fittedTo(const std::string& text, double fontSize, double maxWidth, double emWidth) {
    // Characters, not bytes: a UTF-8 sequence is one glyph.
    size_t glyphs = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others gives one per character.
    for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;
    if (emWidth * fontSize * static_cast<double>(glyphs) <= maxWidth) return "";
    // The leading space lets the result follow another attribute directly.
    return " textLength=\"" + decimal(maxWidth, 2) + "\" lengthAdjust=\"spacingAndGlyphs\"";
}

std::string amperes(double a) {
    if (a == 0) return "0 A";
    struct Unit {
        double scale;
        const char* name;
    } const units[] = {{1, "A"}, {1e-3, "mA"}, {1e-6, "uA"}, {1e-9, "nA"}};
    const Unit* u = &units[3];
    // Runs from the largest unit down and takes the first that fits; below the nA limit the preset
    // nA stays. The factor 0.9995 allows for rounding: 0.0009996 A becomes "1.00 mA", not "1000
    // uA".
    for (const Unit& c : units)
        if (std::fabs(a) >= c.scale * 0.9995) {
            u = &c;
            break;
        }
    const double v = a / u->scale;
    // The limits sit where rounding adds a digit, which keeps three significant digits: 9.996
    // prints as "10.0", not "10.00".
    const int decimals = std::fabs(v) >= 99.95 ? 0 : std::fabs(v) >= 9.995 ? 1 : 2;
    return decimal(v, decimals) + " " + u->name;
}

std::string magnitudeColour(double t) {
    // Written as a negation so that NaN also becomes 0.
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    // Stops of a perceptually even scale, dark to light.
    static const double stops[][3] = {
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    const double x = t * 4;
    // At t = 1 the segment stays 3 with f = 1, so stops[k + 1] remains inside the table. For t =
    // 0.375, x is 1.5, and halfway between stops 1 and 2 lies "#2e728c".
    const int k = x >= 4 ? 3 : static_cast<int>(x);
    const double f = x - k;
    char buf[8];
    int rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(std::lround(stops[k][c] + (stops[k + 1][c] - stops[k][c]) * f));
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return buf;
}

}  // namespace zantrix::report
