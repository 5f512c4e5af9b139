#include "core/records.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace zantrix {

namespace {

// A non-negative integer in base 10^9 limbs, least significant first: just
// enough arithmetic to expand a float exactly in decimal.
class BigDecimal {
public:
    explicit BigDecimal(uint32_t v) { limbs_.push_back(v % kBase), limbs_.push_back(v / kBase); }

    void multiply(uint32_t m) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            uint64_t p = static_cast<uint64_t>(limb) * m + carry;
            limb = static_cast<uint32_t>(p % kBase);
            carry = p / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    void multiplyByPower(uint32_t base, int exponent, uint32_t chunk, int chunkExponent) {
        for (; exponent >= chunkExponent; exponent -= chunkExponent) multiply(chunk);
        for (; exponent > 0; --exponent) multiply(base);
    }
    std::string digits() const {
        size_t top = limbs_.size();
        while (top > 1 && limbs_[top - 1] == 0) --top;
        std::string s = std::to_string(limbs_[top - 1]);
        char buf[16];
        for (size_t i = top - 1; i-- > 0;) {
            std::snprintf(buf, sizeof buf, "%09u", limbs_[i]);
            s += buf;
        }
        return s;
    }

private:
    static constexpr uint32_t kBase = 1000000000u;
    std::vector<uint32_t> limbs_;
};

// The exact decimal expansion of |value| (finite, non-zero) as significant
// digits without trailing zeros and the exponent e of value = 0.d1d2... 10^e.
void exactDecimal(float value, std::string& digits, int& exponent) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint32_t biased = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    int binaryExponent;
    if (biased == 0) {
        binaryExponent = -149;  // subnormal
    } else {
        mantissa |= 0x800000u;
        binaryExponent = static_cast<int>(biased) - 150;
    }
    BigDecimal n(mantissa);
    if (binaryExponent >= 0) {
        n.multiplyByPower(2, binaryExponent, 1u << 29, 29);
        digits = n.digits();
        exponent = static_cast<int>(digits.size());
    } else {
        // |value| = mantissa 5^k / 10^k with k = -binaryExponent.
        n.multiplyByPower(5, -binaryExponent, 1220703125u, 13);
        digits = n.digits();
        exponent = static_cast<int>(digits.size()) + binaryExponent;
    }
    size_t last = digits.find_last_not_of('0');
    digits.erase(last + 1);
}

// Adds one to a string of decimal digits, with carry.
void incrementDigits(std::string& s) {
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

std::string stars(int w) { return std::string(static_cast<size_t>(w > 0 ? w : 0), '*'); }

std::string rightAlign(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

constexpr int kSignificantDigits = 7;

}  // namespace

namespace {

// Fw.d from the significant digits of |value| (no trailing zeros, empty for
// zero) and its decimal exponent e, value = 0.d1d2... 10^e.
std::string fixedFromDigits(const std::string& digits, int e, bool negative, int w, int d) {
    std::string scaled;  // round(|value| 10^d) as decimal digits, "" for zero
    if (!digits.empty()) {
        int n = d + e;
        if (n > kSignificantDigits) n = kSignificantDigits;
        if (n >= 0) {
            std::string kept = digits.substr(0, static_cast<size_t>(n));
            kept.append(static_cast<size_t>(n) - kept.size(), '0');
            char next =
                static_cast<size_t>(n) < digits.size() ? digits[static_cast<size_t>(n)] : '0';
            if (next >= '5') incrementDigits(kept);
            size_t first = kept.find_first_not_of('0');
            if (first != std::string::npos) {
                scaled = kept.substr(first);
                scaled.append(static_cast<size_t>(d + e - n), '0');
            }
        }
    }
    std::string intPart;
    std::string fraction;
    if (static_cast<int>(scaled.size()) > d) {
        intPart = scaled.substr(0, scaled.size() - static_cast<size_t>(d));
        fraction = scaled.substr(scaled.size() - static_cast<size_t>(d));
    } else {
        fraction = std::string(static_cast<size_t>(d) - scaled.size(), '0') + scaled;
    }
    std::string out;
    if (!scaled.empty() && negative) out += '-';
    out += intPart;
    if (intPart.empty() && d == 0) out += '0';
    out += '.';
    out += fraction;
    return rightAlign(out, w);
}

// The first `precision` + 1 significant digits of |value| (finite,
// non-zero), correctly rounded as the C library's "%.*e" gives them, and the
// exponent e of value = 0.d1d2... 10^e. The conversion of <charconv> is
// used for its speed: it gives the same characters as "%.*e".
void scientificDigits(double value, int precision, std::string& digits, int& exponent) {
    char buffer[1100];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                      std::chars_format::scientific, precision);
    *r.ptr = '\0';
    digits.clear();
    const char* c = buffer;
    for (; *c != '\0' && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    exponent = std::atoi(c + 1) + 1;
}

// The exact decimal expansion of |value| (finite, non-zero) of a double:
// every digit of a binary value is printed exactly when enough of them are
// asked for (at most 767 significant digits for a double).
void exactDecimal(double value, std::string& digits, int& exponent) {
    scientificDigits(value, 800, digits, exponent);
    const size_t last = digits.find_last_not_of('0');
    digits.erase(last + 1);
}

}  // namespace

std::string formatFExpanded(float value, int w, int d) {
    if (!std::isfinite(value)) return stars(w);
    std::string digits;
    int e = 0;
    if (value != 0.0f) exactDecimal(value, digits, e);
    return fixedFromDigits(digits, e, std::signbit(value), w, d);
}

std::string formatFExpanded(double value, int w, int d) {
    if (!std::isfinite(value)) return stars(w);
    std::string digits;
    int e = 0;
    if (value != 0.0) exactDecimal(value, digits, e);
    return fixedFromDigits(digits, e, std::signbit(value), w, d);
}

namespace {

// Fw.d of a double from its decimal digits.
std::string formatFByDigits(double value, int w, int d) {
    if (!std::isfinite(value)) return stars(w);
    std::string digits;
    int e = 0;
    if (value != 0.0) {
        // Seventeen significant digits, correctly rounded, decide the field
        // unless the digits after the last one kept read 5000... or
        // 4999...: only then can the rounding to seventeen digits have moved
        // the value across the halfway point, and the exact expansion
        // decides. (A carry of that rounding into the kept digits gives the
        // field the exact value rounds to as well.)
        scientificDigits(value, 16, digits, e);
        int n = d + e;
        if (n > kSignificantDigits) n = kSignificantDigits;
        if (n >= 0 && n < static_cast<int>(digits.size())) {
            const std::string rest = digits.substr(static_cast<size_t>(n));
            const bool nearHalf =
                rest.find_first_not_of('0', 1) == std::string::npos
                    ? rest[0] == '5'
                    : (rest[0] == '4' && rest.find_first_not_of('9', 1) == std::string::npos);
            if (nearHalf) exactDecimal(value, digits, e);
        }
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    return fixedFromDigits(digits, e, std::signbit(value), w, d);
}

}  // namespace

namespace {

constexpr uint64_t kPowersOfTen[20] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull,
                                       100000000000000000ull,
                                       1000000000000000000ull,
                                       10000000000000000000ull};

// A field is laid out from the right in a buffer of blanks, so that one of up
// to kFieldBuffer columns goes into the record in one piece. The longest text
// fixedByIntegers writes is 23 characters: a sign, 21 digits of the scaled
// value and the point.
constexpr size_t kFieldBuffer = 48;

// The unaligned text of Fw.d (sign, integer digits, point, fraction) by
// integer arithmetic, where that is exact, written backwards so that it ends
// just before end; returns where it starts, or nullptr where the caller has
// to expand the value in decimal instead.
//
// A finite float is m 2^b with an integer m < 2^24 (a double: m < 2^53),
// so the scaled magnitude N = |value| 10^d is the integer X = m 10^d shifted
// by b; for d <= 18, X < 2^24 10^18 < 2^84 (a double's below 2^113) fits in
// 128 bits. Let q = floor(N).
//  - N < 10^7 (q < 10^7): at most 7 digits stand before the point of N, so
//    the rounded field is N rounded half up to an integer: q, plus one when
//    the first bit of X below the point is set (the fraction is >= 1/2).
//  - N >= 10^7: q has n > 7 digits and the field keeps the leading 7, i.e.
//    rounds N half up to a multiple of p = 10^(n-7). With q = a p + r, the
//    remainder of N is r + f with 0 <= f < 1, and since p/2 is an integer,
//    r + f >= p/2 exactly when r >= p/2: the bits below the point do not
//    matter. The field is (a or a + 1) followed by n - 7 zeros.
// Both cases are taken only while q fits in 64 bits (a left shift is taken
// only up to maxLeft places, 40 for a float and 11 for a double, which keeps
// X 2^shift below 2^124 before that test); a shift of zeroRight or more to
// the right leaves N < 1/2, which rounds to zero (zero itself and every
// subnormal land there): 100 for a float, 2^84 / 2^100; 128 for a double,
// where any right shift of 114 or more does, and 128 keeps the shifts of
// X within its width.
char* fixedFromBinary(uint64_t mantissa, int shift, bool negative, int maxLeft, int zeroRight,
                      int d, char* end) {
    using U128 = unsigned __int128;
    const U128 x = static_cast<U128>(mantissa) * kPowersOfTen[d];
    U128 whole;
    bool halfOrMore = false;
    if (shift >= 0) {
        if (shift > maxLeft) return nullptr;
        whole = x << shift;
    } else if (shift > -zeroRight) {
        const int k = -shift;
        whole = x >> k;
        halfOrMore = ((x >> (k - 1)) & 1u) != 0;
    } else {
        whole = 0;
    }
    if ((whole >> 64) != 0) return nullptr;
    const uint64_t q = static_cast<uint64_t>(whole);

    uint32_t lead;  // at most 10^7: the kept digits, one more after a carry
    int zeros = 0;  // the zeros after them
    if (q < kPowersOfTen[7]) {
        lead = static_cast<uint32_t>(q) + (halfOrMore ? 1u : 0u);
    } else {
        int n = 8;
        while (n < 20 && q >= kPowersOfTen[n]) ++n;
        zeros = n - 7;
        const uint64_t p = kPowersOfTen[zeros];
        lead = static_cast<uint32_t>(q / p) + (q % p >= p / 2 ? 1u : 0u);
    }
    const bool roundsToZero = lead == 0;

    // The digits of the rounded scaled value from the right: its zeros, then
    // the digits of lead, then (in the fraction) leading zeros; the point
    // after the d-th.
    char* text = end;
    for (int i = 0; i < d; ++i) {
        if (zeros > 0) {
            --zeros;
            *--text = '0';
        } else {
            *--text = static_cast<char>('0' + lead % 10u);
            lead /= 10u;
        }
    }
    *--text = '.';
    char* const point = text;
    for (; zeros > 0; --zeros) *--text = '0';
    for (; lead != 0; lead /= 10u) *--text = static_cast<char>('0' + lead % 10u);
    if (text == point && d == 0) *--text = '0';
    if (!roundsToZero && negative) *--text = '-';
    return text;
}

char* fixedByIntegers(float value, int d, char* end) {
    if (d < 0 || d > 18) return nullptr;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFFu;
    if (biased == 0xFFu) return nullptr;  // infinity or NaN
    uint32_t mantissa = bits & 0x7FFFFFu;
    int shift;  // N = X 2^shift
    if (biased == 0) {
        shift = -149;
    } else {
        mantissa |= 0x800000u;
        shift = static_cast<int>(biased) - 150;
    }
    return fixedFromBinary(mantissa, shift, (bits >> 31) != 0, 40, 100, d, end);
}

char* fixedByIntegers(double value, int d, char* end) {
    if (d < 0 || d > 18) return nullptr;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t biased = (bits >> 52) & 0x7FFu;
    if (biased == 0x7FFu) return nullptr;  // infinity or NaN
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1u);
    int shift;
    if (biased == 0) {
        shift = -1074;
    } else {
        mantissa |= uint64_t{1} << 52;
        shift = static_cast<int>(biased) - 1075;
    }
    return fixedFromBinary(mantissa, shift, (bits >> 63) != 0, 11, 128, d, end);
}

// Appends the text [begin, end) right-aligned in w columns, or w asterisks
// when it does not fit (nothing for w <= 0); the kFieldBuffer characters
// before end are blanks up to begin.
void appendField(std::string& out, const char* begin, const char* end, int w) {
    if (w <= 0) return;
    const size_t width = static_cast<size_t>(w);
    const size_t length = static_cast<size_t>(end - begin);
    if (length > width) {
        out.append(width, '*');
    } else if (width <= kFieldBuffer) {
        out.append(end - width, width);
    } else {
        out.append(width - length, ' ');
        out.append(begin, length);
    }
}

// Fw.d appended: by integer arithmetic where it takes the value, otherwise
// by `slow` (the decimal digits).
template <typename Real, typename Slow>
void appendFixed(std::string& out, Real value, int w, int d, Slow&& slow) {
    char field[kFieldBuffer];
    std::memset(field, ' ', sizeof field);
    char* const end = field + sizeof field;
    if (const char* text = fixedByIntegers(value, d, end)) {
        appendField(out, text, end, w);
    } else {
        out += slow(value, w, d);
    }
}

}  // namespace

void appendF(std::string& out, float value, int w, int d) {
    appendFixed(out, value, w, d,
                [](float v, int wv, int dv) { return formatFExpanded(v, wv, dv); });
}

void appendF(std::string& out, double value, int w, int d) {
    appendFixed(out, value, w, d, formatFByDigits);
}

std::string formatF(float value, int w, int d) {
    std::string field;
    appendF(field, value, w, d);
    return field;
}

std::string formatF(double value, int w, int d) {
    std::string field;
    appendF(field, value, w, d);
    return field;
}

namespace {
thread_local bool wideIntegerFields = false;
}  // namespace

WideIntegerFields::WideIntegerFields(bool on) : before_(wideIntegerFields) {
    wideIntegerFields = on;
}
WideIntegerFields::~WideIntegerFields() { wideIntegerFields = before_; }

void appendI(std::string& out, long value, int w) {
    // The magnitude as unsigned, so that the most negative long has one too.
    unsigned long magnitude = static_cast<unsigned long>(value);
    if (value < 0) magnitude = 0ul - magnitude;
    char field[kFieldBuffer];
    std::memset(field, ' ', sizeof field);
    char* const end = field + sizeof field;
    char* text = end;
    do {
        *--text = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (value < 0) *--text = '-';
    if (wideIntegerFields && w > 0 && end - text > w) {
        out.append(text, end);
        return;
    }
    appendField(out, text, end, w);
}

std::string formatShort(float value) {
    if (value == 0.0f) return "0";
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
    std::string digits;
    int exponent;  // |value| = 0.d1d2... 10^exponent
    exactDecimal(value, digits, exponent);
    constexpr size_t kDigits = 6;
    if (digits.size() > kDigits) {
        const bool up = digits[kDigits] >= '5';
        digits.resize(kDigits);
        if (up) incrementDigits(digits);
        if (digits.size() > kDigits) {  // 999999 rounded up to 1000000
            digits.resize(kDigits);
            ++exponent;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent >= -2 && exponent <= 7) {
        if (exponent <= 0) {
            text.append("0.").append(static_cast<size_t>(-exponent), '0').append(digits);
        } else if (count <= exponent) {
            text.append(digits).append(static_cast<size_t>(exponent - count), '0');
        } else {
            text.append(digits, 0, static_cast<size_t>(exponent))
                .append(".")
                .append(digits, static_cast<size_t>(exponent));
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (count > 1) text += "." + digits.substr(1);
    const int e = exponent - 1;
    text += e < 0 ? "E-" : "E+";
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

std::string formatI(long value, int w) {
    std::string field;
    appendI(field, value, w);
    return field;
}

ListWrite& ListWrite::text(std::string_view value) {
    for (;;) {
        size_t left = kRecordLength - current_.size();
        if (value.size() <= left) {
            current_.append(value);
            return *this;
        }
        current_.append(value.substr(0, left));
        done_.push_back(current_);
        current_.assign(1, ' ');
        value.remove_prefix(left);
    }
}

ListWrite& ListWrite::integer(int16_t value) {
    std::string field(1, ' ');
    appendI(field, value, 12);
    if (current_.size() + field.size() > kRecordLength) {
        done_.push_back(current_);
        current_.assign(1, ' ');
    }
    current_ += field;
    return *this;
}

std::vector<std::string> ListWrite::records() const {
    std::vector<std::string> all = done_;
    all.push_back(current_);
    return all;
}

void Console::startLine(char control) {
    if (control == '+') {
        out_ << '\r';
        return;
    }
    if (!atLineStart_) out_ << '\n';
    if (control == '0') out_ << '\n';
    if (control == '1') out_ << '\f';
}

void Console::record(std::string_view rec) {
    startLine(rec.empty() ? ' ' : rec[0]);
    if (!rec.empty()) out_ << rec.substr(1);
    out_ << '\n';
    atLineStart_ = true;
}

void Console::records(const std::vector<std::string>& recs) {
    for (const std::string& r : recs) record(r);
}

void Console::prompt(std::string_view rec) {
    startLine(rec.empty() ? ' ' : rec[0]);
    if (!rec.empty()) out_ << rec.substr(1);
    atLineStart_ = false;
    if (promptsWait_) {
        if (!out_) throw ConsoleLost{};
        return;
    }
    flush();
}

void Console::plainLine(std::string_view text) {
    if (!atLineStart_) out_ << '\n';
    out_ << text << '\n';
    atLineStart_ = true;
}

void Console::answerTaken() {
    if (answersEchoLineEnd_) atLineStart_ = true;
}

void Console::flush() {
    out_.flush();
    if (!out_) throw ConsoleLost{};
}

namespace {

// SIGINT, SIGTERM and SIGHUP held back while records leave the buffer, so
// that the signal path never sees them both written and still kept.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// The length of the whole records at the start of data: up to its last LF.
size_t wholeRecords(const char* data, size_t size) {
    const void* lf = size == 0 ? nullptr : std::memchr(data, '\n', size);
    size_t whole = 0;
    while (lf != nullptr) {
        whole = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
        lf = whole < size ? std::memchr(data + whole, '\n', size - whole) : nullptr;
    }
    return whole;
}

}  // namespace

Report::Report(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), buffer_(new char[kBufferSize]) {}

Report::~Report() { delete[] buffer_; }

void Report::record(std::string_view rec) {
    if (rec.empty()) rec = " ";
    if (out_ != nullptr) {
        // Unformatted writes: the stream's field width is never set, so these
        // are the same characters as formatted ones, without the padding logic.
        // A record of the usual length goes out with its line end in one write.
        char line[160];
        if (rec.size() + 2 <= sizeof line) {
            std::memcpy(line, rec.data(), rec.size());
            line[rec.size()] = '\r';
            line[rec.size() + 1] = '\n';
            out_->write(line, static_cast<std::streamsize>(rec.size() + 2));
        } else {
            out_->write(rec.data(), static_cast<std::streamsize>(rec.size()));
            out_->write("\r\n", 2);
        }
        if (!*out_) throw ReportWriteError{path_, 0};
        return;
    }
    if (failed_) return;
    const size_t need = rec.size() + 2;
    if (kept_.load(std::memory_order_relaxed) + need > kBufferSize) flush();
    if (need > kBufferSize) {  // longer than the buffer: written on its own
        std::string line(rec);
        line += "\r\n";
        SignalsHeld held;
        writeOut(line.data(), line.size());
        return;
    }
    // The record is complete in the buffer before the kept length covers it.
    const size_t at = kept_.load(std::memory_order_relaxed);
    std::memcpy(buffer_ + at, rec.data(), rec.size());
    buffer_[at + rec.size()] = '\r';
    buffer_[at + rec.size() + 1] = '\n';
    std::atomic_signal_fence(std::memory_order_release);
    kept_.store(at + need, std::memory_order_relaxed);
}

void Report::records(const std::vector<std::string>& recs) {
    for (const std::string& r : recs) record(r);
}

void Report::flush() {
    if (out_ != nullptr) {
        out_->flush();
        if (!*out_) throw ReportWriteError{path_, 0};
        return;
    }
    if (failed_ || kept_.load(std::memory_order_relaxed) == 0) return;
    SignalsHeld held;
    const size_t size = kept_.load(std::memory_order_relaxed);
    kept_.store(0, std::memory_order_relaxed);
    writeOut(buffer_, size);
}

// Writes data whole with write(2) alone (async-signal-safe); returns 0, or
// the system's error with `done` the bytes that were written. A write that
// failed partway has its partial record cut off the file again, so that the
// file ends with a whole record; fileBytes is where the data starts.
static int writeWhole(int fd, const char* data, size_t size, size_t fileBytes,
                      size_t& done) noexcept {
    done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            const int error = n < 0 ? errno : EIO;
            const size_t whole = wholeRecords(data, done);
            if (whole < done) {
                [[maybe_unused]] const int cut =
                    ftruncate(fd, static_cast<off_t>(fileBytes + whole));
            }
            done = whole;
            return error;
        }
    }
    return 0;
}

void Report::writeOut(const char* data, size_t size) {
    size_t done = 0;
    const int error = writeWhole(fd_, data, size, fileBytes_, done);
    fileBytes_ += done;
    if (error != 0) {
        failed_ = true;
        throw ReportWriteError{path_, error};
    }
}

void Report::flushFromSignal() noexcept {
    if (out_ != nullptr || failed_) return;
    const size_t size = kept_.load(std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_acquire);
    size_t done = 0;
    writeWhole(fd_, buffer_, size, fileBytes_, done);
    kept_.store(0, std::memory_order_relaxed);
}

void both(Console& console, Report& report, std::string_view rec) {
    console.record(rec);
    report.record(rec);
}

std::string formatFixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string formatImpedance(double resistance, double reactance) {
    std::string text = formatFixed(resistance, 2);
    const std::string x = formatFixed(reactance, 2);
    if (x[0] == '-') return text + " - j" + x.substr(1);
    return text + " + j" + x;
}

}  // namespace zantrix
