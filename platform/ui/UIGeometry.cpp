/*
 * Writes points, sizes and rects as braced text and reads them back. All reading goes through one
 * scanner that collects numbers and checks how many there are, so each reader differs only in the
 * count it asks for.
 */
#include "platform/ui/UIGeometry.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// %g keeps six significant digits, so a value may not survive the round trip: 1234.5678 is written
// as 1234.57.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The numbers of the text in order, or none when a count other than `count` is found.
std::vector<double> numbers(const std::string& text, std::size_t count) {
    // Braces, commas and spaces are skipped wherever they stand and their nesting isn't checked,
    // so "1 2 3 4" reads as a rect just as "{{1, 2}, {3, 4}}" does. Any other character rejects
    // the whole text.
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot converts to nothing and leaves end at p; without this return the
            // loop would stay on that character for ever.
            if (end == p) return {};
            out.push_back(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return {};
        }
    }
    // An empty vector can stand for failure because the callers ask for two or four numbers, not
    // zero.
    return out.size() == count ? out : std::vector<double>();
}

}  // namespace

std::string NSStringFromCGRect(CGRect r) {
    return "{{" + number(r.origin.x) + ", " + number(r.origin.y) + "}, {" + number(r.size.width) + ", " +
           number(r.size.height) + "}}";
}

std::string NSStringFromCGPoint(CGPoint p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }
std::string NSStringFromCGSize(CGSize s) { return "{" + number(s.width) + ", " + number(s.height) + "}"; }

CGRect CGRectFromString(const std::string& text) {
    auto v = numbers(text, 4);
    return v.empty() ? CGRectZero : CGRectMake(v[0], v[1], v[2], v[3]);
}

CGPoint CGPointFromString(const std::string& text) {
    auto v = numbers(text, 2);
    return v.empty() ? CGPointZero : CGPoint{v[0], v[1]};
}

CGSize CGSizeFromString(const std::string& text) {
    auto v = numbers(text, 2);
    return v.empty() ? CGSizeZero : CGSize{v[0], v[1]};
}
