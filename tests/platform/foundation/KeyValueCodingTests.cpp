/*
 * Reads and writes the properties of objects by name. Each class here builds one PropertyTable
 * linked to its superclass's table; a key is looked up from the object's actual class upwards, and
 * its value is boxed on reading or converted on writing. What cannot be done raises an NSException
 * or goes to a hook that a class may override. Most tests run a table of cases against
 * samplePerson(), whose values the expectations repeat, so a change to Person or to the sample has
 * to be carried through to those tables.
 */
#include <cctype>
#include <climits>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

namespace {

class Address : public Object {
public:
    // Built on the first call. Declaring it asks the superclass for its table first, so the parent
    // is ready whatever order static objects start up in.
    static const PropertyTable& classProperties() {
        static const PropertyTable table = PropertyTable::declare<Address>(Object::classProperties())
                                               .property("city", &Address::city)
                                               .property("zip", &Address::zip);
        return table;
    }
    // Virtual, so that a lookup made through a base reference starts at the table of the actual
    // class.
    const PropertyTable& properties() const override { return classProperties(); }

    std::string city;
    // Empty until a test sets it, and then reads as nil: "address.zip" answers nil and the JSON
    // leaves the key out.
    std::optional<std::int64_t> zip;
};

// Carries properties of many storage kinds: plain members, getter and setter methods, lambdas, and
// weak and shared objects. The members are public so that tests can look at the storage without
// going through a key.
class Person : public Object {
public:
    static const PropertyTable& classProperties() {
        // The order of these declarations is tested: the attributes test compares them index by
        // index and the JSON test expects its keys in the same order. A null setter makes a
        // property read-only, as for "score" and "visits". The setter of "title" adds "!", which
        // shows that the callable ran and was not bypassed.
        static const PropertyTable table =
            PropertyTable::declare<Person>(Object::classProperties())
                .property("name", &Person::name_)
                .property("age", &Person::age, &Person::setAge)
                .property("count", &Person::count_)
                .property("ratio", &Person::ratio_)
                .property("enabled", &Person::isEnabled, &Person::setEnabled, {.getter = "isEnabled"})
                .property("flags", &Person::flags_)
                .property("initial", &Person::initial_)
                .property("address", &Person::address_)
                .property("manager", &Person::manager_)
                .property("extra", &Person::extra_, {.type = "T@\"NSDictionary\""})
                .property("tags", &Person::tags_, {.retention = PropertyRetention::Copy})
                .property("score", [](const Person& p) { return p.age_ * 2; }, nullptr)
                .property("callback", &Person::callback_)
                .property("title", [](const Person& p) { return p.title_; },
                          [](Person& p, const std::string& v) { p.title_ = v + "!"; })
                .property("visits", &Person::visit, nullptr);  // a getter that is not const
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    std::int64_t age() const { return age_; }
    void setAge(std::int64_t age) { age_ = age; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Optional, so that nil and an empty string stay apart; storing nil empties it.
    std::optional<std::string> name_;
    std::int64_t age_ = 0;
    int count_ = 0;
    double ratio_ = 0;
    bool enabled_ = false;
    std::uint64_t flags_ = 0;
    char initial_ = 0;
    std::shared_ptr<Address> address_;
    // samplePerson() leaves it empty, so it serves as the nil step in key paths.
    std::weak_ptr<Person> manager_;
    // A Value says nothing of the class it holds, so the declaration has to supply the type text
    // itself.
    Value extra_;
    Array tags_;
    std::function<void()> callback_;
    std::string title_;
    int visits_ = 0;
    // Counts its own calls, so a read that ran the getter twice would show as 2.
    int visit() { return ++visits_; }
};

class Employee : public Person {
public:
    static const PropertyTable& classProperties() {
        // Links to Person's table rather than Object's; only "employer" is Employee's own, the
        // rest is found through the link.
        static const PropertyTable table =
            PropertyTable::declare<Employee>(Person::classProperties()).property("employer", &Employee::employer);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }

    std::string employer;
};

// Answers unknown keys and nil scalars itself, as a class may.
class Lenient : public Person {
public:
    Value valueForUndefinedKey(const std::string& key) const override { return Value("no " + key); }
    // Drops the value and keeps only the key, which is enough to show that the hook was reached.
    void setValueForUndefinedKey(const std::string& key, const Value&) override { ignored.push_back(key); }
    // Zero is not nil, so this second call stores it and does not come back here.
    void setNilValueForKey(const std::string& key) override { setValueForKey(key, Value(0)); }
    std::vector<std::string> ignored;
};

// Leaves manager_, callback_ and title_ empty and visits_ at 0; the read cases expect nil, nil, ""
// and 1 for them.
std::shared_ptr<Person> samplePerson() {
    auto person = std::make_shared<Person>();
    person->name_ = "Ada";
    person->age_ = 36;
    person->count_ = 3;
    person->ratio_ = 0.5;
    person->enabled_ = true;
    person->flags_ = 7;
    person->initial_ = 'A';
    person->address_ = std::make_shared<Address>();
    person->address_->city = "Bern";
    person->extra_ = Value::dictionary({{"server", Value::dictionary({{"port", 1433}})}});
    person->tags_ = {Value("x"), Value("y")};
    return person;
}

// "[<Person 0x1f2e3d> rest": the platform's way of printing an object, then the rest.
bool printsObject(const std::string& text, const std::string& className, const std::string& rest) {
    // The address differs from run to run, so the text is matched in three parts: this fixed head,
    // some hex digits, then the exact rest.
    const std::string head = "[<" + className + " 0x";
    if (text.compare(0, head.size(), head) != 0) return false;
    std::size_t i = head.size();
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    // At least one digit must follow "0x", and nothing may come after the rest.
    return i > head.size() && text.compare(i, std::string::npos, "> " + rest) == 0;
}

template <class F>
NSException raised(F&& f) {
    // Only NSException is caught; another exception type passes through and fails the test by
    // itself.
    try {
        f();
    } catch (const NSException& e) {
        return e;
    }
    // Marks the test as failed but lets it go on, so the caller still needs something to compare:
    // an exception with an empty name and reason.
    ADD_FAILURE() << "nothing was raised";
    return NSException("", "");
}

TEST(KeyValueCoding, ReadsEveryKindOfPropertyBoxed) {
    const auto person = samplePerson();
    struct Case {
        const char* key;
        Value expected;
        // Checked apart from the value, so that a box of the wrong kind fails even where the two
        // values compare equal.
        Value::Type type;
    };
    const Case cases[] = {
        {"name", "Ada", Value::Type::String},
        {"age", 36, Value::Type::Integer},
        {"count", 3, Value::Type::Integer},
        {"ratio", 0.5, Value::Type::Double},
        {"enabled", true, Value::Type::Bool},
        {"isEnabled", true, Value::Type::Bool},  // the custom getter's name answers too
        {"flags", 7u, Value::Type::Unsigned},
        {"initial", int('A'), Value::Type::Integer},
        {"tags", Value::array({"x", "y"}), Value::Type::Array},
        {"score", 72, Value::Type::Integer},
        {"manager", Value(), Value::Type::Nil},
        {"callback", Value(), Value::Type::Nil},
        {"title", "", Value::Type::String},
        {"visits", 1, Value::Type::Integer},
    };
    for (const Case& c : cases) {
        // Read once and kept: a second read of "visits" would answer 2 instead of 1.
        const Value v = person->valueForKey(c.key);
        EXPECT_EQ(v, c.expected) << c.key;
        EXPECT_EQ(v.type(), c.type) << c.key;
    }
    // Compares pointers: the key hands out the very object, not a copy of it.
    EXPECT_EQ(person->valueForKey("address").asObject(), person->address_);
}

TEST(KeyValueCoding, ScalarsTakeThePlatformsCoercions) {
    struct Case {
        const char* key;
        Value input;
        Value expected;
    };
    // Text is read up to the first character that does not fit, after leading spaces: " -12abc"
    // gives -12. Doubles lose their fraction, so 3.9 gives 3. An int holds at most 2147483647,
    // where "99999999999" stops, while -1 stored unsigned wraps round to 18446744073709551615.
    const Case cases[] = {
        {"age", "12", 12},
        {"age", " -12abc", -12},
        {"age", 3.9, 3},
        {"age", true, 1},
        {"age", std::uint64_t(5), 5},
        {"count", "99999999999", INT_MAX},  // a string's intValue saturates
        {"count", "-99999999999", INT_MIN},
        {"ratio", "2.5", 2.5},
        {"ratio", 7, 7.0},
        {"enabled", "YES", true},
        {"enabled", "0", false},
        {"enabled", 2, true},
        {"flags", -1, std::uint64_t(18446744073709551615ull)},
        {"flags", 4.0, 4u},
        {"initial", 66, int('B')},
        {"name", 12, "12"},  // a number stored in a string property keeps its text
        {"title", 5, "5!"},  // a setter given as a callable gets the converted value
    };
    for (const Case& c : cases) {
        // A new person for each case, so that no write shows through in the next one.
        auto person = samplePerson();
        person->setValueForKey(c.key, c.input);
        // Reads back through the same key, so 66 stored in the char comes out as the integer 66,
        // and "title" shows the "!" its setter added.
        EXPECT_EQ(person->valueForKey(c.key), c.expected) << c.key << " <- " << c.input.description();
    }
}

TEST(KeyValueCoding, ValuesAPropertyCannotTakeRaiseInvalidArgument) {
    struct Case {
        const char* key;
        Value input;
    };
    // Null is a value of its own and is refused here, while nil takes another way, through
    // setNilValueForKey. The type of the property decides: "12" is fine for "age" but not for
    // "flags", and an object of the wrong class is refused for "address".
    const Case cases[] = {
        {"age", Value::null()},
        {"age", Value::array({1})},
        {"enabled", Value::null()},
        {"flags", "12"},    // a string has no unsigned accessor
        {"initial", "a"},   // nor a char one
        {"ratio", Date{1}},
        {"name", Value::dictionary({{"a", 1}})},
        {"address", "Bern"},
        {"address", Value(std::make_shared<Person>())},
        {"tags", "x"},
        {"callback", 1},
    };
    for (const Case& c : cases) {
        auto person = samplePerson();
        const NSException e = raised([&] { person->setValueForKey(c.key, c.input); });
        EXPECT_EQ(e.name(), NSInvalidArgumentException) << c.key;
        // The reason has to name the key, so that a failed write can be traced to its property.
        EXPECT_NE(e.reason().find(std::string("for the key ") + c.key), std::string::npos) << e.reason();
    }
}

TEST(KeyValueCoding, NilIntoAScalarGoesToSetNilValueForKey) {
    auto person = samplePerson();
    const NSException e = raised([&] { person->setValueForKey("age", Value()); });
    EXPECT_EQ(e.name(), NSInvalidArgumentException);
    EXPECT_TRUE(printsObject(e.reason(), "Person", "setNilValueForKey]: could not set nil as the value for the key age."))
        << e.reason();
    // The refused write must leave the old value in place.
    EXPECT_EQ(person->age_, 36);

    // Nil into object properties clears them.
    person->setValueForKey("name", Value());
    person->setValueForKey("address", Value());
    EXPECT_FALSE(person->name_);
    EXPECT_FALSE(person->address_);

    auto lenient = std::make_shared<Lenient>();
    // Starts at 5, so that the 0 below can only come from the hook and not from the default.
    lenient->age_ = 5;
    lenient->setValueForKey("age", Value());
    EXPECT_EQ(lenient->age_, 0);
}

TEST(KeyValueCoding, UnknownKeysRaiseTheUnknownKeyException) {
    auto person = samplePerson();
    const NSException read = raised([&] { person->valueForKey("nope"); });
    // Spelled out here, while the checks below use NSUndefinedKeyException; together they pin the
    // text behind that constant.
    EXPECT_EQ(read.name(), "NSUnknownKeyException");
    EXPECT_TRUE(printsObject(read.reason(), "Person",
                             "valueForUndefinedKey:]: this class is not key value coding-compliant for the key nope."))
        << read.reason();
    EXPECT_EQ(read.userInfo().get("NSUnknownUserInfoKey"), Value("nope"));
    // The user info carries the object itself, compared by pointer, next to the key that failed.
    EXPECT_EQ(read.userInfo().get("NSTargetObjectUserInfoKey").asObject(), person);

    const NSException write = raised([&] { person->setValueForKey("nope", 1); });
    EXPECT_EQ(write.name(), NSUndefinedKeyException);
    EXPECT_NE(write.reason().find("setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key nope."),
              std::string::npos);

    // A read-only property cannot be written by key, and keys are case-sensitive.
    EXPECT_EQ(raised([&] { person->setValueForKey("score", 1); }).name(), NSUndefinedKeyException);
    EXPECT_EQ(raised([&] { person->valueForKey("Name"); }).name(), NSUndefinedKeyException);

    auto lenient = std::make_shared<Lenient>();
    // The overridden hook's answer is returned as the value, and nothing is raised.
    EXPECT_EQ(lenient->valueForKey("nope"), Value("no nope"));
    lenient->setValueForKey("nope", 1);
    EXPECT_EQ(lenient->ignored, std::vector<std::string>{"nope"});
}

TEST(KeyValueCoding, SubclassesInheritTheirSuperclassesProperties) {
    // Lives on the stack: reading and writing known keys needs no shared owner.
    Employee employee;
    employee.setValueForKey("name", "Grace");
    employee.setValueForKey("employer", "Navy");
    employee.setValueForKey("enabled", true);
    EXPECT_EQ(employee.valueForKey("name"), Value("Grace"));
    EXPECT_EQ(employee.valueForKey("employer"), Value("Navy"));
    EXPECT_TRUE(employee.isEnabled());

    const PropertyTable& table = employee.properties();
    EXPECT_EQ(table.className(), "Employee");
    // Compared by address, which works because each class has a single static table.
    EXPECT_EQ(table.superclass(), &Person::classProperties());
    // findOwn stops at the class's own declarations, while find goes on to the superclass.
    EXPECT_EQ(table.findOwn("name"), nullptr);
    EXPECT_NE(table.find("name"), nullptr);
    // An assertion, since the next line reads the first entry.
    ASSERT_EQ(table.ownProperties().size(), 1u);
    EXPECT_EQ(table.ownProperties()[0].name, "employer");
}

TEST(KeyValueCoding, PropertiesDescribeThemselvesAsThePlatformDoes) {
    struct Case {
        const char* name;
        const char* typeText;
        PropertyRetention retention;
        const char* getter;
        const char* setter;
        const char* attributes;
    };
    // The attributes start with the type, then R if read-only or a letter for the retention (&
    // strong, C copy, W weak, none for assign), then N, then G with the getter if it has a name of
    // its own. So "enabled" gives "TB,N,GisEnabled" and "score" gives "Tq,R,N". The setter's name
    // is formed even for read-only properties.
    const Case cases[] = {
        {"name", "T@\"NSString\"", PropertyRetention::Strong, "name", "setName:", "T@\"NSString\",&,N"},
        {"age", "Tq", PropertyRetention::Assign, "age", "setAge:", "Tq,N"},
        {"count", "Ti", PropertyRetention::Assign, "count", "setCount:", "Ti,N"},
        {"ratio", "Td", PropertyRetention::Assign, "ratio", "setRatio:", "Td,N"},
        {"enabled", "TB", PropertyRetention::Assign, "isEnabled", "setEnabled:", "TB,N,GisEnabled"},
        {"flags", "TQ", PropertyRetention::Assign, "flags", "setFlags:", "TQ,N"},
        {"initial", "Tc", PropertyRetention::Assign, "initial", "setInitial:", "Tc,N"},
        {"address", "T@\"Address\"", PropertyRetention::Strong, "address", "setAddress:", "T@\"Address\",&,N"},
        {"manager", "T@\"Person\"", PropertyRetention::Weak, "manager", "setManager:", "T@\"Person\",W,N"},
        {"extra", "T@\"NSDictionary\"", PropertyRetention::Strong, "extra", "setExtra:", "T@\"NSDictionary\",&,N"},
        {"tags", "T@\"NSArray\"", PropertyRetention::Copy, "tags", "setTags:", "T@\"NSArray\",C,N"},
        {"score", "Tq", PropertyRetention::Assign, "score", "setScore:", "Tq,R,N"},
        {"callback", "T@?", PropertyRetention::Copy, "callback", "setCallback:", "T@?,C,N"},
        {"title", "T@\"NSString\"", PropertyRetention::Strong, "title", "setTitle:", "T@\"NSString\",&,N"},
        {"visits", "Ti", PropertyRetention::Assign, "visits", "setVisits:", "Ti,R,N"},
    };
    const PropertyTable& table = Person::classProperties();
    // Stops here if the counts differ, as the loop uses one index for both lists. A property added
    // to Person needs a case above, at the same place.
    ASSERT_EQ(table.ownProperties().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Property& p = table.ownProperties()[i];  // declaration order is kept
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.typeText, c.typeText) << c.name;
        EXPECT_EQ(p.retention, c.retention) << c.name;
        EXPECT_EQ(p.getterName(), c.getter) << c.name;
        EXPECT_EQ(p.setterName(), c.setter) << c.name;
        EXPECT_EQ(p.attributes(), c.attributes) << c.name;
    }
    EXPECT_EQ(table.findByGetter("isEnabled")->name, "enabled");
    // Setters are looked up by their full name, colon included.
    EXPECT_EQ(table.findBySetter("setAge:")->name, "age");
}

TEST(KeyValueCoding, KeyPathsReachThroughObjectsDictionariesAndArrays) {
    const auto person = samplePerson();
    struct Case {
        const char* path;
        Value expected;
    };
    // Each step is asked of the previous step's answer: "extra.server.port" goes from the person
    // to a dictionary, to the one inside it, and to 1433. A dictionary without the entry answers
    // nil, which ends the path quietly instead of raising.
    const Case cases[] = {
        {"address.city", "Bern"},
        {"address.zip", Value()},
        {"extra.server.port", 1433},
        {"extra.missing.port", Value()},
        {"manager.name", Value()},  // nil on the way answers nil
        {"extra.server", Value::dictionary({{"port", 1433}})},
    };
    for (const Case& c : cases) EXPECT_EQ(person->valueForKeyPath(c.path), c.expected) << c.path;

    // An array answers with each element's value, null where an element has none.
    const Value list = Value::array({Value::dictionary({{"city", "Zug"}}), Value(person->address_), Value::dictionary({})});
    // One answer for each element, in the same order: the dictionary gives "Zug", the object
    // "Bern", and the empty dictionary a null that holds its place.
    EXPECT_EQ(valueForKeyPath(list, "city"), Value::array({"Zug", "Bern", Value::null()}));
}

TEST(KeyValueCoding, KeyPathFailuresNameTheObjectThatLacksTheKey) {
    const auto person = samplePerson();
    // The first step succeeds, so the error must name the Address, where the lookup failed, and
    // not the person it began with.
    const NSException e = raised([&] { person->valueForKeyPath("address.street"); });
    EXPECT_EQ(e.name(), NSUndefinedKeyException);
    EXPECT_NE(e.reason().find("<Address 0x"), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("for the key street."), std::string::npos);

    // Scalars and null answer no keys.
    EXPECT_EQ(raised([&] { person->valueForKeyPath("name.length"); }).name(), NSUndefinedKeyException);
    // The entry is there and holds null, which raises; a missing entry would have answered nil.
    EXPECT_EQ(raised([&] { valueForKeyPath(Value::dictionary({{"a", Value::null()}}), "a.b"); }).name(),
              NSUndefinedKeyException);
}

TEST(KeyValueCoding, SettingAKeyPathKeepsTheChangeInNestedDictionaries) {
    auto person = samplePerson();
    // Holds the dictionaries as they are now, so a write that changed them in place would show
    // here.
    const Value before = person->extra_;
    // Dictionaries are values, so the new port has to be stored back into "server" and that into
    // the person's extra_, or the change would be lost.
    person->setValueForKeyPath("extra.server.port", 1521);
    // An object on the way is shared, so it is changed directly and nothing has to be stored back.
    person->setValueForKeyPath("address.city", "Genf");
    person->setValueForKeyPath("manager.name", "ignored");  // nil on the way: nothing happens
    EXPECT_EQ(person->valueForKeyPath("extra.server.port"), Value(1521));
    EXPECT_EQ(person->address_->city, "Genf");
    EXPECT_EQ(before["server"]["port"], Value(1433)) << "a copy taken before is not changed";

    Value tree = Value::dictionary({{"a", Value::dictionary({{"b", 1}})}});
    // Works on the tree it is given: b goes from 1 to 2, c is added beside it, then b is removed,
    // which leaves only c.
    setValueForKeyPath(tree, "a.b", 2);
    setValueForKeyPath(tree, "a.c", "new");
    setValueForKeyPath(tree, "a.b", Value());  // nil removes the entry
    EXPECT_EQ(tree, Value::dictionary({{"a", Value::dictionary({{"c", "new"}})}}));
}

TEST(KeyValueCoding, JSONOfAnObjectIsItsOwnNonNilProperties) {
    auto employee = std::make_shared<Employee>();
    employee->employer = "Navy";
    // Set to show that it stays out: the name belongs to Person, and the JSON holds only what
    // Employee declares itself.
    employee->name_ = "Grace";
    EXPECT_EQ(Value(employee).toJSON(), std::optional<std::string>(R"({"employer":"Navy"})"));

    auto person = samplePerson();
    // Cleared so that its key drops out, as those of the empty manager_ and callback_ do.
    person->extra_ = Value();
    auto json = Value(person).toJSON();
    ASSERT_TRUE(json);
    // Keys come in the order of declaration. The char appears as the number 65, the read-only
    // score is worked out as 36 * 2, and visits is 1 because this is the getter's first call.
    EXPECT_EQ(*json,
              R"({"name":"Ada","age":36,"count":3,"ratio":0.5,"enabled":true,"flags":7,"initial":65,)"
              R"("address":{"city":"Bern"},"tags":["x","y"],"score":72,"title":"","visits":1})");

    // An object with no declared properties has no JSON form.
    EXPECT_FALSE(Value(std::make_shared<Object>()).toJSON());
}

}  // namespace
