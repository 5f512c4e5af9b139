#pragma once
// Text from outside (a file name, a field of an input line) as it may be
// shown in a message or written into a one-line header: control bytes, which
// would cut a message short (NUL) or start a new line (CR, LF), appear as
// \xNN, and a backslash as \\.

#include <string>
#include <string_view>

namespace zantrix {

inline std::string visibleText(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace zantrix
