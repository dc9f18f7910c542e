/*
 * Compares the output of stringWithFormat with exact texts, for printf conversions as well as the
 * object conversion %@. Most cases are tables of a format, its arguments as Values and the
 * expected text, run through one helper that calls the overload taking a vector. The last test
 * uses the variadic overload with plain C++ values. Together they fix how arguments are converted,
 * what stands in for a missing one and how a malformed format comes out.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/StringFormat.h"

namespace {

struct FormatCase {
    const char* format;
    std::vector<Value> arguments;
    const char* expected;
};

// A failure is reported at the line in this loop, not at the table row, so the message adds the
// format to identify the row.
void expectAll(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(stringWithFormat(c.format, c.arguments), c.expected) << "format: " << c.format;
    }
}

// Precision for %@ counts UTF-16 units: the emoji takes two, so %.2@ prints it and drops the x,
// while %.1@ prints nothing.
TEST(StringFormat, ObjectsAndTexts) {
    expectAll({
        {"%@", {"text"}, "text"},
        {"%@", {12}, "12"},
        {"%@", {1.5}, "1.5"},
        {"%@", {true}, "1"},
        {"%@", {Value()}, "(null)"},
        {"%@", {Value::null()}, "<null>"},
        {"%@", {Value::array({1, "a b"})}, "(\n    1,\n    \"a b\"\n)"},
        {"<%-5@|%5@>", {"ab", "ü"}, "<ab   |    ü>"},  // widths count characters, not bytes
        {"%.2@", {"abcdef"}, "ab"},
        {"%.2@", {"😀x"}, "😀"},
        {"%.1@", {"😀x"}, ""},  // half a character is never printed
        {"%s", {"abc"}, "abc"},
        {"%10s|", {"abc"}, "       abc|"},
        {"%s", {Value()}, "(null)"},
        {"%c%c", {65, "xyz"}, "Ax"},
        {"%c", {"😀a"}, "😀"},
        {"%C", {0x20AC}, "€"},
        {"%lc", {0xE9}, "é"},
        {"[%3c]", {'z'}, "[  z]"},
        {"%p", {Value()}, "0x0"},
        {"100%% of %@", {"rows"}, "100% of rows"},
    });
}

// The length modifier picks the width to which the value is cut: 300 as %hhd leaves 300 - 256 =
// 44, 70000 as %hu leaves 70000 - 65536 = 4464, and -1 becomes 2^32 - 1 under %u but 2^64 - 1
// under %lu.
TEST(StringFormat, IntegersHonourTheirLength) {
    const std::int64_t big = 4294967297;  // 2^32 + 1
    expectAll({
        {"%d", {42}, "42"},
        {"%i", {-7}, "-7"},
        {"%d", {big}, "1"},  // plain %d is 32 bits wide, as on the platform
        {"%ld", {big}, "4294967297"},
        {"%lld", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"%qd", {big}, "4294967297"},
        {"%zd", {-3}, "-3"},
        {"%u", {-1}, "4294967295"},
        {"%lu", {-1}, "18446744073709551615"},
        {"%llu", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"%hhd", {300}, "44"},
        {"%hu", {70000}, "4464"},
        {"%x", {255}, "ff"},
        {"%X", {255}, "FF"},
        {"%02x", {5}, "05"},
        {"%02X%02X%02X", {255, 0, 16}, "FF0010"},
        {"%#x", {255}, "0xff"},
        {"%o", {8}, "10"},
        {"%+d|% d|%05d|%-4d|", {5, 5, -42, 7}, "+5| 5|-0042|7   |"},
        {"%.3d", {7}, "007"},
        {"%d", {"12"}, "12"},  // a string is read by its leading number
        {"%d", {3.9}, "3"},
    });
}

// %g turns to exponent form when the exponent is below -4 or reaches the precision, 6 by default,
// so 0.0001 stays plain and 1e20 does not.
TEST(StringFormat, Doubles) {
    expectAll({
        {"%f", {3.14159}, "3.141590"},
        {"%0.4f", {3.14159}, "3.1416"},
        {"%.2f", {1.5}, "1.50"},
        {"%8.3f|", {3.14159}, "   3.142|"},
        {"%-8.1f|", {3.14159}, "3.1     |"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%E", {0.5}, "5.000000E-01"},
        {"%g|%g", {0.0001, 1e20}, "0.0001|1e+20"},
        {"%.0f", {2}, "2"},
        {"%lf", {0.25}, "0.250000"},
        {"%.1f", {"2.5"}, "2.5"},
        {"%f", {true}, "1.000000"},
    });
}

// A plain star takes its argument before the value does; a numbered star such as *2$ names it, so
// {7, 4} prints 7 in width 4. The 2.25 is an exact tie and rounds to the even 2.2.
TEST(StringFormat, StarsAndPositions) {
    expectAll({
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%*d|", {-4, 7}, "7   |"},  // a negative width left-aligns
        {"%.*f", {2, 3.14159}, "3.14"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"%1$@ %1$@", {"a"}, "a a"},
        {"%2$d-%1$s", {"x", 5}, "5-x"},
        {"%1$*2$d", {7, 4}, "   7"},
        {"%2$.*1$f", {1, 2.25}, "2.2"},
    });
}

TEST(StringFormat, MissingArgumentsPrintAsNil) {
    expectAll({
        {"%@ %@", {"a"}, "a (null)"},
        {"%d|%u|%x", {}, "0|0|0"},
        {"%s", {}, "(null)"},
        {"%3$@", {"a"}, "(null)"},
        {"%f", {}, "0.000000"},
        {"[%c]", {}, "[]"},
        {"%*d", {}, "0"},
    });
}

TEST(StringFormat, MalformedFormatsAreCopiedNotInterpreted) {
    expectAll({
        {"%k", {1}, "%k"},
        {"abc%", {}, "abc%"},
        {"%5", {}, "%5"},
        {"%-", {}, "%-"},
        {"a%nb", {5}, "ab"},  // %n never writes anywhere
        {"%0$@", {"x"}, "%0$@"},  // there is no argument 0
    });
    // Widths are clamped: a format cannot ask for gigabytes.
    EXPECT_EQ(stringWithFormat("%999999999999d", {1}).size(), 100000u);
    EXPECT_EQ(stringWithFormat("%.999999999999f", {1}).size(), 100002u);
}

TEST(StringFormat, VariadicFormTakesPlainCppValues) {
    EXPECT_EQ(stringWithFormat("%@ has %d rows, %.1f%%", std::string("Grid"), 3, 99.5), "Grid has 3 rows, 99.5%");
    EXPECT_EQ(stringWithFormat("%lu items", std::size_t(2)), "2 items");
    EXPECT_EQ(stringWithFormat("no arguments"), "no arguments");
}

}  // namespace
