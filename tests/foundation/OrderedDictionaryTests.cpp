/*
 * Checks a dictionary of string keys that remembers their order. Setting a value adds a new key at
 * the end or keeps the place of a known one, while inserting at an index can move a key. Lookup by
 * index, enumeration, description and JSON must all follow the same order. Positions out of range
 * raise NSRangeException and leave the contents as they were.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/OrderedDictionary.h"
#include "platform/foundation/NSException.h"

namespace {

using Keys = std::vector<std::string>;

// Each value is made from its key, so that after a move a test can tell whether a value still
// belongs to the right key.
OrderedDictionary withKeys(const Keys& keys) {
    OrderedDictionary dictionary;
    for (const std::string& key : keys) dictionary.setObject("value of " + key, key);
    return dictionary;
}

TEST(OrderedDictionary, KeysStayInOrderOfFirstInsertion) {
    OrderedDictionary parameters;
    parameters.setObject("b1", "b");
    parameters.setObject("a1", "a");
    parameters.setObject("c1", "c");
    // Setting "b" again replaces its value but not its place, so it stays ahead of "a" and the
    // count stays at three.
    parameters.setObject("b2", "b");
    EXPECT_EQ(parameters.keyEnumerator(), (Keys{"b", "a", "c"}));
    EXPECT_EQ(parameters.reverseKeyEnumerator(), (Keys{"c", "a", "b"}));
    EXPECT_EQ(parameters.objectForKey("b"), Value("b2"));
    EXPECT_EQ(parameters.count(), 3u);

    parameters.removeObjectForKey("a");
    // Removing a key that is not there does nothing and raises nothing.
    parameters.removeObjectForKey("missing");
    EXPECT_EQ(parameters.allKeys(), (Keys{"b", "c"}));
    EXPECT_TRUE(parameters.objectForKey("a").isNil());

    // "a" was removed above, so this adds a new key; those already there move one place back.
    parameters.insertObject("a2", "a", 0);
    EXPECT_EQ(parameters.allKeys(), (Keys{"a", "b", "c"}));
    EXPECT_EQ(parameters.keyAtIndex(0), "a");
    EXPECT_EQ(parameters.keyAtIndex(2), "c");

    // Building from pairs adds them in argument order; a repeated key keeps its first place.
    const OrderedDictionary built{{"datname", "SCREEN_DB"}, {"schema_name", "SCREEN_SCHEMA"}, {"datname", 2}};
    EXPECT_EQ(built.keyEnumerator(), (Keys{"datname", "schema_name"}));
    EXPECT_EQ(built.objectForKey("datname"), Value(2));
    Keys walked;
    for (const auto& [key, value] : built) walked.push_back(key);
    EXPECT_EQ(walked, (Keys{"datname", "schema_name"}));
    EXPECT_EQ(built.copy().keys(), (Keys{"datname", "schema_name"}));
}

TEST(OrderedDictionary, InsertAtIndexMovesOrAddsWithinBounds) {
    struct Case {
        Keys initial;
        std::string key;
        std::size_t index;
        // An empty list can stand for the exception because a successful insertion leaves at least
        // one key.
        Keys expected;  // empty: NSRangeException, dictionary unchanged
    };
    // An index equal to the count appends. For a key already present the count is taken without
    // it: with "a" out of a, b, c two keys remain, so 2 is the end and gives b, c, a, while 3 is
    // out of range. std::size_t(-1) is the largest index there is, and adding one to it before
    // comparing would wrap round to 0.
    const Case cases[] = {
        {{"a", "b", "c"}, "d", 3, {"a", "b", "c", "d"}},
        {{"a", "b", "c"}, "d", 1, {"a", "d", "b", "c"}},
        {{"a", "b", "c"}, "c", 0, {"c", "a", "b"}},
        {{"a", "b", "c"}, "a", 2, {"b", "c", "a"}},  // the last place once "a" is taken out
        {{}, "a", 0, {"a"}},
        {{"a", "b", "c"}, "d", 4, {}},
        {{"a", "b", "c"}, "a", 3, {}},  // beyond the count after taking "a" out
        {{}, "a", 1, {}},
        {{"a"}, "b", std::size_t(-1), {}},
    };
    for (const Case& c : cases) {
        OrderedDictionary dictionary = withKeys(c.initial);
        if (c.expected.empty()) {
            try {
                dictionary.insertObject("new", c.key, c.index);
                // ADD_FAILURE does not leave the test, so the contents are still compared and the
                // other cases still run.
                ADD_FAILURE() << "no exception inserting " << c.key << " at " << c.index;
            } catch (const NSException& e) {
                EXPECT_EQ(e.name(), NSRangeException);
            }
            // "a" at 3 is the telling case: the range has to be judged before the key is taken
            // out, or the failed move would lose it.
            EXPECT_EQ(dictionary.allKeys(), c.initial) << c.key << " at " << c.index;
            for (const std::string& key : c.initial) EXPECT_EQ(dictionary.objectForKey(key), Value("value of " + key));
        } else {
            dictionary.insertObject("new", c.key, c.index);
            EXPECT_EQ(dictionary.allKeys(), c.expected) << c.key << " at " << c.index;
            EXPECT_EQ(dictionary.objectForKey(c.key), Value("new"));
            // Moving a known key must not count it twice.
            EXPECT_EQ(dictionary.count(), c.expected.size());
        }
    }
}

TEST(OrderedDictionary, KeyAtIndexBeyondTheCountRaisesRangeException) {
    const OrderedDictionary dictionary = withKeys({"a", "b"});
    // An index equal to the count is refused here although insertObject accepts it, since there is
    // no key at that place yet.
    for (std::size_t index : {std::size_t(2), std::size_t(3), std::size_t(-1)}) {
        try {
            (void)dictionary.keyAtIndex(index);
            ADD_FAILURE() << "no exception at " << index;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSRangeException);
        }
    }
    // Without keys, even 0 is out of range.
    EXPECT_THROW((void)OrderedDictionary().keyAtIndex(0), NSException);
}

TEST(OrderedDictionary, DescriptionIndentsByLevelAndKeepsOrder) {
    auto nested = std::make_shared<OrderedDictionary>();
    nested->setObject("x", "inner");
    OrderedDictionary dictionary;
    dictionary.setObject("two words", "name");
    dictionary.setObject(42, "count");
    dictionary.setObject(nested, "child");

    // An entry is indented by four blanks more than its braces. The nested dictionary is written
    // as if at level 0, so its entry has four blanks and its closing brace none; its text ends
    // with a line break, which puts the ";" on a line of its own.
    EXPECT_EQ(dictionary.descriptionWithLocale(Value(), 0),
              "{\n"
              "    name = two words;\n"
              "    count = 42;\n"
              "    child = {\n"
              "    inner = x;\n"
              "}\n"
              ";\n"
              "}\n");
    // description() is the form without a locale at level 0.
    EXPECT_EQ(dictionary.description(), dictionary.descriptionWithLocale(Value(), 0));
    // One level moves the braces by four blanks and the entries to eight. At level 2 an empty
    // dictionary still writes both braces, on separate lines.
    EXPECT_EQ(nested->descriptionWithLocale(Value(), 1),
              "    {\n"
              "        inner = x;\n"
              "    }\n");
    EXPECT_EQ(OrderedDictionary().descriptionWithLocale(Value(), 2), "        {\n        }\n");
}

TEST(OrderedDictionary, JsonOfAnOrderedDictionaryValueKeepsKeyOrder) {
    // The list type is spelled out because make_shared cannot deduce a type from bare braces. The
    // keys are in neither rising nor falling order, so a sorted output would be noticed.
    auto dictionary = std::make_shared<OrderedDictionary>(
        std::initializer_list<std::pair<std::string, Value>>{{"z", 1}, {"a", "text"}, {"m", true}});
    EXPECT_EQ(Value(dictionary).toJSON(), std::optional<std::string>(R"({"z":1,"a":"text","m":true})"));
}

}  // namespace
