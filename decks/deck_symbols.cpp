/*
 * Evaluates arithmetic expressions from card fields and keeps the symbols they may name.
 * Symbols::define splits the text of an SY card at its commas and stores each value under an
 * upper-case key; Symbols::evaluate runs a one-use Parser over the text and those values. Inside
 * the parser an error is thrown as a Fault, which evaluate turns into false and a message, so
 * callers test the result and catch nothing. Definitions must come before their use, since an
 * expression sees just the values stored so far.
 */
#include "decks/deck_symbols.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/visible_text.h"

namespace zantrix::nec {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Parentheses and signs nested deeper than this are refused, so that a
// hostile line cannot exhaust the stack.
constexpr int kDeepest = 200;

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The cast matters: the <cctype> functions are undefined for negative values, which a plain char
// may hold for bytes above 127.
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A recursive-descent reader of one expression:
//   sum     = product { (+|-) product }
//   product = unary { (*|/) unary }
//   unary   = (+|-) unary | power
//   power   = primary [ ^ unary ]
//   primary = number | name | name ( sum ) | ( sum )
class Parser {
public:
    Parser(const std::string& text, const std::map<std::string, double>& values)
        : text_(text), values_(values) {}

    // Reading a sum is not enough: "2 3" would stop after the 2, so whatever is left after
    // trailing blanks is refused. Columns in messages count from 1, within the expression and not
    // the card.
    double whole() {
        const double v = sum();
        skip();
        if (at_ != text_.size())
            throw Fault("\"" + visibleText(text_.substr(at_, 1)) + "\" at column " +
                        std::to_string(at_ + 1) + " does not continue the expression");
        return v;
    }

private:
    // Both are references, so the text and the map must outlive the parser; evaluate keeps it as a
    // temporary within one statement.
    const std::string& text_;
    const std::map<std::string, double>& values_;
    size_t at_ = 0;
    int depth_ = 0;

    // Counts one level of nesting for the life of the object.
    struct Nested {
        int& depth;
        explicit Nested(int& d) : depth(d) {
            // When this throws, the destructor does not run and the count stays raised, which is
            // harmless as the Fault ends the parse.
            if (++depth > kDeepest)
                throw Fault("more than " + std::to_string(kDeepest) + " levels of nesting");
        }
        ~Nested() { --depth; }
    };

    void skip() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    bool take(char c) {
        skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // The loop groups from the left: 10-4-3 is (10-4)-3 = 3.
    double sum() {
        double v = product();
        for (;;) {
            if (take('+'))
                v += product();
            else if (take('-'))
                v -= product();
            else
                return v;
        }
    }

    double product() {
        double v = unary();
        for (;;) {
            if (take('*')) {
                v *= unary();
            } else if (take('/')) {
                const double d = unary();
                if (d == 0.0) throw Fault("a division by zero");
                v /= d;
            } else {
                return v;
            }
        }
    }

    // Every recursive path, through signs, parentheses, function arguments or chained powers,
    // comes back here, so this one counter bounds them all. Signs bind looser than ^: -2^2 is
    // -(2^2) = -4.
    double unary() {
        const Nested level(depth_);
        if (take('-')) return -unary();
        if (take('+')) return unary();
        return power();
    }

    double power() {
        const double base = primary();
        if (!take('^')) return base;
        // Taking a unary here allows 2^-1 = 0.5 and groups powers from the right: 2^3^2 is 2^9 =
        // 512.
        const double exponent = unary();
        const double v = std::pow(base, exponent);
        // Catches 0^-1 (infinite) and (-8)^0.5 (not a number) with a message of their own;
        // overflow in sums and products is left to the final check in evaluate.
        if (!std::isfinite(v)) throw Fault("a power out of range");
        return v;
    }

    double primary() {
        skip();
        if (at_ >= text_.size()) throw Fault("the expression ends too soon");
        if (take('(')) {
            const double v = sum();
            if (!take(')')) throw Fault("a parenthesis is not closed");
            return v;
        }
        const char c = text_[at_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        if (!nameStart(c))
            throw Fault("\"" + visibleText(text_.substr(at_, 1)) + "\" at column " +
                        std::to_string(at_ + 1) + " begins no number or name");
        const size_t from = at_;
        while (at_ < text_.size() && nameChar(text_[at_])) ++at_;
        const std::string name = upperCase(text_.substr(from, at_ - from));
        skip();
        // A name followed by a parenthesis, even after blanks, is taken as a function and never
        // looked up as a symbol.
        if (at_ < text_.size() && text_[at_] == '(') {
            ++at_;
            const double arg = sum();
            if (!take(')')) throw Fault("a parenthesis is not closed");
            return function(name, arg);
        }
        // The map is searched before the built-in constant, so an SY card may give PI another
        // value.
        const auto found = values_.find(name);
        if (found != values_.end()) return found->second;
        if (name == "PI") return kPi;
        throw Fault("the symbol " + visibleText(text_.substr(from, at_ - from)) +
                    " is not defined by an SY card before it");
    }

    double number() {
        const char* begin = text_.c_str() + at_;
        char* end = nullptr;
        // strtod takes the longest numeral, so the minus in 1e-3 belongs to the number and is not
        // read as a subtraction.
        const double v = std::strtod(begin, &end);
        if (end == begin) throw Fault("a malformed number");
        at_ += static_cast<size_t>(end - begin);
        return v;
    }

    static double function(const std::string& name, double x) {
        if (name == "SQR" || name == "SQRT") {
            if (x < 0.0) throw Fault("the square root of a negative number");
            return std::sqrt(x);
        }
        // Angles are in degrees both ways: SIN(30) is 0.5 and ATN(1) is 45.
        if (name == "SIN") return std::sin(x * kDegree);
        if (name == "COS") return std::cos(x * kDegree);
        if (name == "TAN") return std::tan(x * kDegree);
        if (name == "ATN") return std::atan(x) / kDegree;
        if (name == "ABS") return std::fabs(x);
        if (name == "EXP") return std::exp(x);
        if (name == "LOG" || name == "LOG10") {
            if (x <= 0.0) throw Fault("the logarithm of a number not above 0");
            return name == "LOG" ? std::log(x) : std::log10(x);
        }
        // Cuts toward zero, so INT(-2.7) is -2.
        if (name == "INT") return std::trunc(x);
        if (name == "SGN") return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0;
        throw Fault("the function " + name + " is not known");
    }
};

}  // namespace

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The value is usable only on true: a Fault leaves it as it was, but a result that is not finite
// has already been written to it.
bool Symbols::evaluate(const std::string& text, double& value, std::string& error) const {
    try {
        value = Parser(text, values_).whole();
    } catch (const Fault& f) {
        error = "\"" + visibleText(text) + "\": " + f.what();
        return false;
    }
    if (!std::isfinite(value)) {
        error = "\"" + visibleText(text) + "\" is not a finite number";
        return false;
    }
    return true;
}

// Assignments take effect from left to right, so "A=2, B=A*3" gives B = 6, and a later one
// replaces an earlier one of the same name. If one fails, those before it on the card stay
// defined.
bool Symbols::define(const std::string& assignments, std::string& error) {
    size_t from = 0;
    bool any = false;
    // With <=, empty text or a trailing comma gives one last empty part, which is skipped; after
    // the last part, from is size + 1 and the loop ends.
    while (from <= assignments.size()) {
        size_t comma = assignments.find(',', from);
        if (comma == std::string::npos) comma = assignments.size();
        const std::string part = assignments.substr(from, comma - from);
        from = comma + 1;
        if (part.find_first_not_of(" \t") == std::string::npos) continue;
        const size_t equals = part.find('=');
        if (equals == std::string::npos) {
            error = "\"" + visibleText(part) + "\" is no assignment name=value";
            return false;
        }
        std::string name = part.substr(0, equals);
        const size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
        name = a == std::string::npos ? "" : name.substr(a, b - a + 1);
        bool valid = !name.empty() && nameStart(name[0]);
        for (char c : name) valid = valid && nameChar(c);
        if (!valid) {
            error = "\"" + visibleText(name) + "\" is no symbol name";
            return false;
        }
        double v = 0.0;
        if (!evaluate(part.substr(equals + 1), v, error)) return false;
        // The key must be upper case because the parser looks names up that way; this is what
        // makes symbols indifferent to case.
        values_[upperCase(name)] = v;
        any = true;
    }
    if (!any) error = "the SY card defines no symbol";
    return any;
}

}  // namespace zantrix::nec
