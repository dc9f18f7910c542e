/*
 * Expands a printf-style format over a list of Values into one string. A single left-to-right scan
 * copies literal text through and hands each percent sign to a parser, which reads position,
 * flags, width, precision and length in that order, then fetches the argument and appends the
 * result. Numbers are printed by snprintf from a rebuilt directive, while text, characters and
 * pointers are padded here, with widths counted in UTF-16 units. The output and the cursor for
 * unnumbered arguments live in the formatter, so each formatter serves a single run.
 */
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/Object.h"
#include "platform/foundation/UTF16.h"

namespace {

// Widths and precisions beyond this are clamped: no format text may ask for gigabytes.
constexpr int kLargestWidth = 100000;

enum class Length { None, Char, Short, Long };

// A width or precision of -1 means none was given, which differs from 0: "%.0f" prints no
// decimals, while "%f" leaves the count to snprintf.
struct Directive {
    std::string flags;  // in the order written, each at most once
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    bool wide = false;  // l on %c and %s
    char conversion = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Holds a view of the format and a reference to the arguments, so both must outlive it.
class Formatter {
public:
    Formatter(std::string_view format, const std::vector<Value>& arguments) : format_(format), arguments_(arguments) {}

    std::string run() {
        std::size_t i = 0;
        while (i < format_.size()) {
            const std::size_t percent = format_.find('%', i);
            if (percent == std::string_view::npos) {
                out_.append(format_.substr(i));
                break;
            }
            out_.append(format_.substr(i, percent - i));
            // The answer is the index just past the directive, beyond the percent sign in every
            // case, so the loop advances.
            i = conversion(percent);
        }
        return std::move(out_);
    }

private:
    // Reads digits at i (clamped), or answers -1 when there are none.
    int number(std::size_t& i) const {
        if (i >= format_.size() || !isDigit(format_[i])) return -1;
        long value = 0;
        while (i < format_.size() && isDigit(format_[i])) {
            // Clamping at each digit keeps the value from overflowing, and the remaining digits
            // are still consumed: "%9999999d" gives width 100000 and stops at the d.
            value = std::min<long>(value * 10 + (format_[i] - '0'), kLargestWidth);
            ++i;
        }
        return int(value);
    }

    // "n$" after a '%' or a '*': a 1-based argument position, or 0 when there is none.
    std::size_t position(std::size_t& i) const {
        // Reads ahead on a copy, because digits without a '$' are a width: "%12d" leaves i on the
        // 1, while "%2$d" moves it to the d.
        std::size_t j = i;
        const int n = number(j);
        if (n > 0 && j < format_.size() && format_[j] == '$') {
            i = j + 1;
            return std::size_t(n);
        }
        return 0;
    }

    const Value& argument(std::size_t position) {
        // Only unnumbered directives advance next_, so in "%2$@ %@" the second one takes the first
        // argument.
        const std::size_t index = position ? position - 1 : next_++;
        return index < arguments_.size() ? arguments_[index] : nilValue();
    }

    // A '*' width or precision: its argument's integer value.
    int starArgument(std::size_t& i) {
        ++i;
        const std::size_t at = position(i);
        const std::int64_t v = argument(at).intValue();
        // Clamped before narrowing to int; the symmetric bounds also let the caller negate a
        // negative width.
        return int(std::max<std::int64_t>(-kLargestWidth, std::min<std::int64_t>(v, kLargestWidth)));
    }

    std::size_t conversion(std::size_t start) {
        std::size_t i = start + 1;
        Directive directive;
        // Only the position is read here. The value is fetched after any stars, so "%*d" with 5
        // and 42 takes 5 as the width and prints 42.
        const std::size_t at = position(i);
        while (i < format_.size()) {
            const char c = format_[i];
            if (c != '-' && c != '+' && c != ' ' && c != '#' && c != '0' && c != '\'') break;
            // The grouping flag is the locale's business; the platform's plain format ignores it.
            if (c != '\'' && directive.flags.find(c) == std::string::npos) directive.flags += c;
            ++i;
        }
        if (i < format_.size() && format_[i] == '*') {
            directive.width = starArgument(i);
            if (directive.width < 0) {
                // A negative star width asks for left alignment: -6 becomes width 6 with the '-'
                // flag.
                if (directive.flags.find('-') == std::string::npos) directive.flags += '-';
                directive.width = -directive.width;
            }
        } else {
            directive.width = number(i);
        }
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            if (i < format_.size() && format_[i] == '*') {
                directive.precision = starArgument(i);  // a negative one counts as none
            } else {
                // A bare '.' means precision 0, so the -1 for missing digits is raised to 0.
                directive.precision = std::max(0, number(i));
            }
        }
        while (i < format_.size()) {
            const char c = format_[i];
            if (c == 'h') {
                directive.length = directive.length == Length::Short ? Length::Char : Length::Short;
            } else if (c == 'l' || c == 'q' || c == 'z' || c == 't' || c == 'j') {
                directive.length = Length::Long;
                directive.wide = true;
            } else if (c != 'L') {
                break;
            }
            ++i;
        }
        // The text ended before a conversion letter, so the directive is copied as written: "50%"
        // stays "50%".
        if (i >= format_.size()) {
            out_.append(format_.substr(start));
            return format_.size();
        }
        directive.conversion = format_[i];
        ++i;
        switch (directive.conversion) {
        case '%': out_ += '%'; break;
        case '@': text(directive, argument(at).description()); break;
        case 's': {
            const Value& v = argument(at);
            text(directive, v.isNone() ? "(null)" : v.isString() ? v.asString() : v.description());
            break;
        }
        case 'c':
        case 'C': character(directive, argument(at)); break;
        case 'd':
        case 'i': integer(directive, argument(at), true); break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': integer(directive, argument(at), false); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': floating(directive, argument(at)); break;
        case 'p': pointer(directive, argument(at)); break;
        // The argument is still consumed, so later unnumbered directives keep their places.
        case 'n': argument(at); break;  // writes nothing, ever
        default: out_.append(format_.substr(start, i - start)); break;
        }
        return i;
    }

    // The caller passes the width in units because body.size() counts bytes: "é" is two bytes but
    // one unit, so width 3 adds two spaces.
    void padded(const Directive& directive, const std::string& body, std::size_t units) {
        const std::size_t width = directive.width > 0 ? std::size_t(directive.width) : 0;
        if (units >= width) {
            out_ += body;
        } else if (directive.flags.find('-') != std::string::npos) {
            out_ += body;
            out_.append(width - units, ' ');
        } else {
            out_.append(width - units, ' ');
            out_ += body;
        }
    }

    void text(const Directive& directive, const std::string& value) {
        std::string body = value;
        // The cut falls on a character boundary: an emoji is two units, so precision 1 drops it
        // whole. Padding is measured after the cut.
        if (directive.precision >= 0) body.resize(byteOffsetForUTF16Offset(body, std::size_t(directive.precision)));
        padded(directive, body, utf16Length(body));
    }

    void character(const Directive& directive, const Value& v) {
        std::string body;
        if (v.isString()) {
            // A range ending inside an emoji takes all of it, so this body can be two units wide.
            body = substringWithUTF16Range(v.asString(), NSMakeRange(0, 1));
        } else {
            const std::int64_t code = v.intValue();
            // %c takes a byte, %C and %lc a UTF-16 unit.
            const char16_t unit = directive.conversion == 'C' || directive.wide ? char16_t(code & 0xFFFF) : char16_t(code & 0xFF);
            // Code 0 leaves the body empty, though a width still pads it.
            if (unit != 0) body = utf8FromUTF16(std::u16string(1, unit));
        }
        padded(directive, body, utf16Length(body));
    }

    // The value's type must agree with the length and conversion placed in the rebuilt format,
    // since snprintf cannot check it.
    std::string printed(const Directive& directive, const char* length, auto value) {
        std::string f = "%" + directive.flags;
        if (directive.width >= 0) f += std::to_string(directive.width);
        if (directive.precision >= 0) f += "." + std::to_string(directive.precision);
        f += length;
        f += directive.conversion;
        const int size = std::snprintf(nullptr, 0, f.c_str(), value);
        // Empty output is also a normal result: "%.0d" of 0 prints nothing.
        if (size <= 0) return {};
        // The extra byte holds snprintf's terminating zero and is trimmed off below.
        std::string result(std::size_t(size) + 1, '\0');
        std::snprintf(result.data(), result.size(), f.c_str(), value);
        result.resize(std::size_t(size));
        return result;
    }

    void integer(const Directive& directive, const Value& v, bool isSigned) {
        // Signed values become their 64-bit pattern, which is then cut to the requested size: 300
        // under %hhd gives 44, and -1 under %x gives ffffffff.
        const std::uint64_t bits = v.isUnsigned() ? v.asUnsigned() : std::uint64_t(v.intValue());
        if (isSigned) {
            long long value;
            switch (directive.length) {
            case Length::Char: value = std::int8_t(bits); break;
            case Length::Short: value = std::int16_t(bits); break;
            case Length::None: value = std::int32_t(bits); break;
            default: value = (long long)(bits); break;
            }
            // The value is already narrowed and widened again, so "ll" fits whatever length the
            // format named.
            out_ += printed(directive, "ll", value);
        } else {
            unsigned long long value;
            switch (directive.length) {
            case Length::Char: value = std::uint8_t(bits); break;
            case Length::Short: value = std::uint16_t(bits); break;
            case Length::None: value = std::uint32_t(bits); break;
            default: value = bits; break;
            }
            out_ += printed(directive, "ll", value);
        }
    }

    void floating(const Directive& directive, const Value& v) { out_ += printed(directive, "", v.doubleValue()); }

    void pointer(const Directive& directive, const Value& v) {
        const auto address = v.isObject() ? reinterpret_cast<std::uintptr_t>(v.asObject().get()) : std::uintptr_t(0);
        char body[32];
        std::snprintf(body, sizeof body, "0x%llx", (unsigned long long)address);
        // The body is plain ASCII, so its byte count equals its UTF-16 length.
        padded(directive, body, std::char_traits<char>::length(body));
    }

    std::string_view format_;
    const std::vector<Value>& arguments_;
    std::size_t next_ = 0;
    std::string out_;
};

}  // namespace

std::string stringWithFormat(std::string_view format, const std::vector<Value>& arguments) {
    return Formatter(format, arguments).run();
}
