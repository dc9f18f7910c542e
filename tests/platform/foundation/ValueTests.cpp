/*
 * Checks how Value and Dictionary read and write JSON, convert between kinds, compare, copy and
 * print themselves. The JSON tests go from text to a tree through Value::fromJSON and back through
 * toJSON; a failure shows as a nil or empty result with an optional error, not as an exception.
 * The other tests build values directly and read them back. They share no state, so each can run
 * alone. Several hold nil (nothing there) apart from null (a stored null), though both are written
 * to JSON as null.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

namespace {

TEST(ValueJSON, RoundTripKeepsOrderTypesAndNull) {
    const std::string text =
        R"({"z":1,"a":1.5,"m":true,"n":null,"big":18446744073709551615,"neg":-3,"s":"Gr\u00fc\u00dfe","l":[null,false,0,0.0]})";
    const Value v = Value::fromJSON(text);
    ASSERT_TRUE(v.isDictionary());
    // Keys come back in the order of the text; a sorted dictionary would put "a" first.
    EXPECT_EQ(v.asDictionary().keys(), (std::vector<std::string>{"z", "a", "m", "n", "big", "neg", "s", "l"}));
    EXPECT_TRUE(v["z"].isInteger());
    EXPECT_TRUE(v["a"].isDouble());
    EXPECT_TRUE(v["m"].isBool());
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_TRUE(v["missing"].isNil());
    EXPECT_TRUE(v["big"].isUnsigned());
    // 2^64 - 1 is past the signed 64-bit range and a double would round it, so it has to be kept
    // as unsigned.
    EXPECT_EQ(v["big"].asUnsigned(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(v["s"].asString(), "Grüße");
    EXPECT_TRUE(v["l"][0].isNull());
    EXPECT_TRUE(v["l"][1].isBool());
    EXPECT_TRUE(v["l"][2].isInteger());
    EXPECT_TRUE(v["l"][3].isDouble());

    const auto out = v.toJSON();
    ASSERT_TRUE(out);
    EXPECT_EQ(*out,
              R"({"z":1,"a":1.5,"m":true,"n":null,"big":18446744073709551615,"neg":-3,"s":"Grüße","l":[null,false,0,0.0]})");
    EXPECT_EQ(Value::fromJSON(*out), v);
}

TEST(ValueJSON, BridgeLikeReplyParsesToTheExpectedTree) {
    std::string rows;
    for (int i = 0; i < 5; ++i) {
        if (i) rows += ",";
        // The first literal ends inside an open JSON string and the next one closes it: i = 4
        // gives "db4" and 40, the values checked below.
        rows += R"({"Columns":[{"Column":0,"Value":"db)" + std::to_string(i) + R"("},{"Column":1,"Value":)" +
                std::to_string(i * 10) + "}]}";
    }
    const std::string text = R"({"Success":true,"Message":null,"Tables":[{"Name":"Databases","Page":1,"PageSize":-1,)"
                             R"("Columns":[{"Name":"Name","Order":0},{"Name":"Size","Order":1}],"Rows":[)" +
                             rows + "]}]}";
    NSError error;
    const Value v = Value::fromJSON(text, &error);
    ASSERT_TRUE(v.isDictionary()) << error.description();
    EXPECT_TRUE(v["Success"].boolValue());
    EXPECT_TRUE(v["Message"].isNull());
    const Value& table = v["Tables"][0];
    EXPECT_EQ(table["PageSize"].intValue(), -1);
    ASSERT_EQ(table["Rows"].count(), 5u);
    EXPECT_EQ(table["Rows"][4]["Columns"][0]["Value"].asString(), "db4");
    EXPECT_EQ(table["Rows"][4]["Columns"][1]["Value"].intValue(), 40);
}

TEST(ValueJSON, InvalidInputIsAnErrorNeverAnException) {
    const std::vector<std::string> bad = {
        "",
        "{",
        "{\"a\":}",
        "[1,]",
        std::string("\"\xff\xfe\""),       // invalid UTF-8
        std::string("\"\xc3\x28\""),       // bad continuation byte
        "\"\\ud800\"",                     // lone surrogate escape
        "1e400",                           // out of range
        std::string(2000, '['),            // hostile nesting
    };
    for (const auto& text : bad) {
        // A fresh error for each input, so that one left by the previous input cannot pass for
        // this one's.
        NSError error;
        const Value v = Value::fromJSON(text, &error);
        EXPECT_TRUE(v.isNil()) << text.substr(0, 20);
        EXPECT_EQ(error.domain(), "NSCocoaErrorDomain") << text.substr(0, 20);
        EXPECT_EQ(error.code(), 3840);
    }
}

TEST(ValueJSON, WriterRefusesInvalidUTF8AndNonFiniteNumbers) {
    std::string error;
    EXPECT_FALSE(Value(std::string("\xff")).toJSON(false, &error));
    EXPECT_FALSE(error.empty());
    // The number that can't be written is nested, and still the whole array gives no text.
    EXPECT_FALSE(Value::array({Value(std::nan(""))}).toJSON());
    EXPECT_FALSE(Value(std::numeric_limits<double>::infinity()).toJSON());
}

TEST(ValueJSON, PrettyWriterIndentsAndNilWritesNull) {
    Dictionary d;
    // Set before "a" to show that the writer keeps insertion order as well.
    d.set("b", Value());
    d.set("a", Value::array({1, "x"}));
    const auto out = Value(d).toJSON(true);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "{\n  \"b\": null,\n  \"a\": [\n    1,\n    \"x\"\n  ]\n}");
}

TEST(ValueConversions, LenientReadsFollowThePlatform) {
    // One value with what its three lenient reads must give.
    struct Case {
        Value value;
        std::int64_t integer;
        double number;
        bool boolean;
    };
    // Text is read as its leading number: "  42abc" gives 42, and twenty nines stop at the largest
    // int64 while the double is 1e20. Truth is read separately, so "YES" is true although its
    // number is 0, and NaN is true although its integer is 0.
    const std::vector<Case> cases = {
        {Value("  42abc"), 42, 42, true},
        {Value("-7"), -7, -7, true},
        {Value("YES"), 0, 0, true},
        {Value("true"), 0, 0, true},
        {Value("no"), 0, 0, false},
        {Value("0"), 0, 0, false},
        {Value("1.75"), 1, 1.75, true},
        {Value(""), 0, 0, false},
        {Value("99999999999999999999"), std::numeric_limits<std::int64_t>::max(), 1e20, true},
        {Value(2.9), 2, 2.9, true},
        {Value(std::nan("")), 0, std::nan(""), true},
        {Value(true), 1, 1, true},
        {Value::null(), 0, 0, false},
        {Value(), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.intValue(), c.integer);
        // NaN equals nothing, itself included, so a plain comparison would fail here.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(c.value.doubleValue()));
        } else {
            EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.number);
        }
        EXPECT_EQ(c.value.boolValue(), c.boolean);
    }
}

TEST(ValueEquality, NumbersCompareByValueAndNilDiffersFromNull) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(1), Value(1u));
    // Both hold the same 64 bits, so comparing bits alone would wrongly make -1 equal to
    // 18446744073709551615.
    EXPECT_NE(Value(-1), Value(std::uint64_t(-1)));
    EXPECT_NE(Value(), Value::null());
    EXPECT_NE(Value(0), Value());
    EXPECT_NE(Value("1"), Value(1));
}

TEST(ValueCollections, CopiesAreIndependentAfterWrite) {
    Value a = Value::array({1, 2});
    Value b = a;
    // If the two share storage, it has to be parted before this write, or a would count 3 as well.
    b.mutableArray().push_back(3);
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(b.count(), 3u);
}

TEST(ValueCollections, LargeDictionaryKeepsOrderAndFindsKeys) {
    Dictionary d;
    // Position i holds key k(99 - i) with value i, so k50 sits at position 49 and k0, the last,
    // has value 99.
    for (int i = 0; i < 100; ++i) d.set("k" + std::to_string(99 - i), Value(i));
    // Setting a key already present replaces its value in place; it does not move to the end.
    d.set("k50", Value("replaced"));
    EXPECT_EQ(d.at(49).first, "k50");
    EXPECT_EQ(d.get("k50").asString(), "replaced");
    // Removing the first entry shifts all the others down one, and lookups by key must still find
    // them.
    EXPECT_TRUE(d.remove("k99"));
    EXPECT_EQ(d.at(0).first, "k98");
    EXPECT_EQ(d.get("k0").intValue(), 99);
    // k0 is already there, at the end: the insert moves it to the front instead of adding a second
    // one, so the size stays 99.
    d.insert(0, "k0", Value("first"));
    EXPECT_EQ(d.at(0).first, "k0");
    EXPECT_EQ(d.size(), 99u);
    EXPECT_TRUE(d.get("k99").isNil());
}

TEST(ValueDescription, MatchesThePlatformsPrintedForms) {
    EXPECT_EQ(Value(1.5).description(), "1.5");
    EXPECT_EQ(Value(true).description(), "1");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value().description(), "(null)");
    // Text is quoted only where it needs to be: "a b" has a space, while the v below is printed
    // bare.
    EXPECT_EQ(Value::array({1, "a b"}).description(), "(\n    1,\n    \"a b\"\n)");
    EXPECT_EQ(Value::dictionary({{"key", Value("v")}}).description(), "{\n    key = v;\n}");
    EXPECT_EQ(Value(Date{0}).description(), "1970-01-01 00:00:00 +0000");
}

}  // namespace
