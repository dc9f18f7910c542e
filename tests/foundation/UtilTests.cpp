/*
 * Checks the helpers that prepare a record for a form, turn it into a dictionary and fill it from
 * one, all by going through its properties. What happens to a property depends on the value it
 * holds and on the class that declares it, so the tests first put the records into mixed states.
 * Filling skips properties that hold nothing, which is why a new record is given empty texts and
 * zeros first.
 */
#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include "foundation/Util.h"
#include "tests/foundation/Records.h"

namespace {

class UtilRecords : public testing::Test {
protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        // ICU's default locale is process-wide. It is set here because "2,000" reads as two
        // thousand only where the comma groups digits.
        uloc_setDefault("en_US", &status);
    }
};

TEST_F(UtilRecords, InitObjectWithEmptyStringPreparesANewRecordForItsForm) {
    Connection server;
    server.id = 3;
    server.name = "already set";
    server.note = std::nullopt;
    server.timeout = 99;
    Util::initObjectWithEmptyString(server);

    EXPECT_EQ(server.id, Value(3)) << "a number that has a value is kept";
    // name held "already set" and is emptied all the same: texts are overwritten, while a number
    // that has a value is kept.
    for (const auto* text : {&server.uid, &server.name, &server.server, &server.password}) EXPECT_EQ(*text, "");
    EXPECT_EQ(server.port, Value(0));
    EXPECT_TRUE(server.port.isInteger());
    EXPECT_EQ(server.timeout, 99) << "scalars are left alone";
    EXPECT_TRUE(server.options.isNil()) << "untyped objects are left alone";
    EXPECT_FALSE(server.note) << "the superclass's properties are left alone";
}

TEST_F(UtilRecords, ObjectToDictionaryTakesTheTextsOfTheClassAndItsDirectSuperclass) {
    LegacyConnection legacy;
    legacy.legacy = "L";
    legacy.uid = "never";
    legacy.name = "N";
    legacy.server = "";
    // What counts is the value held and not the property's type, so this text in a number property
    // is taken over. The empty server is a text as well and keeps its entry.
    legacy.port = Value("text in a number property");
    legacy.note = "two classes up";
    const Dictionary d = Util::ObjectToDictionary(legacy);
    EXPECT_EQ(d, (Dictionary{{"legacy", "L"}, {"name", "N"}, {"server", ""}, {"port", "text in a number property"},
                             {"label", "#N"}}));
    // The order is checked on its own, by the first key.
    EXPECT_EQ(d.keys().front(), "legacy") << "the class's own properties come first";
}

TEST_F(UtilRecords, DictionaryToObjectFollowsTheKindOfTheCurrentValue) {
    Connection connection;
    connection.name = "old";
    connection.port = 1;
    connection.id = 7;
    connection.options = Value::null();
    Util::DictionaryToObject(Value::dictionary({
                                 {"name", "new"},
                                 {"port", "1433"},
                                 {"id", "abc"},        // not a number: the property becomes nil
                                 {"timeout", "2,000"}, // a scalar reads as a number too
                                 {"server", "skipped"},  // no current value
                                 {"options", "skipped"}, // null is not a text or a number
                                 {"missing", "skipped"},
                             }),
                             connection);
    EXPECT_EQ(connection.name, "new");
    EXPECT_EQ(connection.port, Value(1433));
    // Text that is no number does not leave the old 7 in place; the old value is lost.
    EXPECT_TRUE(connection.id.isNil());
    EXPECT_EQ(connection.timeout, 2000);
    // server never had a value, so there is no kind to convert to and the entry is passed over.
    EXPECT_FALSE(connection.server);
    EXPECT_TRUE(connection.options.isNull());

    Util::DictionaryToObject(Value(), connection);  // nothing to map
    EXPECT_EQ(connection.name, "new");
}

TEST_F(UtilRecords, GetClassNameIsTheClassesName) {
    EXPECT_EQ(Util::GetClassName(LegacyConnection()), "LegacyConnection");
    EXPECT_EQ(Util::GetClassName(Plain()), "Plain");
}

}  // namespace
