#include <gtest/gtest.h>

#include <atomic>

#include "platform/dispatch/DispatchSemaphore.h"
#include "screens/cloud/CloudDocumentError.h"
#include "screens/cloud/CloudFileList.h"
#include "tests/screens/cloud/CloudStoreTesting.h"

namespace {

// A file list of its own over a folder holding a.txt, started, its first list in.
class FileListFixture : public StoreFixture {
protected:
    std::shared_ptr<CloudFileList> startFileList() {
        makeCloudFolder();
        writeFile(cloudPath("a.txt"), "a");
        auto fileList = std::make_shared<CloudFileList>(std::make_shared<CloudStoreLog>());
        fileList->setDelegate(delegate);
        fileList->start();
        EXPECT_EQ(list(1), std::vector<std::string>{"a.txt"});
        return fileList;
    }
    // An update whose read is held once it has read its list, until release is signalled; back
    // once it has read.
    void updateHeldAfterItsRead(CloudFileList& fileList) {
        auto reads = std::make_shared<std::atomic<int>>(0);
        fileList.setListReadForTesting([reads, release = release]() mutable {
            if (reads->fetch_add(1) == 0) release.wait();
        });
        fileList.update(nullptr);
        ASSERT_TRUE(runUntil([&] { return reads->load() == 1; }));
    }
    DispatchSemaphore release;
};

TEST_F(StoreFixture, SignedOutEveryOperationCompletesOnceSayingICloudIsNotAvailable) {
    makeCloudFolder();
    writeFile(cloudPath("a.txt"), "a");
    writeFile(localPath("b.txt"), "b");
    open();
    UbiquityContainer::setAccountAvailableForTesting(false);

    std::map<std::string, Heard> heard;
    auto document = [&](const std::string& operation) {
        return [&heard, operation](CloudDocumentPtr, const Bytes&, const std::optional<NSError>& error) {
            heard[operation].completion()(error);
        };
    };
    store->saveAndCloseDocumentWithName("a.txt", bytesOf("x"), document("save and close"));
    store->saveChangesToDocumentWithName("a.txt", bytesOf("x"), document("save changes"));
    store->retrieveCloudDocumentWithName("a.txt", document("retrieve"));
    store->documentStateForFile("a.txt", [&](std::optional<unsigned> state, const std::string&, const std::optional<NSError>& error) {
        EXPECT_FALSE(state);
        heard["state"].completion()(error);
    });
    store->deleteDocumentWithName("a.txt", heard["delete"].completion());
    store->shareDocumentWithName("a.txt", [&](const std::optional<NSURL>& url, std::optional<Date>, const std::optional<NSError>& error) {
        EXPECT_FALSE(url);
        heard["share"].completion()(error);
    });
    store->deleteDocument("a.txt", heard["delete shorthand"].completion());
    store->retrieveDocuemnt("a.txt", [&](CloudDocumentPtr found) {
        EXPECT_FALSE(found);
        heard["retrieve shorthand"].completion()(CloudDocumentError::notAvailable());
    });
    store->uploadLocalOfflineDocumentsWithRepeatingHandler(
        [&](const std::string& name, const std::optional<NSError>& error) {
            EXPECT_EQ(name, "");
            heard["upload all"].completion()(error);
        },
        [&] { heard["upload all finished"].completion()(CloudDocumentError::notAvailable()); });
    store->uploadLocalDocumentToCloudWithName("b.txt", heard["upload"].completion());
    store->evictCloudDocumentWithName("a.txt", heard["evict"].completion());
    store->renameOriginalDocument("a.txt", "c.txt", heard["rename"].completion());
    store->duplicateOriginalDocument("a.txt", "c.txt", heard["duplicate"].completion());
    store->updateFiles();
    settle();

    EXPECT_EQ(heard.size(), 14u);
    for (const auto& [operation, outcome] : heard) {
        EXPECT_EQ(outcome.calls, 1) << operation;
        ASSERT_TRUE(outcome.error) << operation;
        EXPECT_EQ(outcome.error->code(), 401) << operation;
        EXPECT_EQ(outcome.error->localizedDescription(), "iCloud is not available.") << operation;
    }
    // The two shorthands said so in an alert each; nothing moved and no list came.
    EXPECT_EQ(alerts->messages().size(), 2u);
    EXPECT_EQ(readFile(cloudPath("a.txt")), "a");
    EXPECT_EQ(readFile(localPath("b.txt")), "b");
    EXPECT_FALSE(exists(cloudPath("c.txt")));
    EXPECT_FALSE(store->doesFileExistInCloud("a.txt"));
    EXPECT_FALSE(store->getListOfCloudFiles());
    EXPECT_FALSE(store->fileSize("a.txt"));
}

TEST_F(StoreFixture, EveryAvailabilityCheckAndSwitchReportsToTheDelegate) {
    open();
    ASSERT_TRUE(store->checkCloudAvailability());
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_TRUE(delegate->reports[0].available);
    EXPECT_TRUE(delegate->reports[0].token);
    ASSERT_TRUE(delegate->reports[0].container);
    EXPECT_EQ(delegate->reports[0].container->filePath(), home() + "/Cloud/");

    UbiquityContainer::setAccountAvailableForTesting(false);
    ASSERT_EQ(delegate->reports.size(), 2u);
    EXPECT_FALSE(delegate->reports[1].available);
    EXPECT_FALSE(delegate->reports[1].token);
    EXPECT_FALSE(store->quickCloudCheck());
    UbiquityContainer::setAccountAvailableForTesting(true);
    ASSERT_EQ(delegate->reports.size(), 3u);
    EXPECT_TRUE(delegate->reports[2].available);
}

TEST_F(StoreFixture, TheListShowsNamesWithADotAndPairsEveryRowWithItsItem) {
    makeCloudFolder();
    for (const char* name : {"b.pdf", "README", ".hidden.txt", "a.txt"}) writeFile(cloudPath(name), name);
    open();
    ASSERT_EQ(delegate->lists.size(), 1u);
    const auto& first = delegate->lists[0];
    EXPECT_EQ(first.items, (std::vector<std::string>{"a.txt", "b.pdf"}));
    EXPECT_EQ(first.names, (std::vector<std::string>{"a.txt", "b.pdf", ".hidden.txt"}));
    for (std::size_t i = 0; i < first.items.size(); ++i) EXPECT_EQ(first.items[i], first.names[i]);
}

TEST_F(StoreFixture, TwoChangesGiveTwoCallsEachWithTheWholeList) {
    makeCloudFolder();
    writeFile(cloudPath("a.txt"), "a");
    open();
    writeFile(scratch() + "/incoming", "b");
    std::filesystem::rename(scratch() + "/incoming", cloudPath("b.txt"));
    EXPECT_EQ(list(2), (std::vector<std::string>{"a.txt", "b.txt"}));
    writeFile(scratch() + "/incoming", "c");
    std::filesystem::rename(scratch() + "/incoming", cloudPath("c.txt"));
    EXPECT_EQ(list(3), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    settle();
    EXPECT_EQ(delegate->lists.size(), 3u);
}

// An update's read of the list can reach the main queue after a newer one: the query's gathering
// does not wait for a reader, and the reads run on a concurrent queue. The older list must not
// have the last word, or the browser stays without the files for good.
TEST_F(FileListFixture, AListReadBeforeANewerOneThatArrivesAfterItDoesNotReplaceIt) {
    auto fileList = startFileList();
    // The next read is held once it has read its list, until the newer list is in.
    ASSERT_NO_FATAL_FAILURE(updateHeldAfterItsRead(*fileList));

    // A new file, and the query gathers again: its list is read and sent while the first waits.
    writeFile(cloudPath("b.txt"), "b");
    fileList->query()->stopQuery();
    fileList->start();
    ASSERT_EQ(list(2), (std::vector<std::string>{"a.txt", "b.txt"}));

    release.signal();
    EXPECT_EQ(list(3), (std::vector<std::string>{"a.txt", "b.txt"})) << "the older read came last";
    EXPECT_EQ(delegate->lists[2].items, (std::vector<std::string>{"a.txt", "b.txt"}));
    fileList->stop();
}

TEST_F(StoreFixture, AnExtensionFromTheDelegateLimitsTheList) {
    makeCloudFolder();
    for (const char* name : {"a.txt", "b.pdf", "c.pdf.txt"}) writeFile(cloudPath(name), name);
    open();
    // The delegate is there before the query is built this time.
    const std::pair<std::optional<std::string>, std::vector<std::string>> cases[] = {
        {"pdf", {"b.pdf"}}, {"", {"a.txt", "b.pdf", "c.pdf.txt"}}, {std::nullopt, {"a.txt", "b.pdf", "c.pdf.txt"}}};
    for (const auto& [extension, expected] : cases) {
        delegate->extension = extension;
        store->query()->stopQuery();
        const std::size_t before = delegate->lists.size();
        store->enumerateCloudDocuments();
        EXPECT_EQ(list(before + 1), expected) << extension.value_or("(none)");
    }
    EXPECT_EQ(store->fileExtension(), "*");
}

// A query set in place of the store's own is the one the list is read from and heard from; the
// one it replaced, which has counted more scans, neither speaks nor outranks it.
TEST_F(StoreFixture, TheListIsReadFromTheQuerySetInPlaceOfTheFirst) {
    makeCloudFolder();
    for (const char* name : {"a.txt", "b.pdf"}) writeFile(cloudPath(name), name);
    open();
    writeFile(scratch() + "/incoming", "c");
    std::filesystem::rename(scratch() + "/incoming", cloudPath("c.txt"));
    EXPECT_EQ(list(2), (std::vector<std::string>{"a.txt", "b.pdf", "c.txt"}));

    const NSMetadataQueryPtr first = store->query();
    const auto second = std::make_shared<NSMetadataQuery>();
    store->setQuery(second);
    EXPECT_EQ(store->query(), second);
    EXPECT_FALSE(first->isStarted());
    delegate->extension = "pdf";
    store->enumerateCloudDocuments();
    EXPECT_TRUE(second->isStarted());
    EXPECT_EQ(list(3), std::vector<std::string>{"b.pdf"});

    // A change is heard once, from the new query.
    writeFile(scratch() + "/incoming", "d");
    std::filesystem::rename(scratch() + "/incoming", cloudPath("d.pdf"));
    EXPECT_EQ(list(4), (std::vector<std::string>{"b.pdf", "d.pdf"}));
    settle();
    EXPECT_EQ(delegate->lists.size(), 4u);

    // No query: an empty list, and no start.
    store->setQuery(nullptr);
    EXPECT_FALSE(second->isStarted());
    store->updateFiles();
    EXPECT_EQ(list(5), std::vector<std::string>{});
    store->enumerateCloudDocuments();
    settle();
    EXPECT_EQ(delegate->lists.size(), 5u);
}

// A read of the replaced query that reaches the main queue after the new query's first list.
TEST_F(FileListFixture, AListReadFromAReplacedQueryDoesNotReplaceTheNewQuerysList) {
    auto fileList = startFileList();
    // One more scan, so the replaced query has counted more than its replacement will.
    writeFile(scratch() + "/incoming", "b");
    std::filesystem::rename(scratch() + "/incoming", cloudPath("b.txt"));
    ASSERT_EQ(list(2), (std::vector<std::string>{"a.txt", "b.txt"}));

    ASSERT_NO_FATAL_FAILURE(updateHeldAfterItsRead(*fileList));

    delegate->extension = "pdf";
    fileList->setQuery(std::make_shared<NSMetadataQuery>());
    fileList->start();
    ASSERT_EQ(list(3), std::vector<std::string>{});

    release.signal();
    EXPECT_EQ(list(4), std::vector<std::string>{}) << "the replaced query's read came last";
    fileList->stop();
}

TEST_F(StoreFixture, SomethingThatIsNotAFolderAtDocumentsIsKeptAndNothingIsFound) {
    std::filesystem::create_directories(home() + "/Cloud");
    writeFile(UbiquityContainer::documentsPath(), "someone's notes");
    open();
    EXPECT_FALSE(store->ubiquitousDocumentsDirectoryURL());
    Heard deleted;
    store->deleteDocumentWithName("a.txt", deleted.completion());
    std::optional<NSError> saveError;
    store->saveAndCloseDocumentWithName("a.txt", bytesOf("x"), [&](CloudDocumentPtr, const Bytes&, const std::optional<NSError>& error) {
        saveError = error;
    });
    settle();
    ASSERT_TRUE(deleted.error);
    EXPECT_EQ(deleted.error->code(), 404);
    ASSERT_TRUE(saveError);
    EXPECT_EQ(saveError->code(), 100);
    EXPECT_EQ(readFile(UbiquityContainer::documentsPath()), "someone's notes");
}

TEST_F(StoreFixture, TheSharedStoreIsMadeOnceUntilATestResetsIt) {
    auto first = CloudDocumentStore::sharedCloud();
    EXPECT_EQ(CloudDocumentStore::sharedCloud(), first);
    EXPECT_TRUE(first->query()->isStarted());
    CloudDocumentStore::resetSharedCloudForTesting();
    EXPECT_FALSE(first->query()->isStarted());
    auto second = CloudDocumentStore::sharedCloud();
    EXPECT_NE(second, first);
    CloudDocumentStore::resetSharedCloudForTesting();
}

}  // namespace
