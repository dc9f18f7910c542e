// Saving, rolling back and re-reading records through a context over a real store file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/foundation/NSException.h"
#include "tests/platform/store/StoreFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Runs a context against a real SQLite file in a temporary folder and checks what saving, rolling
// back, refreshing and fetching do to the records. Most tests open the store, change Gadget
// records through key-value coding, then compare the objects in memory with the rows on disk,
// which plain SQL reads past the context. Opening the same path again gives a new context, so what
// it returns must have come from the file. Failed saves answer false and fill an NSError, while
// misuse of a record throws NSException.
class ContextTest : public testing::Test {
protected:
    std::string path() const { return folder_.string() + "/Workshop.sqlite"; }
    // Leaves the record inserted but unsaved, with only the name and kind set here; a test that
    // needs a row on disk must save the context itself.
    std::shared_ptr<Gadget> newGadget(NSManagedObjectContext& context, const std::string& name, int kind) {
        auto gadget = std::dynamic_pointer_cast<Gadget>(context.insertNewObjectForEntityForName("Gadget"));
        gadget->setValueForKey("name", Value(name));
        gadget->setValueForKey("kind", Value(kind));
        return gadget;
    }
    // The request has no sort order, so callers that index the result rely on rows coming back in
    // the order they were added. A failed fetch is recorded with EXPECT, since ASSERT cannot be
    // used in a function that returns a value, and then yields an empty list.
    std::vector<NSManagedObjectPtr> fetchAll(NSManagedObjectContext& context, const std::string& entity = "Gadget") {
        NSError error;
        auto results = context.executeFetchRequest(NSFetchRequest(entity), &error);
        EXPECT_TRUE(results) << error.description();
        std::vector<NSManagedObjectPtr> objects;
        for (const auto& value : results.value_or(Array())) objects.push_back(value.asObjectOf<NSManagedObject>());
        return objects;
    }

    // googletest builds a new fixture for each test, so no test finds a store file left by
    // another.
    TemporaryDirectory folder_;
};

TEST_F(ContextTest, NewStoreFileIsPrivateToItsOwner) {
    auto opened = openStore(path());
    ASSERT_TRUE(opened.added) << opened.error.description();
    struct stat status {};
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    // The mask strips the file type bits: a regular file's 0100600 becomes 0600, read and write
    // for the owner and nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Nothing has been saved yet, so the version must have been written when the store was opened.
    EXPECT_EQ(queryWithSQLite(path(), "SELECT value FROM _StoreMetadata WHERE key = 'ModelVersion'"), "2");
}

TEST_F(ContextTest, EveryKindOfValueComesBackAfterReopening) {
    // Values are paired with attributes by position, so this array needs one entry for each
    // attribute, in the entity's order and of a kind it takes. The bytes start with a zero, which
    // would expose code that treats them as a terminated string.
    const Value values[] = {Value(42), Value("Sérver ✓"), Value(7), Value(true), Value(2.5), Value(Date{1.5e9}),
                            Value(Bytes{0, 1, 255})};
    {
        auto opened = openStore(path());
        auto gadget = opened.context->insertNewObjectForEntityForName("Gadget");
        const auto& attributes = gadget->entity().attributes();
        for (std::size_t i = 0; i < attributes.size(); ++i) gadget->setValueForKey(attributes[i].name(), values[i]);
        NSError error;
        ASSERT_TRUE(opened.context->save(&error)) << error.description();
        EXPECT_GT(gadget->storeIdentifier(), 0);
        EXPECT_FALSE(opened.context->hasChanges());
    }
    // The first context and its record ended with the block above, so these values can only come
    // from the file.
    auto reopened = openStore(path());
    auto gadgets = fetchAll(*reopened.context);
    ASSERT_EQ(gadgets.size(), 1u);
    const auto& attributes = gadgets[0]->entity().attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        EXPECT_EQ(gadgets[0]->valueForKey(attributes[i].name()), values[i]) << attributes[i].name();
    // The typed properties of the class read the same values.
    EXPECT_EQ(gadgets[0]->properties().find("active")->read(*gadgets[0]), Value(true));
}

TEST_F(ContextTest, RollbackDropsInsertsRestoresEditsAndUndeletes) {
    auto opened = openStore(path());
    auto kept = newGadget(*opened.context, "kept", 1);
    auto removed = newGadget(*opened.context, "removed", 1);
    ASSERT_TRUE(opened.context->save(nullptr));

    // With both records saved as the baseline, the next steps leave one pending insert, one edit
    // and one delete, so a single rollback has to undo all three kinds.
    auto added = newGadget(*opened.context, "added", 2);
    kept->setValueForKey("name", Value("edited"));
    opened.context->deleteObject(removed);
    EXPECT_TRUE(opened.context->hasChanges());
    EXPECT_TRUE(removed->isDeleted());
    EXPECT_EQ(fetchAll(*opened.context).size(), 2u);  // kept and added

    opened.context->rollback();
    EXPECT_FALSE(opened.context->hasChanges());
    // The test still holds the dropped record, but it no longer belongs to a context.
    EXPECT_EQ(added->managedObjectContext(), nullptr);
    EXPECT_EQ(kept->valueForKey("name"), Value("kept"));
    EXPECT_FALSE(removed->isDeleted());
    auto all = fetchAll(*opened.context);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], kept);  // one object per row
    EXPECT_EQ(all[1], removed);
}

TEST_F(ContextTest, SaveWritesOnlyWhatChangedAndDeletesRows) {
    auto opened = openStore(path());
    auto a = newGadget(*opened.context, "a", 1);
    auto b = newGadget(*opened.context, "b", 1);
    ASSERT_TRUE(opened.context->save(nullptr));
    // Another writer changes a column the context does not touch; the edit must not undo it.
    writeWithSQLite(path(), "UPDATE Gadget SET weight = 9.5 WHERE name = 'a'");
    // Only kind is edited, so the save must write that column alone. Writing the whole row would
    // put the weight the context knew back over the 9.5 now in the file.
    a->setValueForKey("kind", Value(3));
    opened.context->deleteObject(b);
    // Only the edited record counts as updated; the one marked for deletion does not.
    EXPECT_EQ(opened.context->updatedObjects().size(), 1u);
    ASSERT_TRUE(opened.context->save(nullptr));
    EXPECT_EQ(queryWithSQLite(path(), "SELECT kind || ' ' || weight FROM Gadget"), "3 9.5");
    EXPECT_EQ(queryWithSQLite(path(), "SELECT count(*) FROM Gadget"), "1");
    EXPECT_EQ(b->managedObjectContext(), nullptr);
}

// A column another program filled with what its attribute cannot take reads as nil, and the
// record still tells what the store holds there, until a save writes the attribute; a batched
// fault loads it as a full fetch does.
TEST_F(ContextTest, AStoredValueTheAttributeCannotTakeReadsAsNilAndIsToldAsStored) {
    { openStore(path()); }
    // SQLite column types are affinities, not strict checks, so a text can sit in a numeric
    // column. The explicit ids fix the order in which the sorted fetch returns the three rows.
    writeWithSQLite(path(), "INSERT INTO Gadget (id, name, kind, weight) VALUES (1, 'text', 'MySql', 'heavy'), "
                            "(2, 'half', 1.5, 2), (3, 'plain', 7, 2)");
    auto opened = openStore(path());
    const std::size_t kind = *Gadget::entityDescription()->indexOfAttribute("kind");
    const std::size_t weight = *Gadget::entityDescription()->indexOfAttribute("weight");
    // Size 0 fetches the records whole. Size 1 makes each record a batch of its own, loaded when
    // first read.
    for (std::size_t batch : {0, 1}) {
        SCOPED_TRACE(batch ? "batched" : "whole");
        // Each pass gets a new context, so records loaded by the whole fetch cannot stand in for
        // the batched ones.
        opened = openStore(path());
        NSFetchRequest request("Gadget");
        request.setSortDescriptors({NSSortDescriptor("id", true)});
        request.setFetchBatchSize(batch);
        auto results = opened.context->executeFetchRequest(request, nullptr);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 3u);
        auto text = (*results)[0].asObjectOf<NSManagedObject>();
        auto half = (*results)[1].asObjectOf<NSManagedObject>();
        auto plain = (*results)[2].asObjectOf<NSManagedObject>();
        EXPECT_TRUE(text->valueForKey("kind").isNil());
        EXPECT_EQ(text->unreadableStoredValue(kind), Value("MySql"));
        // What the kind takes, as a number's whole part, is read and not kept aside.
        EXPECT_EQ(half->valueForKey("kind"), Value(1));
        EXPECT_TRUE(half->unreadableStoredValue(kind).isNil());
        EXPECT_TRUE(plain->unreadableStoredValue(kind).isNil());
        EXPECT_EQ(plain->valueForKey("kind"), Value(7));
        // A text in a number-of-any-kind column stays what it was.
        EXPECT_EQ(text->valueForKey("weight"), Value("heavy"));
        EXPECT_TRUE(text->unreadableStoredValue(weight).isNil());
    }
    auto text = fetchAll(*opened.context)[0];
    // The save must leave the kind column out. Writing the nil that the record reads there would
    // wipe the stored text.
    text->setValueForKey("name", Value("renamed"));
    ASSERT_TRUE(opened.context->save(nullptr));
    EXPECT_EQ(text->unreadableStoredValue(kind), Value("MySql")) << "a save that leaves the kind keeps it";
    EXPECT_EQ(queryWithSQLite(path(), "SELECT kind FROM Gadget WHERE id = 1"), "MySql");
    text->setValueForKey("kind", Value(4));
    EXPECT_EQ(text->unreadableStoredValue(kind), Value("MySql")) << "still in the store";
    ASSERT_TRUE(opened.context->save(nullptr));
    EXPECT_TRUE(text->unreadableStoredValue(kind).isNil());
    EXPECT_EQ(queryWithSQLite(path(), "SELECT kind FROM Gadget WHERE id = 1"), "4");
}

TEST_F(ContextTest, FailedSaveOnReadOnlyFileKeepsEveryChange) {
    { openStore(path()); }
    ::chmod(path().c_str(), 0400);
    // Opening succeeds on a file with mode 0400; the lack of write permission shows only when the
    // save tries to write.
    auto opened = openStore(path());
    ASSERT_TRUE(opened.added) << opened.error.description();
    auto gadget = newGadget(*opened.context, "pending", 1);
    NSError error;
    EXPECT_FALSE(opened.context->save(&error));
    EXPECT_EQ(error.code(), NSPersistentStoreSaveError);
    EXPECT_NE(error.localizedDescription().find("readonly"), std::string::npos) << error.description();
    EXPECT_TRUE(opened.context->hasChanges());
    EXPECT_TRUE(gadget->isInserted());
    // The identifier stays 0 until a save succeeds, so the record still counts as new and remains
    // pending.
    EXPECT_EQ(gadget->storeIdentifier(), 0);
    EXPECT_EQ(fetchAll(*opened.context).size(), 1u);
    opened.context->rollback();
    EXPECT_TRUE(fetchAll(*opened.context).empty());
}

// The coordinator supplies the model, which is enough to insert and fetch pending records. With no
// store to write to, the save fails with the generic error, not the save error a read-only file
// gives, and the changes stay pending.
TEST_F(ContextTest, WithoutAStoreRecordsLiveInMemoryAndSavesFail) {
    auto coordinator = std::make_shared<NSPersistentStoreCoordinator>(workshopModel());
    auto context = std::make_shared<NSManagedObjectContext>();
    context->setPersistentStoreCoordinator(coordinator);
    newGadget(*context, "only in memory", 1);
    EXPECT_EQ(fetchAll(*context).size(), 1u);
    NSError error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.code(), NSObjectStoreGenericError);
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(ContextTest, RecordsInNoContextJoinOneContextOnly) {
    auto opened = openStore(path());
    auto other = openStore(folder_.string() + "/Other.sqlite");
    auto loose = Gadget::entityDescription()->instantiate();
    EXPECT_EQ(loose->managedObjectContext(), nullptr);
    loose->setValueForKey("name", Value("loose"));
    opened.context->insertObject(loose);
    EXPECT_TRUE(loose->isInserted());
    // The record already belongs to the first context, and a second one must refuse it rather than
    // take it over.
    EXPECT_THROW(other.context->insertObject(loose), NSException);
    // A value the attribute cannot take is refused, as key-value coding refuses it.
    EXPECT_THROW(loose->setValueForKey("kind", Value("seven")), NSException);
    // Text that reads as a number is converted, so "7" is stored as 7, whereas "seven" above
    // throws.
    loose->setValueForKey("kind", Value("7"));
    EXPECT_EQ(loose->valueForKey("kind"), Value(7));
}

TEST_F(ContextTest, RefreshedRecordIsAFaultUntilRead) {
    auto opened = openStore(path());
    auto gadget = newGadget(*opened.context, "saved", 1);
    ASSERT_TRUE(opened.context->save(nullptr));
    gadget->setValueForKey("name", Value("unsaved edit"));
    // Passing false discards the unsaved edit instead of merging it. The fault must be checked
    // before the name is read, because that read loads the row and ends the fault.
    opened.context->refreshObject(gadget, false);
    EXPECT_TRUE(gadget->isFault());
    EXPECT_FALSE(opened.context->hasChanges());
    EXPECT_EQ(gadget->valueForKey("name"), Value("saved"));
    EXPECT_FALSE(gadget->isFault());
}

}  // namespace
