// Fetches and counts: conditions, order, limits, unsaved changes, dictionaries, faults.

#include <gtest/gtest.h>

#include "tests/platform/store/StoreFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Checks that fetches and counts give the right records when some are in the store file and others
// are only pending in the context. SetUp opens a new store, tests add records and save part of
// them, and the helpers run a request and reduce its result to names or a number. Saved rows and
// unsaved changes must be filtered, ordered and limited as one set, unless the request leaves
// pending changes out or asks for dictionaries. The later tests cover faults loaded in batches,
// request templates and requests that must fail with an error.
class FetchTest : public testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, so tests can use the context
    // without checking it again.
    void SetUp() override {
        opened_ = openStore(folder_.string() + "/Workshop.sqlite");
        ASSERT_TRUE(opened_.added) << opened_.error.description();
    }
    // Looks the context up on each call, so a test that replaces opened_ gets the new one from
    // then on. A reference kept across the replacement would not follow it.
    NSManagedObjectContext& context() { return *opened_.context; }
    NSManagedObjectPtr add(const std::string& name, int kind) {
        auto gadget = context().insertNewObjectForEntityForName("Gadget");
        gadget->setValueForKey("name", Value(name));
        gadget->setValueForKey("kind", Value(kind));
        return gadget;
    }
    // The ASSERT leaves only this helper; a failed save is recorded, but the calling test goes on.
    void save() {
        NSError error;
        ASSERT_TRUE(context().save(&error)) << error.description();
    }
    std::vector<std::string> names(const NSFetchRequest& request) {
        NSError error;
        auto results = context().executeFetchRequest(request, &error);
        EXPECT_TRUE(results) << error.description();
        std::vector<std::string> names;
        for (const auto& value : results.value_or(Array())) names.push_back(value.asObjectOf<NSManagedObject>()->valueForKey("name").stringValue());
        return names;
    }
    std::size_t count(const NSFetchRequest& request) {
        NSError error;
        auto n = context().countForFetchRequest(request, &error);
        EXPECT_TRUE(n) << error.description();
        // A failed count turns into a number that no test here expects, so the comparison in the
        // caller fails too.
        return n.value_or(9999);
    }
    static NSFetchRequest ofKind(int kind) {
        NSFetchRequest request("Gadget");
        request.setPredicate(NSPredicate::predicateWithFormat("kind == %@", {kind}));
        return request;
    }

    // Declared before opened_ because members are destroyed in reverse order: the opened store
    // goes first, then the folder that holds its file.
    TemporaryDirectory folder_;
    OpenedStore opened_;
};

using Names = std::vector<std::string>;

TEST_F(FetchTest, UnsavedChangesCountInFetchesAndCounts) {
    add("saved one", 1);
    auto editedAway = add("edited away", 1);
    auto editedIn = add("edited in", 2);
    auto deleted = add("deleted", 1);
    save();
    add("inserted", 1);
    add("inserted elsewhere", 2);
    editedAway->setValueForKey("kind", Value(2));
    editedIn->setValueForKey("kind", Value(1));
    context().deleteObject(deleted);

    // Of the three records saved with kind 1, one was edited away and one deleted. The record
    // edited in joins the one left, and the new insert follows the saved rows because no sort is
    // set.
    EXPECT_EQ(names(ofKind(1)), (Names{"saved one", "edited in", "inserted"}));
    EXPECT_EQ(count(ofKind(1)), 3u);
    EXPECT_EQ(count(ofKind(2)), 2u);
    // Four saved, less one deleted, plus two inserted makes five.
    EXPECT_EQ(count(NSFetchRequest("Gadget")), 5u);

    NSFetchRequest savedOnly = ofKind(1);
    // The condition now sees only the rows as saved, so the record edited away and the deleted one
    // match again, while the one edited in does not.
    savedOnly.setIncludesPendingChanges(false);
    EXPECT_EQ(names(savedOnly), (Names{"saved one", "edited away", "deleted"}));
}

TEST_F(FetchTest, OrderAndLimitApplyToSavedAndUnsavedRecordsAlike) {
    for (const char* name : {"delta", "alpha", "charlie"}) add(name, 1);
    save();
    NSFetchRequest request("Gadget");
    request.setSortDescriptors({NSSortDescriptor("name", true)});
    request.setFetchLimit(3);
    EXPECT_EQ(names(request), (Names{"alpha", "charlie", "delta"}));
    add("bravo", 1);
    // The limit has to apply after the pending record is sorted in: "bravo" takes second place and
    // pushes "delta" out. Limiting the saved rows first and then appending would give four names.
    EXPECT_EQ(names(request), (Names{"alpha", "bravo", "charlie"}));
    request.setSortDescriptors({NSSortDescriptor("name", false)});
    EXPECT_EQ(names(request), (Names{"delta", "charlie", "bravo"}));
    // Four records match, but the count honours the limit of 3.
    EXPECT_EQ(count(request), 3u);
}

TEST_F(FetchTest, ContainsIgnoresCaseAndDiacriticsBeyondASCII) {
    // "Straße" is there for a case folding that changes the length, ß to ss. The full-width name
    // appears in no expected list, so folding case and accents must not fold character width as
    // well.
    for (const char* name : {"MySQL", "Sql Server", "SQL Sérver", "Oracle", "ÉCOLE", "Straße", "Ｓｑｌ wide"}) add(name, 1);
    save();
    // Left unsaved so that the same condition is also tested on a pending record, which must match
    // by the same rules as the rows in the file.
    add("unsaved sql", 1);
    struct Case {
        const char* format;
        const char* needle;
        Names expected;
    };
    // With [c] alone, é still differs from e, so "server" misses "SQL Sérver"; with [d] alone,
    // case still counts. An empty needle matches nothing, not everything.
    const Case cases[] = {
        {"name contains[cd] %@", "sql", {"MySQL", "Sql Server", "SQL Sérver", "unsaved sql"}},
        {"name contains[cd] %@", "SERVER", {"Sql Server", "SQL Sérver"}},
        {"name contains[c] %@", "server", {"Sql Server"}},
        {"name contains[d] %@", "Sérver", {"Sql Server", "SQL Sérver"}},
        {"name contains %@", "SQL", {"MySQL", "SQL Sérver"}},
        {"name contains[cd] %@", "ecole", {"ÉCOLE"}},
        {"name contains[c] %@", "STRASSE", {"Straße"}},
        {"name contains[cd] %@", "", {}},
    };
    for (const auto& c : cases) {
        NSFetchRequest request("Gadget");
        request.setPredicate(NSPredicate::predicateWithFormat(c.format, {c.needle}));
        EXPECT_EQ(names(request), c.expected) << c.format << " " << c.needle;
        EXPECT_EQ(count(request), c.expected.size()) << c.format << " " << c.needle;
    }
}

TEST_F(FetchTest, DictionaryResultsGiveDistinctSavedValues) {
    add("a", 1);
    add("b", 2);
    add("c", 1);
    // The name is then set to nil, which gives a saved row with no name for the last check.
    add(std::string(), 3)->setValueForKey("name", Value());
    save();
    add("unsaved", 9);
    NSFetchRequest request("Gadget");
    request.setResultType(NSFetchRequestResultType::Dictionary);
    request.setPropertiesToFetch({"kind"});
    request.setReturnsDistinctResults(true);
    request.setSortDescriptors({NSSortDescriptor("kind", true)});
    NSError error;
    auto rows = context().executeFetchRequest(request, &error);
    ASSERT_TRUE(rows) << error.description();
    // The saved kinds 1, 2, 1, 3 shrink to 1, 2, 3. The unsaved kind 9 is missing, because
    // dictionary results are read from saved rows only.
    EXPECT_EQ(Value(*rows), Value::array({Value::dictionary({{"kind", 1}}), Value::dictionary({{"kind", 2}}),
                                          Value::dictionary({{"kind", 3}})}));
    // A nil value is left out of its dictionary.
    request.setPropertiesToFetch({"name"});
    request.setPredicate(NSPredicate::predicateWithFormat("kind == 3"));
    rows = context().executeFetchRequest(request, &error);
    ASSERT_TRUE(rows);
    // The row still counts although its only requested value is nil, so the result is one empty
    // dictionary and not an empty array.
    EXPECT_EQ(Value(*rows), Value::array({Value::dictionary({})}));
}

TEST_F(FetchTest, BatchedFetchLoadsOneBatchWhenARecordIsRead) {
    for (int i = 0; i < 50; ++i) add("gadget " + std::to_string(i), i);
    save();
    NSFetchRequest request("Gadget");
    request.setFetchBatchSize(20);
    auto results = context().executeFetchRequest(request, nullptr);
    // Held only by the results, so these are new objects, all faults.
    opened_ = openStore(folder_.string() + "/Workshop.sqlite");
    results = context().executeFetchRequest(request, nullptr);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 50u);
    auto at = [&](std::size_t i) { return (*results)[i].asObjectOf<NSManagedObject>(); };
    for (std::size_t i = 0; i < 50; ++i) ASSERT_TRUE(at(i)->isFault()) << i;
    EXPECT_EQ(at(25)->valueForKey("name"), Value("gadget 25"));
    // Index 25 lies in the second batch of 20, so reading it loads 20 to 39. The batches 0 to 19
    // and 40 to 49 remain faults, and asking isFault does not load them.
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(at(i)->isFault(), i < 20 || i >= 40) << i;

    // Without property values every record is a fault of its own.
    NSFetchRequest bare("Gadget");
    bare.setIncludesPropertyValues(false);
    // Record 3 is in the first batch, which the read above left unloaded, so reading its kind here
    // has to fetch it.
    bare.setPredicate(NSPredicate::predicateWithFormat("kind == 3"));
    auto faults = context().executeFetchRequest(bare, nullptr);
    ASSERT_EQ(faults->size(), 1u);
    EXPECT_EQ((*faults)[0].asObjectOf<NSManagedObject>()->valueForKey("kind"), Value(3));
}

TEST_F(FetchTest, TemplatesTakeVariablesAndBadRequestsAnswerErrors) {
    add("three", 3);
    add("four", 4);
    save();
    auto model = opened_.coordinator->managedObjectModel();
    // Fills the template's $KIND variable from the dictionary and returns a request ready to run.
    auto request = model->fetchRequestFromTemplateWithName("GadgetsOfKind", Dictionary{{"KIND", Value(4)}});
    ASSERT_TRUE(request);
    EXPECT_EQ(names(*request), (Names{"four"}));
    // The constant is compared in the attribute's kind: the text "3" finds kind 3.
    request = model->fetchRequestFromTemplateWithName("GadgetsOfKind", Dictionary{{"KIND", Value("3")}});
    EXPECT_EQ(names(*request), (Names{"three"}));
    EXPECT_FALSE(model->fetchRequestTemplateForName("NoSuchTemplate"));

    struct Bad {
        const char* what;
        NSFetchRequest request;
    };
    NSFetchRequest unknownKey("Gadget"), unsetVariable("Gadget"), unknownSort("Gadget");
    unknownKey.setPredicate(NSPredicate::predicateWithFormat("colour == 1"));
    // Parsing accepts a variable without a value; the request fails only when it is run.
    unsetVariable.setPredicate(NSPredicate::predicateWithFormat("kind == $KIND"));
    unknownSort.setSortDescriptors({NSSortDescriptor("colour", true)});
    const Bad bad[] = {{"unknown entity", NSFetchRequest("Nothing")},
                       {"unknown key", unknownKey},
                       {"unset variable", unsetVariable},
                       {"unknown sort key", unknownSort}};
    for (const auto& b : bad) {
        NSError error;
        EXPECT_FALSE(context().executeFetchRequest(b.request, &error)) << b.what;
        EXPECT_EQ(error.code(), NSObjectStoreGenericError) << b.what;
        // Counting must refuse the same requests, and a null error pointer is allowed when the
        // caller does not want the reason.
        EXPECT_FALSE(context().countForFetchRequest(b.request, nullptr)) << b.what;
    }
}

}  // namespace
