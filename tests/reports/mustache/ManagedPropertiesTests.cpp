/*
 * Checks the properties that a specialized Mustache context declares in a table: reading, writing,
 * resolving accessor names and refusing unsupported declarations. A value reaches a property
 * either by a write on a context or by pushing a dictionary that has its key, and both are read
 * back through the same lookup. The tests go through context objects or ask the shared table
 * directly.
 */
#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheSpecializedContext.h"

namespace {

class CountingContext : public MustacheSpecializedContext<CountingContext> {
public:
    static const MustacheManagedPropertyTable& classManagedProperties() {
        // Built once, on first use, so the returned reference stays valid and the contexts share
        // one table.
        static const MustacheManagedPropertyTable table(
            "CountingContext", nullptr,
            {{.name = "count", .typeText = "q"},
             {.name = "hidden", .typeText = "B", .getter = "isHidden"},
             {.name = "title", .typeText = "@", .retention = PropertyRetention::Copy},
             {.name = "fixed", .typeText = "i", .readOnly = true},
             {.name = "origin", .typeText = "{CGPoint=dd}", .byteSize = 16}});
        return table;
    }
    long long count() const { return managedNumber("count").intValue(); }
    void setCount(long long value) { setManagedValue("count", Value(value)); }
};

}  // namespace

TEST(MustacheManagedProperties, ReadThroughTheWholeContextWithZeroDefaults) {
    auto context = CountingContext::context();
    EXPECT_EQ(context->count(), 0);
    EXPECT_EQ(context->valueForMustacheKey("count"), Value(0));
    // The is-prefixed name reads the property too, although its declaration gives no getter.
    EXPECT_EQ(context->valueForMustacheKey("isCount"), Value(0));
    EXPECT_EQ(context->valueForMustacheKey("hidden"), Value(false));
    EXPECT_TRUE(context->valueForMustacheKey("title").isNil());
    // An unset struct property reads as zero bytes, as many as its byteSize says.
    EXPECT_EQ(context->valueForMustacheKey("origin"), Value(Bytes(16, 0)));

    // The cast is unchecked, so it relies on a push giving back a context of the same class.
    auto pushed = std::static_pointer_cast<CountingContext>(context->contextByAddingObject(Value::dictionary({{"count", 3}})));
    EXPECT_EQ(pushed->count(), 3);
    EXPECT_EQ(pushed->valueForKey("count"), Value(3));
}

TEST(MustacheManagedProperties, WrittenValuesLiveInTheirNodeBelowLaterPushes) {
    auto context = CountingContext::context();
    context->setCount(7);
    EXPECT_EQ(context->count(), 7);
    // This dictionary has no count, so the lookup goes on down to the 7 written below it.
    auto derived = std::static_pointer_cast<CountingContext>(context->contextByAddingObject(Value::dictionary({{"other", 1}})));
    EXPECT_EQ(derived->count(), 7);
    auto shadowed = std::static_pointer_cast<CountingContext>(context->contextByAddingObject(Value::dictionary({{"count", 9}})));
    EXPECT_EQ(shadowed->count(), 9);
    EXPECT_EQ(context->count(), 7);

    // Values that do not fit are dropped; nil cannot be stored in a number.
    context->setValueForKey("count", Value("text"));
    EXPECT_EQ(context->count(), 7);
    EXPECT_THROW(context->setValueForKey("count", Value()), NSException);
    // Read-only properties have no writer.
    EXPECT_FALSE(CountingContext::classManagedProperties().writablePropertyForKey("fixed"));
    EXPECT_THROW(context->setValueForKey("fixed", Value(1)), NSException);
}

TEST(MustacheManagedProperties, AccessorNamesResolveAsDeclared) {
    const auto& table = CountingContext::classManagedProperties();
    const std::pair<const char*, const char*> readers[] = {
        {"count", "count"}, {"isCount", "count"}, {"hidden", "hidden"}, {"isHidden", "hidden"}, {"title", "title"}};
    for (const auto& [name, property] : readers) {
        auto resolution = table.resolve(name, true);
        ASSERT_TRUE(resolution) << name;
        EXPECT_TRUE(resolution->isReader);
        EXPECT_EQ(resolution->property->name, property);
    }
    auto writer = table.resolve("setCount:", false);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->isReader);
    EXPECT_EQ(writer->property->setterName(), "setCount:");
    // Each near miss has to fail: fixed is read-only and has no setter, the letter after set must
    // be upper case, and nothing may follow the colon.
    for (const char* name : {"setFixed:", "set:", "setcount:", "setCount:x", "unknown"}) EXPECT_FALSE(table.resolve(name, true)) << name;
}

TEST(MustacheManagedProperties, UnsupportedDeclarationsAreRefusedNotFatal) {
    try {
        // The constructor itself throws, so a bad declaration shows up when the table is built and
        // not at the first read.
        MustacheManagedPropertyTable("WeakContext", nullptr, {{.name = "owner", .typeText = "@", .retention = PropertyRetention::Weak}});
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.reason(), "[Mustache] Support for weak property `owner` of class WeakContext is not implemented.");
    }
    try {
        // With no retention given, a writable object property counts as nonretained and is
        // refused.
        MustacheManagedPropertyTable("AssignContext", nullptr, {{.name = "owner", .typeText = "@"}});
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.reason(), "[Mustache] Support for nonretained property `owner` of class AssignContext is not implemented.");
    }
    // Read-only ones need no writer, so they are fine.
    EXPECT_NO_THROW(MustacheManagedPropertyTable("ReadOnly", nullptr, {{.name = "owner", .typeText = "@", .readOnly = true}}));
}
