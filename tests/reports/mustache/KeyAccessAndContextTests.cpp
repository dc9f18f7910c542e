/*
 * Covers two layers of lookup: reading one key from one value, and searching a context, a chain of
 * pushed objects read from newest to oldest with protected ones ahead. An absent key reads as nil,
 * which lets the search go on to older objects. The later tests turn on a guard under which an
 * unknown key of an object under lookup is answered as absent without an exception being raised.
 * No test turns the guard off again, so each one that depends on it turns it on itself.
 */
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "MustacheTestSupport.h"
#include "foundation/OrderedDictionary.h"
#include "platform/foundation/NSException.h"
#include "platform/store/NSEntityDescription.h"
#include "reports/mustache/MustacheContext.h"
#include "reports/mustache/MustacheKeyAccess.h"
#include "reports/mustache/MustacheSpecializedContext.h"
#include "reports/mustache/MustacheTagDelegate.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheError.h"

namespace {

// Adds no behaviour: the tests only need an object that is accepted as a tag delegate and can be
// told apart by its address.
class Delegate : public Object, public MustacheTagDelegate {};

// Passes itself as the template argument, so that the contextWithObject it inherits works for this
// class and not for the plain MustacheContext.
class OtherContext : public MustacheSpecializedContext<OtherContext> {};

}  // namespace

TEST(MustacheKeyAccess, DictionariesArraysAndObjectsAnswerAsTheEngineReadsThem) {
    const Value dictionary = Value::dictionary({{"present", 1}, {"null", Value::null()}});
    // Nil and null differ: nil says that the dictionary lacks the key, null that it has the key
    // with a null value.
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("missing", dictionary).isNil());
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("null", dictionary).isNull());

    const Value list = Value::array({Value::dictionary({{"name", "a"}}), "b", "c"});
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("count", list), Value(3u));
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("firstObject", list), list[0]);
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("lastObject", list), Value("c"));
    // A key of the elements is not mapped over the list.
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("name", list).isNil());
    // An empty list has no first element, which reads as absent and not as an error.
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("firstObject", Value::array()).isNil());

    auto person = std::make_shared<Person>();
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("name", Value(person)), Value("Ada"));
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("unknown", Value(person)).isNil());
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("length", Value("text")).isNil());
}

TEST(MustacheKeyAccess, KeyedContainersAreReadByKey) {
    auto row = std::make_shared<OrderedDictionary>();
    row->setObject(Value("Ann"), "name");
    row->setObject(Value::null(), "note");
    EXPECT_EQ(render("[{{name}}]", Value(row)), "[Ann]");
    // Entries only: "count" is a key like any other, and keys it lacks are found further out.
    const Value page = Value::dictionary({{"row", Value(row)}, {"title", "Orders"}});
    EXPECT_EQ(render("{{row.name}}|{{#row}}{{name}} in {{title}}{{/row}}|[{{row.count}}]", page), "Ann|Ann in Orders|[]");
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("note", Value(row)).isNull());
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("missing", Value(row)).isNil());

    // Only lists read their own properties in place of their elements'.
    EXPECT_TRUE(MustacheKeyAccess::objectIsFoundationCollectionWhoseImplementationOfValueForKeyReturnsAnotherCollection(
        Value::array()));
    for (const Value& other : {Value::dictionary(), Value(row), Value("list"), Value()})
        EXPECT_FALSE(
            MustacheKeyAccess::objectIsFoundationCollectionWhoseImplementationOfValueForKeyReturnsAnotherCollection(other))
            << other.description();
}

TEST(MustacheKeyAccess, AReaderFailureOtherThanAnUnknownKeyReachesTheCaller) {
    auto person = std::make_shared<Person>();
    // Only the failure for an unknown key turns into "absent". Were this one swallowed too, a
    // faulty reader would look like missing data in the rendered text.
    EXPECT_THROW(MustacheKeyAccess::valueForMustacheKey("broken", Value(person)), std::runtime_error);
}

TEST(MustacheContext, PushingNothingAnswersTheSameContext) {
    auto context = MustacheContext::contextWithObject(Value::dictionary({{"a", 1}}));
    // The comparison is by identity: an empty push must answer the very same context, not an equal
    // one with one more link.
    EXPECT_EQ(context->contextByAddingObject(Value()), context);
    EXPECT_EQ(context->contextByAddingProtectedObject(Value()), context);
    EXPECT_EQ(context->contextByAddingHiddenObject(Value()), context);
    EXPECT_EQ(context->contextByAddingTagDelegate(Value()), context);
    EXPECT_EQ(context->contextByAddingTemplateOverride(nullptr), context);
}

TEST(MustacheContext, NewerObjectsShadowOlderOnesButNotProtectedOnes) {
    auto context = MustacheContext::contextWithObject(Value::dictionary({{"a", "old"}, {"b", "kept"}}))
                       ->contextByAddingProtectedObject(Value::dictionary({{"p", "protected"}}))
                       ->contextByAddingObject(Value::dictionary({{"a", "new"}, {"p", "shadow"}}));
    // Starts as true so that the lookup of a regular key has to write false, and not merely leave
    // the flag alone.
    bool isProtected = true;
    EXPECT_EQ(context->valueForMustacheKey("a", &isProtected), Value("new"));
    EXPECT_FALSE(isProtected);
    EXPECT_EQ(context->valueForMustacheKey("b"), Value("kept"));
    // The regular "shadow" was pushed after the protected object and still loses.
    EXPECT_EQ(context->valueForMustacheKey("p", &isProtected), Value("protected"));
    EXPECT_TRUE(isProtected);
    // Pushes of other kinds never hide regular objects.
    auto delegated = context->contextByAddingTagDelegate(Value(std::make_shared<Delegate>()));
    EXPECT_EQ(delegated->valueForMustacheKey("a"), Value("new"));
    EXPECT_EQ(delegated->topMustacheObject(), context->topMustacheObject());
}

TEST(MustacheContext, AHiddenObjectIsSkippedByLookupsButStaysTheTopObject) {
    const Value below = Value::dictionary({{"x", "below"}});
    const Value hidden = Value::dictionary({{"x", "hidden"}});
    // The same value is pushed twice, hidden and then as a regular object. Hiding reaches the
    // regular push as well, so x comes from below, yet that push still decides the top object.
    auto context = MustacheContext::contextWithObject(below)->contextByAddingHiddenObject(hidden)->contextByAddingObject(hidden);
    EXPECT_EQ(context->valueForMustacheKey("x"), Value("below"));
    EXPECT_EQ(context->topMustacheObject(), hidden);
}

TEST(MustacheContext, ProtectedValuesWinInTemplatesAndOpenSectionsWithoutShadowingThemselves) {
    auto page = MustacheTemplate::templateFromString("{{x.y}}/{{#x}}{{y}}{{/x}}", nullptr);
    // The protected object belongs to the template's base context and is older than the data
    // passed to renderObject, so only its protection lets it win over "mine".
    page->extendBaseContextWithProtectedObject(Value::dictionary({{"x", Value::dictionary({{"y", "inner"}})}}));
    // The protected x wins over the rendered one; inside its own section it is passed over.
    EXPECT_EQ(page->renderObject(Value::dictionary({{"x", "mine"}, {"y", "outer"}}), nullptr),
              std::optional<std::string>("inner/outer"));
}

TEST(MustacheContext, TagDelegatesListOldestFirst) {
    auto a = std::make_shared<Delegate>();
    auto b = std::make_shared<Delegate>();
    // The second delegate is pushed as a plain object and still joins the delegate stack, because
    // it is also a MustacheTagDelegate.
    auto context = MustacheContext::contextWithTagDelegate(Value(a))->contextByAddingObject(Value(b));
    const auto stack = context->tagDelegateStack();
    // Stops the test on a wrong size, since the lines below index the vector.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], a.get());
    EXPECT_EQ(stack[1], b.get());
    // The pushed delegate is also the top regular object.
    EXPECT_EQ(context->topMustacheObject(), Value(b));
}

TEST(MustacheContext, AContextOfAnUnrelatedClassCanNotExtendIt) {
    auto plain = MustacheContext::contextWithObject(Value::dictionary({{"a", 1}}));
    try {
        // The object given is itself a context, so this asks an OtherContext to continue a chain
        // that began as a plain MustacheContext.
        OtherContext::contextWithObject(Value(plain));
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSInvalidArgumentException);
        EXPECT_EQ(exception.reason(), "MustacheContext is not a subclass of OtherContext: can not extend context.");
    }
    // The other way round is allowed, and the whole pushed chain comes along.
    auto other = OtherContext::contextWithObject(Value::dictionary({{"b", 2}}));
    // A pushed context is merged and not treated as an object with keys of its own: b comes from
    // its chain and a from the one it was pushed on.
    auto combined = plain->contextByAddingObject(Value(other));
    EXPECT_EQ(combined->valueForMustacheKey("a"), Value(1));
    EXPECT_EQ(combined->valueForMustacheKey("b"), Value(2));
}

TEST(MustacheContext, ExpressionsEvaluateAgainstTheContext) {
    auto context = MustacheContext::contextWithObject(Mustache::standardLibrary())
                       ->contextByAddingObject(Value::dictionary({{"user", Value::dictionary({{"name", "ada"}})}}));
    // The error starts out filled so that a successful evaluation has to clear it. The second
    // expression gives nil with no error, which is how a caller tells an absent value from a
    // failure.
    NSError error = mustacheError(MustacheErrorCodeRenderingError, "stale");
    EXPECT_EQ(context->valueForMustacheExpression("uppercase(user.name)", &error), Value("ADA"));
    EXPECT_TRUE(context->valueForMustacheExpression("user.missing", &error).isNil());
    EXPECT_FALSE(hasError(error));
    Value value;
    // False reports that the expression could not be evaluated, with the reason in error; here the
    // parser already refuses it.
    EXPECT_FALSE(context->hasValue(&value, "a b", &error));
    EXPECT_EQ(error.localizedDescription(), "Invalid expression");
}

TEST(MustacheKeyAccess, TheGuardAnswersAbsentForUndeclaredKeysWithoutRaising) {
    // Last in this program's run order does not matter: the guard changes nothing a lookup answers.
    Mustache::preventNSUndefinedKeyExceptionAttack();
    auto person = std::make_shared<Person>();
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("unknown", Value(person)).isNil());
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("name", Value(person)), Value("Ada"));
    // An undefined key read outside the engine still fails as usual.
    EXPECT_THROW(person->valueForKey("unknown"), NSException);
}

TEST(MustacheKeyAccess, UnderTheGuardStoredRecordsAnswerUnknownKeysAsAbsent) {
    Mustache::preventNSUndefinedKeyExceptionAttack();
    // Static, so that the entity is declared once per process even if the test is repeated.
    static const auto entity = NSEntityDescription::declare("Record").attribute("name", NSStringAttributeType).build();
    auto record = entity->instantiate();
    record->setValueForKey("name", Value("Ann"));
    EXPECT_EQ(render("{{name}}[{{unknown}}]", Value(record)), "Ann[]");
    // The replacement reading serves records, which have none of their own.
    MustacheKeyAccess::startPreventingNSUndefinedKeyExceptionFromObject(*record);
    EXPECT_TRUE(record->valueForKey("unknown").isNil());
    MustacheKeyAccess::stopPreventingNSUndefinedKeyExceptionFromObject(*record);
    EXPECT_THROW(record->valueForKey("unknown"), NSException);
}

namespace {

// Answers some keys through its own valueForKey, as the report generator does, and passes the
// others on to the root's reading; counts the failures that reading raised.
class SelfAnswering : public Object {
public:
    // Mutable because the const reading below counts in it. It tells a lookup that raised nothing
    // from one whose exception was raised and then caught.
    mutable int raised = 0;
    // Runs at the start of a reading, on whichever thread reads. It may stay unset, hence the
    // check before the call: calling an empty std::function throws.
    std::function<void()> whileReading;

    Value valueForKey(const std::string& key) const override {
        if (whileReading) whileReading();
        if (key == "title") return Value("Orders");
        // Raised outside the try block, so this failure is not counted in raised.
        if (key == "failing") NSException::raise(NSInvalidArgumentException, "not now");
        try {
            return Object::valueForKey(key);
        } catch (const NSException&) {
            ++raised;
            // Rethrows the same exception, so that counting does not change what the caller sees.
            throw;
        }
    }
};

}  // namespace

TEST(MustacheKeyAccess, UnderTheGuardObjectsAnswerTheirOwnKeysAndUnknownKeysRaiseNothing) {
    Mustache::preventNSUndefinedKeyExceptionAttack();
    auto object = std::make_shared<SelfAnswering>();
    EXPECT_EQ(MustacheKeyAccess::valueForMustacheKey("title", Value(object)), Value("Orders"));
    EXPECT_EQ(render("{{title}}: {{missing}}", Value(object)), "Orders: ");
    EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("missing", Value(object)).isNil());
    // "missing" was read twice above, through render and directly. Zero shows that the guard kept
    // the exception from being raised at all, instead of catching it later.
    EXPECT_EQ(object->raised, 0);

    // Other failures reach the caller, and the object is no longer guarded after them.
    EXPECT_THROW(MustacheKeyAccess::valueForMustacheKey("failing", Value(object)), NSException);
    EXPECT_THROW(MustacheKeyAccess::valueForMustacheKey("broken", Value(std::make_shared<Person>())), std::runtime_error);
    // Were the object still guarded after the failed lookup, this direct read would answer nil in
    // place of raising.
    EXPECT_THROW(object->valueForKey("missing"), NSException);
    // Just the direct read counts.
    EXPECT_EQ(object->raised, 1);
}

TEST(MustacheKeyAccess, TheGuardCoversOnlyObjectsUnderLookupOnTheSameThread) {
    Mustache::preventNSUndefinedKeyExceptionAttack();
    auto object = std::make_shared<SelfAnswering>();
    const std::thread::id testThread = std::this_thread::get_id();
    std::promise<void> entered;
    std::promise<void> release;
    // A promise can be fulfilled only once and a second set_value throws, yet two places below may
    // signal entered.
    std::once_flag enteredOnce;
    // Needs no lock: it is written on the reader thread and read after join, which orders the two.
    bool readByLookup = false;
    // The lookup on the other thread waits inside the object's reading until released.
    object->whileReading = [&] {
        // The direct read further down runs this hook as well. Without the early return the test
        // thread would wait for a release that only it can give.
        if (std::this_thread::get_id() == testThread) return;
        readByLookup = true;
        std::call_once(enteredOnce, [&] { entered.set_value(); });
        // get_future may be called once per promise, so this relies on the lookup reading the
        // object a single time.
        release.get_future().wait();
    };
    std::thread reader([&] {
        EXPECT_TRUE(MustacheKeyAccess::valueForMustacheKey("missing", Value(object)).isNil());
        // If the lookup never reached the object's own reading, this still wakes the test thread,
        // which would otherwise wait forever; readByLookup then fails the test.
        std::call_once(enteredOnce, [&] { entered.set_value(); });
    });
    // From here on the other thread is inside its guarded reading, so the read below overlaps with
    // it.
    entered.get_future().wait();
    // Meanwhile, on this thread, the object is not guarded: its unknown key fails as usual.
    EXPECT_THROW(object->valueForKey("missing"), NSException);
    // Has to come before join, as the reader stays blocked in the hook until then.
    release.set_value();
    reader.join();
    EXPECT_TRUE(readByLookup);
    // The one exception is that of the direct read; the guarded lookup of the same key on the same
    // object raised none.
    EXPECT_EQ(object->raised, 1);
}
