/*
 * Converts decimal text to 64-bit integers in two stages. One scanner reduces the text to a sign,
 * a magnitude and two flags, without knowing the target type. Each parseString overload then fits
 * that result into its own range and reports whether it did.
 */
#include "webserver/http/NSNumber+NumberParsing.h"
#include "webserver/http/HTTPFieldText.h"

#include <limits>

namespace {

// When overflow is set, value holds just the digits read before the one that did not fit, so check
// the flag first.
struct Magnitude {
    bool negative = false;
    bool anyDigit = false;
    bool overflow = false;
    std::uint64_t value = 0;
};

// The sign and the digits' magnitude; overflow past 64 bits is remembered, not wrapped.
Magnitude readMagnitude(std::string_view text) {
    Magnitude m;
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        m.anyDigit = true;
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so the product cannot wrap: after 1844674407370955161 a
        // further 5 still fits, while a 6 sets the flag.
        if (m.value > (limit - digit) / 10) m.overflow = true;
        if (!m.overflow) m.value = m.value * 10 + digit;
    }
    return m;
}

}  // namespace

bool parseString(std::optional<std::string_view> string, std::int64_t* result) {
    std::int64_t value = 0;
    bool ok = false;
    if (string) {
        const Magnitude m = readMagnitude(*string);
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!m.anyDigit) {
            value = 0;
        } else if (m.negative) {
            if (m.overflow || m.value > max + 1) {
                value = std::numeric_limits<std::int64_t>::min();
            } else {
                // The magnitude 9223372036854775808 has no positive int64_t counterpart, so the
                // minimum is chosen directly instead of by negating.
                value = m.value == max + 1 ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(m.value);
                ok = true;
            }
        } else if (m.overflow || m.value > max) {
            value = std::numeric_limits<std::int64_t>::max();
        } else {
            value = static_cast<std::int64_t>(m.value);
            ok = true;
        }
    }
    // A null result is allowed, which leaves a pure validity test; otherwise it is written on
    // failure too.
    if (result) *result = value;
    return ok;
}

bool parseString(std::optional<std::string_view> string, std::uint64_t* result) {
    std::uint64_t value = 0;
    bool ok = false;
    if (string) {
        const Magnitude m = readMagnitude(*string);
        if (!m.anyDigit) {
            value = 0;
        } else if (m.overflow) {
            // The sign plays no part here: an oversized negative number also gives the maximum.
            value = std::numeric_limits<std::uint64_t>::max();
        } else {
            value = m.negative ? 0 - m.value : m.value;
            ok = true;
        }
    }
    if (result) *result = value;
    return ok;
}
