// Predicates on plain values and records, outside any store.

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/store/NSPredicate.h"

namespace {

TEST(PredicateTest, FormatsEvaluateOnValuesAndDictionaries) {
    struct Case {
        const char* format;
        std::vector<Value> arguments;
        Value object;
        bool expected;
    };
    const Value server = Value::dictionary({{"type", 7}, {"name", "Café SQL"}});
    // A key that is absent compares equal to nil, and 7 equals 7.0. The [cd] options make CONTAINS
    // ignore case and accents, which is why 'cafe' is found in "Café SQL" with them and missed
    // without. On a null object CONTAINS is false and does not raise.
    const Case cases[] = {
        {"type == %@", {Value(7)}, server, true},
        {"type == %@", {Value(7.0)}, server, true},
        {"type = 8", {}, server, false},
        {"type != 8", {}, server, true},
        {"type == nil", {}, server, false},
        {"missing == nil", {}, server, true},
        {"name CONTAINS[cd] 'cafe'", {}, server, true},
        {"name contains \"Café\"", {}, server, true},
        {"name contains 'cafe'", {}, server, false},
        {"SELF contains[cd] %@", {Value("sql")}, Value("My SQL"), true},
        {"SELF contains[cd] %@", {Value("sql")}, Value("Oracle"), false},
        {"SELF contains[cd] %@", {Value("sql")}, Value(), false},
        {"SELF == YES", {}, Value(1), true},
        {"SELF == -3", {}, Value(-3), true},
    };
    for (const auto& c : cases) {
        auto predicate = NSPredicate::predicateWithFormat(c.format, c.arguments);
        EXPECT_EQ(predicate.evaluateWithObject(c.object), c.expected) << c.format;
    }
}

TEST(PredicateTest, VariablesAreSubstitutedAndFormatsWrittenBack) {
    auto predicate = NSPredicate::predicateWithFormat("type == $TYPE");
    EXPECT_EQ(predicate.variableName(), "TYPE");
    // A variable not yet filled in makes the comparison false, even on an object whose type is the
    // 7 substituted below.
    EXPECT_FALSE(predicate.evaluateWithObject(Value::dictionary({{"type", 7}})));
    auto filled = predicate.predicateWithSubstitutionVariables(Dictionary{{"TYPE", Value(7)}});
    EXPECT_TRUE(filled.evaluateWithObject(Value::dictionary({{"type", 7}})));
    EXPECT_EQ(filled.predicateFormat(), "type == 7");
    // The text written back is not the text given: the argument takes the place of %@, in quotes,
    // and the operator comes out in capitals.
    EXPECT_EQ(NSPredicate::predicateWithFormat("SELF contains[cd] %@", {"sql"}).predicateFormat(), "SELF CONTAINS[cd] \"sql\"");
}

TEST(PredicateTest, FormatsOutsideTheGrammarRaise) {
    // In order: an empty format, a key with no comparison, an unsupported operator, a placeholder
    // with no argument, an unknown option, a compound condition and a string left open.
    for (const char* format : {"", "type", "type >= 3", "type == %@", "name contains[x] 'a'", "type == 3 AND name == 'a'",
                               "name == 'open"}) {
        EXPECT_THROW(NSPredicate::predicateWithFormat(format), NSException) << format;
    }
}

}  // namespace
