/*
 * Checks that actions are found by name in a class's table and run with a Value as argument and
 * answer. Each class builds its table once from its superclass's table plus its own entries, and a
 * virtual member hands out the table of the object's real class. Performing an action therefore
 * works through a base reference and sees inherited, added and overridden actions alike.
 */
#include <gtest/gtest.h>

#include "platform/foundation/ActionTable.h"

namespace {

class Counter : public Object {
public:
    static const ActionTable& classActions() {
        // Built on the first call and kept: the superclass's table is asked for first, so the
        // order in which files are initialised does not matter.
        static const ActionTable table = ActionTable::declare<Counter>(Object::classActions())
                                             .action("increment", &Counter::increment)
                                             .action("add:", &Counter::add)
                                             .action("total", &Counter::total)
                                             .action("named:", &Counter::named);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    void increment() { ++count; }
    void add(const Value& amount) { count += amount.asInteger(); }
    Value total() const { return Value(count); }
    // The conditional binds tighter than the addition: a null object takes one away, so a missing
    // argument shows in the count.
    virtual void named(const std::shared_ptr<Counter>& other) { count += other ? other->count : -1; }

    long long count = 0;
};

// Declares one action of its own and overrides an inherited one by its virtual member.
class Doubler : public Counter {
public:
    static const ActionTable& classActions() {
        static const ActionTable table = ActionTable::declare<Doubler>(Counter::classActions())
                                             .action("twice:", [](Doubler& self, const Value& v) {
                                                 // With a count of 3 and an argument of 5 this
                                                 // answers 5 * 2 + 3 = 13.
                                                 return Value(v.asInteger() * 2 + self.count);
                                             });
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }
    // Needs no entry of its own: the inherited one holds a pointer to a virtual member, and a call
    // through it lands here.
    void named(const std::shared_ptr<Counter>&) override { count = 100; }
};

}  // namespace

TEST(ActionTable, ActionsRunByNameWithTheirArgumentAndAnswer) {
    auto counter = std::make_shared<Counter>();
    performSelector(*counter, "increment");
    performSelector(*counter, "add:", Value(41));
    EXPECT_EQ(performSelector(*counter, "total").asInteger(), 42);

    auto other = std::make_shared<Counter>();
    other->count = 8;
    performSelector(*counter, "named:", Value(other));
    // 42 from before plus the other counter's 8.
    EXPECT_EQ(counter->count, 50);
    // A value that is not a Counter arrives as no object.
    performSelector(*counter, "named:", Value("text"));
    EXPECT_EQ(counter->count, 49);
}

TEST(ActionTable, SubclassesInheritDeclareAndOverride) {
    auto doubler = std::make_shared<Doubler>();
    EXPECT_TRUE(respondsToSelector(*doubler, "add:"));
    EXPECT_TRUE(respondsToSelector(*doubler, "twice:"));
    EXPECT_FALSE(respondsToSelector(Counter(), "twice:"));
    EXPECT_FALSE(respondsToSelector(*doubler, "add"));  // the colon is part of the name

    performSelector(*doubler, "add:", Value(3));
    EXPECT_EQ(performSelector(*doubler, "twice:", Value(5)).asInteger(), 13);
    performSelector(*doubler, "named:", Value(std::make_shared<Counter>()));
    EXPECT_EQ(doubler->count, 100);
}

TEST(ActionTable, AnUnknownActionAnswersNilAndDoesNothing) {
    Counter counter;
    // The argument does not matter when the name is unknown: the answer is nil and no exception is
    // raised.
    EXPECT_TRUE(performSelector(counter, "onFoo:", Value(1)).isNil());
    EXPECT_EQ(counter.count, 0);
    EXPECT_FALSE(respondsToSelector(Object(), "increment"));
}
