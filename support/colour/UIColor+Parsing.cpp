/*
 * Makes colours from text, packed hex numbers and temperatures, estimates a colour's temperature
 * and draws a colour wheel. Scanner does the reading for colorWithString and colorWithHexString,
 * which answer nothing when the text does not fit. colorTemperature works backwards through a
 * table: kelvinDictionary runs colorWithKelvin over a range of temperatures and stores the hex
 * strings, and the nearest of these by RGB distance gives the answer. The table is built once, on
 * first use.
 */
#include "support/colour/UIColor+Parsing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIGraphics.h"
#include "support/colour/UIColor+Conversions.h"
#include "support/colour/UIColor+Extras.h"

namespace {

// Reads text as the platform's scanner does: white space is skipped before each item.
class Scanner {
public:
    // Holds a view and not a copy, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : text_(text) {}

    // A mismatch consumes nothing but white space, which lets colorWithString try '}' and then ','
    // at the same place.
    bool scanString(char c) {
        skipSpace();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    // Optional sign, digits with an optional decimal point, optional exponent.
    bool scanDouble(double* value) {
        skipSpace();
        // p runs ahead while position_ waits, so a failed scan leaves the scanner at the start of
        // the item.
        std::size_t start = position_, p = position_;
        bool negative = false;
        // The sign is taken here because from_chars does not accept a leading plus; it is applied
        // again at the end.
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
        std::size_t numberStart = p;
        // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-"
        // are not.
        std::size_t digits = 0;
        while (p < text_.size() && isDigit(text_[p])) ++p, ++digits;
        if (p < text_.size() && text_[p] == '.') {
            ++p;
            while (p < text_.size() && isDigit(text_[p])) ++p, ++digits;
        }
        if (digits == 0) {
            position_ = start;
            return false;
        }
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            // The exponent is taken only if a digit follows it: "2em" reads as 2 and leaves "em"
            // unread.
            std::size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
            if (q < text_.size() && isDigit(text_[q])) {
                while (q < text_.size() && isDigit(text_[q])) ++q;
                p = q;
            }
        }
        double parsed = 0;
        std::string_view number = text_.substr(numberStart, p - numberStart);
        auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large a magnitude saturates; too small a one is zero.
            std::size_t e = number.find_first_of("eE");
            // from_chars reports too large and too small with the same code and leaves parsed
            // unchanged, so the exponent's sign decides: "1e999" becomes infinity, "1e-999"
            // becomes 0.
            bool small = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
            parsed = small ? 0 : std::numeric_limits<double>::infinity();
        } else if (result.ec != std::errc()) {
            position_ = start;
            return false;
        }
        position_ = p;
        *value = negative ? -parsed : parsed;
        return true;
    }

    // Optional "0x", then hexadecimal digits; the largest value on overflow.
    bool scanHexInt(std::uint32_t* value) {
        skipSpace();
        std::size_t p = position_;
        // The prefix counts only when a hex digit follows: "0x1F" reads as 31, while "0xZ" reads
        // as 0 and stops before the x.
        if (p + 2 < text_.size() && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
            hexDigit(text_[p + 2]) >= 0)
            p += 2;
        std::uint64_t v = 0;
        bool any = false, overflow = false;
        for (; p < text_.size() && hexDigit(text_[p]) >= 0; ++p) {
            any = true;
            v = v * 16 + std::uint64_t(hexDigit(text_[p]));
            // Pinning the value after each digit keeps v far from the 64-bit limit however long
            // the text is. The remaining digits are still consumed; "123456789" gives 0xFFFFFFFF.
            if (v > 0xFFFFFFFFu) {
                overflow = true;
                v = 0xFFFFFFFFu;
            }
        }
        if (!any) return false;
        position_ = p;
        *value = overflow ? 0xFFFFFFFFu : std::uint32_t(v);
        return true;
    }

    bool isAtEnd() {
        skipSpace();
        return position_ >= text_.size();
    }

private:
    // Plain range tests do not depend on the locale and, unlike std::isdigit, are defined for
    // negative char values.
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    void skipSpace() {
        while (position_ < text_.size() &&
               (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n' ||
                text_[position_] == '\r' || text_[position_] == '\v' || text_[position_] == '\f'))
            ++position_;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// A channel of the black-body formula, 0...255 as a fraction; not-a-number counts as 0.
double channelFraction(double value) {
    // std::clamp would pass not-a-number on; the logarithm in colorWithKelvin yields it for a
    // negative temperature.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 255.0) / 255;
}

}  // namespace

std::optional<UIColor> colorWithString(std::string_view string) {
    Scanner scanner(string);
    std::vector<double> values;
    double value = 0;
    if (!scanner.scanString('{') || !scanner.scanDouble(&value)) return std::nullopt;
    values.push_back(value);
    for (;;) {
        if (scanner.scanString('}')) {
            // Text after the closing brace makes the whole string invalid; trailing white space is
            // accepted.
            if (!scanner.isAtEnd()) return std::nullopt;
            // The count chooses the model: "{0.5, 1}" is white 0.5 with alpha 1, and "{1, 0, 0}"
            // gives nothing. Values are passed on unclamped.
            if (values.size() == 4) return UIColor::colorWithRed(values[0], values[1], values[2], values[3]);
            if (values.size() == 2) return UIColor::colorWithWhite(values[0], values[1]);
            return std::nullopt;
        }
        // Refuses a fifth value before reading it, so the list cannot grow with the input.
        if (values.size() == 4) return std::nullopt;
        if (!scanner.scanString(',') || !scanner.scanDouble(&value)) return std::nullopt;
        values.push_back(value);
    }
}

UIColor colorWithRGBHex(std::uint32_t hex) {
    // The division is done in single precision and then widened: 0xFF gives exactly 1, 0x80 about
    // 0.50196. Bits above the low 24 are ignored.
    auto channel = [](std::uint32_t byte) { return double(float(byte) / 255.0f); };
    return UIColor::colorWithRed(channel((hex >> 16) & 0xFF), channel((hex >> 8) & 0xFF), channel(hex & 0xFF), 1);
}

std::optional<UIColor> colorWithHexString(std::string_view string) {
    // A '#' is removed only as the very first character; after a space it makes the scan fail.
    if (!string.empty() && string.front() == '#') string.remove_prefix(1);
    Scanner scanner(string);
    std::uint32_t hex = 0;
    // Text after the digits is ignored, and short forms are not expanded: "F00" is 0x000F00, a
    // dark green. More than eight significant digits saturate and so give white.
    if (!scanner.scanHexInt(&hex)) return std::nullopt;
    return colorWithRGBHex(hex);
}

UIColor colorWithKelvin(double kelvin) {
    // Written as a negated range test so that not-a-number also warns. The conversion goes on
    // regardless, with its channels clamped.
    if (!(kelvin >= 1000 && kelvin <= 40000)) logLine("Warning: temperature should range between 1000 and 40000");
    // The formula works in hundreds of kelvin, with a change of branch at 66. At 6600 K red and
    // blue are 255 and green comes to about 255.6, clamped, which gives white.
    double t = kelvin / 100;
    double r = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    double g = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    // Up to 1900 K blue is 0; this also keeps the logarithm's argument above zero. At 1000 K the
    // result is red 255, green about 67.9, blue 0.
    double b = t >= 66 ? 255 : t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    return UIColor::colorWithRed(channelFraction(r), channelFraction(g), channelFraction(b), 1);
}

const Dictionary& kelvinDictionary() {
    static const Dictionary table = [] {
        Dictionary d;
        for (int kelvin = 1000; kelvin <= 40000; kelvin += 100) {
            std::string hex = hexStringValue(colorWithKelvin(kelvin)).value_or("");
            // Neighbouring temperatures can truncate to the same hex string; the lowest keeps the
            // entry.
            if (!d.contains(hex)) d.set(hex, Value(kelvin));
        }
        return d;
    }();
    return table;
}

double colorTemperature(const UIColor& color) {
    double best = std::numeric_limits<float>::max();
    const Value* bestKelvin = nullptr;
    for (const auto& [hex, kelvin] : kelvinDictionary()) {
        auto entry = colorWithHexString(hex);
        if (!entry) continue;
        double d = distanceFrom(color, *entry);
        // The first of equally near entries wins. White matches the 6600 K entry exactly and gives
        // 6600.
        if (best > d) {
            best = d;
            bestKelvin = &kelvin;
        }
    }
    // Answers come in steps of 100 between 1000 and 40000, or 0 when no entry compared nearer.
    return bestKelvin ? double(float(bestKelvin->doubleValue())) : 0;
}

UIImagePtr colorWheelOfSize(double size, bool border) {
    // A size that is not a number or out of all proportion makes no bitmap of absurd size.
    if (!(size > 0)) size = 0;
    size = std::min(size, 16384.0);
    // Not opaque, so the area outside the wheel stays transparent; scale 0 means the screen's own
    // scale.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(size, size), false, 0);
    CGContext* context = UIGraphicsGetCurrentContext();
    const double pi = std::numbers::pi;
    // Size 140 gives w = 10: the six rings have centre lines at radii 10 to 60 and cover 5 to 65,
    // leaving a small hole in the middle and a margin of 5 at the edge.
    double centre = size / 2, w = size / 14;
    context->setLineWidth(w);
    for (int ring = 0; ring < 6; ++ring) {
        for (int segment = 0; segment < 12; ++segment) {
            double a = segment * pi / 6;
            // Hue is segment / 12, and saturation grows from 1/6 on the inner ring to 1 on the
            // outer.
            UIColor colour = UIColor::colorWithHue(a / (2 * pi), (ring + 1) / 6.0, 1, 1);
            // Turns the wheel back a quarter so that hue 0 begins at the top; the first three
            // segments would start below zero and are moved up a full turn.
            double start = a - pi / 2;
            if (start < 0) start += 2 * pi;
            context->setStrokeColor(colour.cgColor());
            context->beginPath();
            context->addArc(centre, centre, w * (ring + 1), start, start + pi / 6);
            context->strokePath();
        }
    }
    if (border) {
        context->setStrokeColor({0, 0, 0, 1});
        context->setLineWidth(4);
        context->beginPath();
        // The radius is 6.5 w, the outer edge of the last ring (65 for size 140), so the line lies
        // half on the ring and half outside it.
        context->addArc(centre, centre, size / 2 - size / 28, 0, 2 * pi);
        context->strokePath();
    }
    // The image must be taken before the context is ended, since ending it removes it from the
    // stack.
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
