/*
 * Checks the way between dictionaries or JSON text and objects that declare their properties.
 * classFromDictionary writes values into an object key by key, dictionaryFromClass reads an
 * object's own properties back, and the JSON calls do the same with text at the outer end. Both
 * directions rest on the property tables of the classes, which the introspection tests at the end
 * ask directly. Texts meant for number properties are read in ICU's default locale, so the fixture
 * sets that before its tests.
 */
#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include "foundation/Bridge.h"
#include "foundation/JSONConverter.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/NSObject+Properties.h"
#include "foundation/NSString+PropertyStyle.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/Records.h"

namespace {

// Number texts are read in the current locale; these tests read them as in English unless
// they say otherwise.
class ObjectMapping : public testing::Test {
protected:
    void SetUp() override { setLocale("en_US"); }
    // The ICU default belongs to the whole process, so a test that switches it affects what runs
    // next; SetUp puts English back before each test of this fixture.
    static void setLocale(const char* locale) {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(locale, &status);
        // uloc_setDefault reports a failure only through status. Unchecked, a failed switch would
        // let a test go on in the wrong locale.
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

TEST_F(ObjectMapping, NumberPropertiesTakeNumbersAndNumericTexts) {
    struct Case {
        Value input;
        Value expected;
        Value::Type type;
    };
    // A text gives an integer or a double according to the number it holds, and nil when it is no
    // number. Null and an array are neither number nor text and give the integer 0, not nil. A
    // boolean stays a boolean.
    const Case cases[] = {
        {"1433", 1433, Value::Type::Integer},
        {"-7", -7, Value::Type::Integer},
        {"12.5", 12.5, Value::Type::Double},
        {"1,433", 1433, Value::Type::Integer},
        {"abc", Value(), Value::Type::Nil},
        {"12abc", Value(), Value::Type::Nil},  // the whole text must be the number
        {"", Value(), Value::Type::Nil},
        {8080, 8080, Value::Type::Integer},
        {2.5, 2.5, Value::Type::Double},
        {true, true, Value::Type::Bool},
        {Value::null(), 0, Value::Type::Integer},
        {Value::array({1}), 0, Value::Type::Integer},
    };
    for (const Case& c : cases) {
        Connection connection;
        // Starts at 1, a value no case expects, so that a nil or 0 afterwards shows that the
        // property was really written.
        connection.port = 1;
        classFromDictionary(Value::dictionary({{"port", c.input}}), connection);
        EXPECT_EQ(connection.port, c.expected) << c.input.description();
        // The type is checked apart from the value because a number property keeps integers,
        // doubles and booleans distinct.
        EXPECT_EQ(connection.port.type(), c.type) << c.input.description();
    }
}

// A number typed past 64 bits reaches a stored record as its nearest double: the record
// takes no number then, as for text that is none, and its own checks refuse the save.
TEST_F(ObjectMapping, AStoredRecordTakesNoNumberItsAttributeCannotKeep) {
    struct Case {
        Value input;
        std::optional<std::int64_t> expected;
    };
    // The attribute holds a signed 64-bit integer, at most 9223372036854775807. 1 << 63 is one
    // more than that and gives no value, while the double 9.2e18 is whole and below the limit, so
    // it is taken exactly.
    const Case cases[] = {
        {1e20, std::nullopt},
        {-1e20, std::nullopt},
        {"100000000000000000000", std::nullopt},
        {Value(std::uint64_t(1) << 63), std::nullopt},
        {9.2e18, 9200000000000000000},
        {Value(std::int64_t(INT64_MAX)), INT64_MAX},
        {30, 30},
    };
    for (const Case& c : cases) {
        Bridge bridge;
        // Set beforehand, so that a refused number is seen to clear the attribute rather than
        // leave 15 in it.
        bridge.setTimeout(15);
        // A number that does not fit must not raise: the mapping goes through, and the empty
        // attribute is the only sign.
        ASSERT_NO_THROW(classFromDictionary(Value::dictionary({{"timeout", c.input}}), Bridge::classProperties(), bridge))
            << c.input.description();
        EXPECT_EQ(bridge.timeout(), c.expected) << c.input.description();
    }
}

TEST_F(ObjectMapping, NumericTextsAreReadInTheCurrentLocale) {
    setLocale("de_DE");
    EXPECT_EQ(numberFromDecimalText("12,5"), Value(12.5));
    // The point groups digits in German, so this is 1433; read as English it would be a little
    // under one and a half.
    EXPECT_EQ(numberFromDecimalText("1.433"), Value(1433));
    setLocale("en_US");
    EXPECT_EQ(numberFromDecimalText("1e3"), Value(1000));
    // A lone 0xFF byte is not valid UTF-8. Such text is no number and gives nil.
    EXPECT_EQ(numberFromDecimalText("\xFF"), Value());
}

TEST_F(ObjectMapping, OtherKeysAreSetByKeyValueCodingAsTheyAre) {
    Connection connection;
    // Needs a value beforehand, or the null in the reply would have nothing to clear.
    connection.server = "old";
    // The key that raises stands last, so the checks below can show that values set before the
    // failure stay in the object.
    const Value reply = Value::dictionary({
        {"name", "db1"},
        {"server", Value::null()},  // null clears a text
        {"ssl", true},
        {"timeout", "30"},          // a scalar takes the platform's coercion
        {"secure", 1},              // its getter is isSecure: no getter named secure
        {"options", Value::dictionary({{"a", 1}})},
        {"Port", "99"},             // keys are case-sensitive: no getter Port
        {"unknown", 5},             // no getter at all
        {"label", "x"},             // a getter but no setter: the key-value failure
    });
    // The lambda hands the exception out of the handler so that it can be checked together with
    // the object. If nothing is raised the empty one is returned, and the check of the name fails.
    const NSException e = [&] {
        try {
            classFromDictionary(reply, connection);
        } catch (const NSException& e) {
            return e;
        }
        return NSException("", "");
    }();
    EXPECT_EQ(e.name(), NSUndefinedKeyException);
    EXPECT_EQ(connection.name, "db1");
    EXPECT_FALSE(connection.server);
    EXPECT_TRUE(connection.ssl);
    EXPECT_EQ(connection.timeout, 30);
    // Keys without a getter of exactly that name are skipped in silence: secure stays false and
    // port stays nil. Only label, which passes the getter test and then has no setter, raises.
    EXPECT_FALSE(connection.isSecure());
    EXPECT_EQ(connection.options, Value::dictionary({{"a", 1}}));
    EXPECT_TRUE(connection.port.isNil());
}

// A text property can be cleared by null, as server is above, but a boolean has no empty state to
// take.
TEST_F(ObjectMapping, NullIntoABooleanFailsAndNamesTheKey) {
    Connection connection;
    try {
        classFromDictionary(Value::dictionary({{"ssl", Value::null()}}), connection);
        FAIL() << "nothing was raised";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        // Only the part that names the key is looked for, so the rest of the reason may be worded
        // freely.
        EXPECT_NE(e.reason().find("for the key ssl"), std::string::npos) << e.reason();
    }
}

TEST_F(ObjectMapping, NothingToMapLeavesTheObjectAsItWas) {
    Connection connection;
    connection.name = "keep";
    // Only a dictionary is mapped. The array is refused as a whole, although the dictionary inside
    // it has a key that would fit.
    for (const Value& input : {Value(), Value::null(), Value("text"), Value::array({Value::dictionary({{"name", "x"}})})}) {
        classFromDictionary(input, connection);
        EXPECT_EQ(connection.name, "keep") << input.description();
    }
}

TEST_F(ObjectMapping, AClassAndADictionaryMakeANewFilledInstance) {
    // Without an object to fill, the class handle says what to make. The text "5432" still becomes
    // a number, as it does when an existing object is filled.
    const auto made = classFromDictionary(Value::dictionary({{"name", "db"}, {"port", "5432"}}),
                                          Class<Connection>::of<Connection>());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "db");
    EXPECT_EQ(made->port, Value(5432));
    // An empty class handle names nothing to make, so the answer is empty even though the
    // dictionary is valid.
    EXPECT_FALSE(classFromDictionary(Value::dictionary({}), Class<Connection>()));
}

TEST_F(ObjectMapping, ObjectToDictionaryTakesOwnPropertiesThatHaveAValue) {
    LegacyConnection legacy;
    legacy.legacy = "old";
    legacy.name = "inherited";
    EXPECT_EQ(dictionaryFromClass(legacy), (Dictionary{{"legacy", "old"}})) << "superclass properties are not included";

    Connection connection;
    connection.id = 3;
    connection.name = "db";
    connection.options = Value::null();
    // note is declared by Record, above Connection, so it is missing from the keys below although
    // it has a value.
    connection.note = "from the superclass";
    const auto child = std::make_shared<Connection>();
    connection.options = Value(child);
    const Dictionary d = dictionaryFromClass(connection);
    // Keys come in the order of declaration. ssl, timeout and secure were never set here but are
    // scalars, which always have a value, so they are included.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"id", "name", "ssl", "timeout", "secure", "options", "label"}))
        << "password, server, uid and port are nil; done is a block";
    // The very same object comes back, neither copied nor turned into a dictionary; nesting is
    // left to the JSON step.
    EXPECT_EQ(d.get("options").asObject(), child) << "a nested record stays an object";
    EXPECT_EQ(d.get("ssl"), Value(false));
}

TEST_F(ObjectMapping, FromDictionaryOnAnObjectMakesANewOne) {
    // The receiver only tells which class to make. Its own values are neither copied into the new
    // object nor changed.
    Connection receiver;
    receiver.name = "receiver";
    const auto made = FromDictionary(receiver, Value::dictionary({{"name", "new"}, {"port", "1"}}));
    ASSERT_TRUE(made);
    EXPECT_NE(made.get(), &receiver);
    EXPECT_EQ(made->name, "new");
    EXPECT_EQ(made->port, Value(1));
    EXPECT_EQ(receiver.name, "receiver");
    EXPECT_TRUE(receiver.port.isNil());

    const auto fromJSON = FromJSON(receiver, R"({"server":"host"})");
    ASSERT_TRUE(fromJSON);
    EXPECT_EQ(fromJSON->server, "host");
}

TEST_F(ObjectMapping, ToJSONWritesDictionariesAndRecordsIndented) {
    // Two blanks per level, keys in the order given and each array element on its own line.
    EXPECT_EQ(JSONConverter::ToJSON(Value::dictionary({{"Type", "T"}, {"Parameters", Value::array({1})}})),
              std::optional<std::string>("{\n  \"Type\": \"T\",\n  \"Parameters\": [\n    1\n  ]\n}"));

    Connection connection;
    connection.name = "db";
    connection.port = 1433;
    // Properties without a value are left out rather than written as null, while false is a value
    // and is written. label has no setter but is included, since writing needs only the getter.
    EXPECT_EQ(ToJSON(connection), std::optional<std::string>("{\n  \"name\": \"db\",\n  \"port\": 1433,\n  \"ssl\": false,\n"
                                                            "  \"timeout\": 15,\n  \"secure\": false,\n  \"label\": \"#db\"\n}"));
}

TEST_F(ObjectMapping, ToJSONFailsClearlyForWhatJSONCannotHold) {
    Connection connection;
    // Plain declares no properties, so there is nothing to write for it.
    connection.options = Value(std::make_shared<Plain>());
    std::string error;
    // The bad value sits inside a record, yet the whole conversion fails: no partial text is
    // given, and the error names the class that could not be written.
    EXPECT_FALSE(JSONConverter::ToJSON(Value(std::make_shared<Connection>(connection)), &error));
    EXPECT_NE(error.find("Plain"), std::string::npos) << error;

    error.clear();
    // An array is accepted inside a dictionary, as shown above, but not as the outermost value.
    EXPECT_FALSE(JSONConverter::ToJSON(Value::array({1}), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ObjectMapping, FromJSONFillsANewInstanceOrAnswersAnEmptyOne) {
    const auto cls = Class<Connection>::of<Connection>();
    const auto made = JSONConverter::FromJSON(R"({"name":"db","port":"3306","ssl":true})", cls);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "db");
    EXPECT_EQ(made->port, Value(3306));
    EXPECT_TRUE(made->ssl);

    // "[1,2]" is valid JSON but no dictionary, and counts as a failure like the broken texts. With
    // a class the answer is then an instance with nothing filled in, without one it is nil; so
    // getting an instance does not prove that the text was read.
    for (const char* bad : {"", "not json", "[1,2]", "{\"name\":"}) {
        const auto empty = JSONConverter::FromJSON(bad, cls);
        ASSERT_TRUE(empty) << bad;
        EXPECT_FALSE(empty->name) << bad;
        EXPECT_TRUE(JSONConverter::FromJSON(bad).isNil()) << bad;
    }
    EXPECT_EQ(JSONConverter::FromJSON(R"({"a":1})"), Value::dictionary({{"a", 1}}));
}

TEST(PropertyTypeName, DerivesFromTheTypeText) {
    struct Case {
        const char* typeText;
        const char* name;
    };
    // The leading "T" is dropped. A bare "@" is then an object of no stated class, "id", and a
    // quoted name after "@" is given without its quotes: T@"NSString" becomes NSString. Other
    // codes stay as they are, so Tq gives q and the block code @? is kept.
    const Case cases[] = {
        {"T@", "id"},
        {"T@\"NSString\"", "NSString"},
        {"T@\"UIView<Delegate>\"", "UIView<Delegate>"},
        {"Tq", "q"},
        {"TQ", "Q"},
        {"TB", "B"},
        {"T@?", "@?"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(propertyTypeName(c.typeText), c.name) << c.typeText;

    EXPECT_EQ(propertiesOfClass(&Record::classProperties()), (Dictionary{{"note", "NSString"}}));
    const auto connection = propertiesOfClass(&Connection::classProperties());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->get("id"), Value("NSNumber"));
    EXPECT_EQ(connection->get("ssl"), Value("B"));
    EXPECT_EQ(connection->get("timeout"), Value("q"));
    EXPECT_EQ(connection->get("options"), Value("id"));
    EXPECT_EQ(connection->get("done"), Value("@?"));
    // Only properties the class declares itself are listed; note belongs to Record.
    EXPECT_FALSE(connection->contains("note"));
    // No class gives no dictionary at all, which is different from an empty one.
    EXPECT_FALSE(propertiesOfClass(nullptr));
}

TEST(PropertyIntrospection, AnswersFromTheClassAndItsSuperclasses) {
    // LegacyConnection declares only legacy itself; the other properties asked about here are
    // found by going up through Connection to Record.
    const LegacyConnection legacy;
    EXPECT_TRUE(hasProperties(legacy));
    EXPECT_FALSE(hasProperties(Plain()));
    EXPECT_TRUE(hasPropertyNamed(legacy, "note")) << "declared two classes up";
    EXPECT_FALSE(hasPropertyNamed(legacy, "Note"));
    // With a type given, the whole type text must match as well as the name.
    EXPECT_TRUE(hasPropertyNamed(legacy, "port", "T@\"NSNumber\""));
    EXPECT_FALSE(hasPropertyNamed(legacy, "port", "Tq"));
    // A key may differ from the property in the case of its first letter only: "Name" finds name,
    // but "NAME" would become "nAME" and finds nothing.
    EXPECT_TRUE(hasPropertyForKVCKey(legacy, "Name"));
    EXPECT_TRUE(hasPropertyForKVCKey(legacy, "name"));
    EXPECT_FALSE(hasPropertyForKVCKey(legacy, "NAME"));
    EXPECT_FALSE(hasPropertyForKVCKey(legacy, ""));

    struct Case {
        const char* name;
        std::optional<std::string> type, getter, setter, retention;
    };
    // Scalars are assigned and the block is copied, while texts may be either retained or copied
    // as declared. secure has a getter of its own, yet its setter still follows from the
    // property's name. An undeclared name gives no value for each of the four questions.
    const Case cases[] = {
        {"name", "T@\"NSString\"", "name", "setName:", "retain"},
        {"password", "T@\"NSString\"", "password", "setPassword:", "copy"},
        {"timeout", "Tq", "timeout", "setTimeout:", "assign"},
        {"secure", "TB", "isSecure", "setSecure:", "assign"},
        {"done", "T@?", "done", "setDone:", "copy"},
        {"note", "T@\"NSString\"", "note", "setNote:", "retain"},
        {"missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeOfPropertyNamed(legacy, c.name), c.type) << c.name;
        EXPECT_EQ(getterForPropertyNamed(legacy, c.name), c.getter) << c.name;
        EXPECT_EQ(setterForPropertyNamed(legacy, c.name), c.setter) << c.name;
        EXPECT_EQ(retentionMethodOfPropertyNamed(legacy, c.name), c.retention) << c.name;
    }

    try {
        // An unknown property gives no value, but here the property exists and a setter cannot be
        // named, so the call raises.
        setterForPropertyNamed(Connection::classProperties(), "label");
        FAIL() << "a read-only property has no default setter";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        EXPECT_EQ(e.reason(), "Connection has property 'label' with no custom setter, but does not respond to the default setter");
    }

    // Own properties only, in contrast to hasPropertyNamed, which goes up through the
    // superclasses.
    EXPECT_EQ(propertyNames(legacy), std::optional<std::vector<std::string>>({"legacy"}));
    EXPECT_FALSE(propertyNames(Plain()));
}

TEST(PropertyStyleString, LowerCasesTheFirstCharacterOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The first character is changed, not the first byte: "Ö" takes two bytes in UTF-8 and becomes
    // "ö". An emoji has no lower case and stays, and the letter after it is not tried instead.
    // Abbreviations are no exception, so "URL" gives "uRL".
    const Case cases[] = {
        {"ServerName", "serverName"}, {"A", "a"},         {"name", "name"}, {"", ""},
        {"ÖlFass", "ölFass"},         {"😀X", "😀X"}, {"URL", "uRL"},
    };
    for (const Case& c : cases) EXPECT_EQ(propertyStyleString(c.text), c.expected) << c.text;
}

}  // namespace
