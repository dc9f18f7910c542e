/*
 * Drives a cloud document store through saving, retrieving, deleting, renaming, sharing,
 * monitoring and version lookup, and checks the result against files on disk, completions,
 * recorded alerts and the delegate's lists. The fixture opens a store before each test, and its
 * helpers start one operation, wait for its completion, then settle so that a second completion
 * would be counted. One test opens no store of its own and goes through the shared one, reached by
 * class name and through the previewer's source. The last two tests need no store and check a
 * document's state text and its undo.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/services/UIDocument.h"
#include "screens/cloud/CloudDocumentError.h"
#include "platform/foundation/Class.h"
#include "screens/cloud/CloudPreviewSource.h"
#include "tests/screens/cloud/CloudStoreTesting.h"

namespace {

// What a document operation's completion carried.
struct DocumentOutcome {
    // Counts calls rather than noting that one came, so a completion that runs twice fails the
    // check in the helpers.
    int calls = 0;
    CloudDocumentPtr document;
    std::string contents;
    std::optional<NSError> error;

    // The callback writes through `this`, so the outcome must stay alive and in place until the
    // store has made its last call. Each call overwrites the fields of the one before.
    CloudDocumentStore::DocumentCompletion completion() {
        return [this](CloudDocumentPtr d, const Bytes& c, const std::optional<NSError>& e) {
            ++calls;
            document = d;
            contents = textOf(c);
            error = e;
        };
    }
};

struct DocumentStoreFixture : StoreFixture {
    void SetUp() override {
        StoreFixture::SetUp();
        // The folder has to be there before open(), which waits until the store knows its
        // container and the delegate has its first list.
        makeCloudFolder();
        open();
    }
    DocumentOutcome save(const std::string& name, const std::string& text) {
        DocumentOutcome outcome;
        store->saveAndCloseDocumentWithName(name, bytesOf(text), outcome.completion());
        // EXPECT is used because the ASSERT macros return without a value and so can't be used in
        // a function that returns one.
        EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        // The wait ends at the first call; settling gives a second one time to arrive before the
        // count is checked.
        settle();
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
    DocumentOutcome retrieve(const std::string& name) {
        DocumentOutcome outcome;
        store->retrieveCloudDocumentWithName(name, outcome.completion());
        EXPECT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        settle();
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
    std::optional<NSError> remove(const std::string& name) {
        // finish() does the waiting and settling here, and `heard` holds the count and the last
        // error.
        const Heard heard = finish([&](auto completion) { store->deleteDocumentWithName(name, completion); });
        EXPECT_EQ(heard.calls, 1);
        return heard.error;
    }
};

TEST_F(DocumentStoreFixture, SavesNewAndOverAnExistingNameAndRetrievesTheBytes) {
    DocumentOutcome created = save("notes.txt", "one");
    EXPECT_FALSE(created.error);
    ASSERT_TRUE(created.document);
    EXPECT_EQ(created.contents, "one");
    // Saving through this call ends with the document closed, although the completion still hands
    // it over.
    EXPECT_EQ(created.document->documentState(), UIDocumentStateClosed);
    EXPECT_EQ(readFile(cloudPath("notes.txt")), "one");

    EXPECT_FALSE(save("notes.txt", "two, longer").error);
    EXPECT_EQ(readFile(cloudPath("notes.txt")), "two, longer");
    const DocumentOutcome retrieved = retrieve("notes.txt");
    EXPECT_FALSE(retrieved.error);
    EXPECT_EQ(retrieved.contents, "two, longer");
    EXPECT_EQ(retrieved.document->localizedName(), "notes.txt");

    EXPECT_TRUE(store->doesFileExistInCloud("notes.txt"));
    // The second save replaced the first: "two, longer" is 11 bytes, while "one" would give 3.
    EXPECT_EQ(store->fileSize("notes.txt"), 11u);
    EXPECT_TRUE(store->fileModifiedDate("notes.txt"));
    // A name with no file gives an empty optional, not a default date.
    EXPECT_FALSE(store->fileModifiedDate("other.txt"));
    int stateCalls = 0;
    store->documentStateForFile("notes.txt", [&](std::optional<unsigned> state, const std::string& text, const std::optional<NSError>& error) {
        ++stateCalls;
        // The state is the raw bit value, 1 for closed, and comes with the text for the same bits.
        EXPECT_EQ(state, 1u);
        EXPECT_EQ(text, "Document is closed");
        EXPECT_FALSE(error);
    });
    EXPECT_EQ(stateCalls, 1);  // before the call returned
    const auto listed = store->getListOfCloudFiles();
    ASSERT_TRUE(listed);
    // Two saves under one name leave one entry in the list.
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().filePath(), cloudPath("notes.txt"));
}

TEST_F(DocumentStoreFixture, SaveChangesCreatesANewFileAndLeavesAnOpenOneToItsDocument) {
    DocumentOutcome outcome;
    store->saveChangesToDocumentWithName("draft.txt", bytesOf("draft"), outcome.completion());
    waitFor([&] { return outcome.calls > 0; });
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(readFile(cloudPath("draft.txt")), "draft");

    DocumentOutcome changed;
    // The first call left draft.txt open, so this one only changes the contents of the open
    // document. Nothing is waited for before the count is checked.
    store->saveChangesToDocumentWithName("draft.txt", bytesOf("edited"), changed.completion());
    EXPECT_EQ(changed.calls, 1);  // at once: the document saves it when it closes
    ASSERT_TRUE(changed.document);
    EXPECT_TRUE(changed.document->hasUnsavedChanges());
    bool closed = false;
    // Closing is what writes the pending change, so the file is read only after the close handler
    // has run.
    changed.document->closeWithCompletionHandler([&](bool) { closed = true; });
    waitFor([&] { return closed; });
    EXPECT_EQ(readFile(cloudPath("draft.txt")), "edited");
}

TEST_F(DocumentStoreFixture, RetrievingAMissingNameCreatesItButThePreviewersFetchRefusesAndCreatesNothing) {
    const DocumentOutcome created = retrieve("new.txt");
    EXPECT_FALSE(created.error);
    EXPECT_EQ(created.contents, "");
    EXPECT_TRUE(exists(cloudPath("new.txt")));

    // Starts as a document that isn't null, so that the null handed over for a missing file can be
    // told from no answer yet. The path is never opened.
    CloudDocumentPtr handed = std::make_shared<CloudDocument>(NSURL::fileURLWithPath("/"));
    store->retrieveDocuemnt("other.txt", [&](CloudDocumentPtr document) { handed = document; });
    waitFor([&] { return handed == nullptr; });
    EXPECT_FALSE(exists(cloudPath("other.txt")));
    ASSERT_EQ(alerts->messages().size(), 1u);
    EXPECT_TRUE(alerts->messages()[0].isError);
    // The whole error: its domain (a sentence of its own), code and user info.
    const std::string shown = alerts->messages()[0].message;
    // rfind with position 0 looks only at the start of the string, so this is a prefix check; the
    // rest of the domain holds a path that differs between runs.
    EXPECT_EQ(shown.rfind("Error Domain=The document, other.txt, does not exist at path: ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" Code=404 "), std::string::npos) << shown;

    writeFile(cloudPath("there.txt"), "here");
    store->retrieveDocuemnt("there.txt", [&](CloudDocumentPtr document) { handed = document; });
    // `handed` is null after the refusal above, so here the wait is the other way round, for a
    // document to arrive.
    waitFor([&] { return handed != nullptr; });
    EXPECT_EQ(textOf(handed->contents()), "here");
    // Still the one alert from other.txt: a fetch that succeeds shows nothing.
    EXPECT_EQ(alerts->messages().size(), 1u);
}

TEST_F(DocumentStoreFixture, RetrieveAnswersEveryDocumentStateOnce) {
    const struct {
        // The state is put on the file before it is retrieved; `code` is empty where no error is
        // expected, and `text` is the start of the error's description.
        unsigned state;
        std::optional<std::int64_t> code;
        const char* text;
    } cases[] = {
        {UIDocumentStateInConflict, 200, "The iCloud document, shared.txt, is in conflict. Please resolve this conflict before editing the document."},
        {UIDocumentStateEditingDisabled, std::nullopt, ""},
        {UIDocumentStateSavingError, 200, "retrieveCloudDocumentWithName:completion: error while retrieving document, "},
    };
    writeFile(cloudPath("shared.txt"), "contents");
    for (const auto& c : cases) {
        // The mark belongs to the path, so each pass replaces the state set by the one before.
        UIDocument::markFileForTesting(cloudPath("shared.txt"), c.state);
        const DocumentOutcome outcome = retrieve("shared.txt");
        // A document is handed over in each of the three states, also when an error comes with it.
        ASSERT_TRUE(outcome.document) << c.state;
        // Turns a missing error into an empty optional, so one comparison covers both outcomes:
        // 200 for a conflict, empty for disabled editing.
        EXPECT_EQ(outcome.error ? std::optional(outcome.error->code()) : std::nullopt, c.code) << c.state;
        if (outcome.error) {
            EXPECT_EQ(outcome.error->localizedDescription().rfind(c.text, 0), 0u) << outcome.error->localizedDescription();
            EXPECT_EQ(outcome.error->userInfo().get("FileURL").stringValue(), NSURL::fileURLWithPath(cloudPath("shared.txt")).absoluteString());
        }
    }
    // The previewer's fetch of a document in conflict ends in an alert and no document.
    UIDocument::markFileForTesting(cloudPath("shared.txt"), UIDocumentStateInConflict);
    // The expected answer is a null document, so a separate flag has to show that the callback
    // ran.
    bool called = false;
    store->retrieveDocuemnt("shared.txt", [&](CloudDocumentPtr document) {
        called = true;
        EXPECT_FALSE(document);
    });
    waitFor([&] { return called; });
    // Just this fetch raised an alert. The two errors in the loop above went to their completions
    // alone.
    EXPECT_EQ(alerts->messages().size(), 1u);
    // The mark is set through the class and not through this store, so the test removes it itself.
    UIDocument::markFileForTesting(cloudPath("shared.txt"), std::nullopt);
}

TEST_F(DocumentStoreFixture, DeletingAMissingNameGives404WithTheURLLookedFor) {
    const std::optional<NSError> error = remove("missing.txt");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 404);
    // The user info names the URL that was looked for, so a caller can tell which file was
    // missing.
    EXPECT_EQ(error->userInfo().get("FileURL").stringValue(), NSURL::fileURLWithPath(cloudPath("missing.txt")).absoluteString());
    EXPECT_EQ(error->domain(), "The document, missing.txt, does not exist at path: " +
                                   NSURL::fileURLWithPath(cloudPath("missing.txt")).absoluteString());

    // The browser's delete, started on the main queue where the store lives, shows it, then
    // hands it on there.
    Heard heard;
    store->deleteDocument("missing.txt", heard.completion());
    waitFor([&] { return heard.calls == 1; });
    EXPECT_TRUE(heard.onMain);
    // One alert after two failed deletes: deleteDocumentWithName only reports to its completion,
    // while deleteDocument also shows the error.
    ASSERT_EQ(alerts->messages().size(), 1u);
    EXPECT_EQ(alerts->messages()[0].title, "Error");
}

TEST_F(DocumentStoreFixture, ADeletesNewListReachesTheDelegateBeforeItsCompletion) {
    save("a.txt", "a");
    save("b.txt", "b");
    std::vector<std::string> listWhenDone;
    Heard heard;
    // The list is read inside the completion, because reading it after the wait would also pass if
    // the delegate heard of the change later than the caller.
    store->deleteDocumentWithName("a.txt", [&](const std::optional<NSError>& error) {
        // Makes a new callback on the same Heard and runs it at once, so the count and the error
        // are still recorded.
        heard.completion()(error);
        listWhenDone = delegate->lists.back().names;
    });
    waitFor([&] { return heard.calls == 1; });
    EXPECT_FALSE(heard.error);
    EXPECT_EQ(listWhenDone, std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(exists(cloudPath("a.txt")));
}

TEST_F(DocumentStoreFixture, NamesThatAreNotPlainFileNamesAreRefused) {
    // Stands outside the documents folder and is read again after the loop, to show that no save,
    // delete or rename changed it.
    writeFile(home() + "/Cloud/outside.txt", "keep");
    // An empty name gives code 1; a dot name, a name with a slash or one with a zero byte gives 2.
    // The length 7 keeps the whole of the last name, a, zero byte, b.txt; without it the string
    // would end at the zero byte and be the valid name "a".
    const std::pair<std::string, std::int64_t> cases[] = {
        {"", 1}, {".", 2}, {"..", 2}, {"../outside.txt", 2}, {"a/b.txt", 2}, {std::string("a\0b.txt", 7), 2}};
    for (const auto& [name, code] : cases) {
        const DocumentOutcome saved = save(name, "x");
        ASSERT_TRUE(saved.error) << name;
        EXPECT_EQ(saved.error->code(), code) << name;
        const std::optional<NSError> deleted = remove(name);
        ASSERT_TRUE(deleted) << name;
        EXPECT_EQ(deleted->code(), code) << name;
        // Gives the rename a source that exists, so its error can only be about the new name.
        save("plain.txt", "p");
        // The capture `&name = name` is there because a lambda can't capture a structured binding
        // directly before C++20.
        const Heard renamed = finish([&, &name = name](auto completion) { store->renameOriginalDocument("plain.txt", name, completion); });
        EXPECT_EQ(renamed.calls, 1);
        ASSERT_TRUE(renamed.error) << name;
        EXPECT_EQ(renamed.error->code(), code) << name;
        // False for "." and ".." as well, although both lead to directories that exist.
        EXPECT_FALSE(store->doesFileExistInCloud(name)) << name;
    }
    EXPECT_EQ(readFile(home() + "/Cloud/outside.txt"), "keep");
    // The refused renames left their source in place with its contents.
    EXPECT_EQ(readFile(cloudPath("plain.txt")), "p");
}

TEST_F(DocumentStoreFixture, SharingHandsOutARecordedLink) {
    save("report.pdf", "%PDF-");
    int calls = 0;
    std::optional<NSURL> link;
    std::optional<Date> expiry;
    store->shareDocumentWithName("report.pdf", [&](const std::optional<NSURL>& url, std::optional<Date> expires, const std::optional<NSError>& error) {
        ++calls;
        link = url;
        expiry = expires;
        EXPECT_FALSE(error);
    });
    waitFor([&] { return calls == 1; });
    ASSERT_TRUE(link);
    EXPECT_TRUE(expiry);
    // The container keeps a record of what was published, so the link handed to the caller can be
    // compared with the one really made.
    ASSERT_EQ(UbiquityContainer::publishedURLs().size(), 1u);
    EXPECT_EQ(UbiquityContainer::publishedURLs()[0].url, link->absoluteString());

    std::optional<NSError> missing;
    store->shareDocumentWithName("missing.pdf", [&](const std::optional<NSURL>&, std::optional<Date>, const std::optional<NSError>& error) {
        missing = error;
    });
    // Waits for the error itself, since a missing file has no link to wait for.
    waitFor([&] { return missing.has_value(); });
    EXPECT_EQ(missing->code(), 404);
}

TEST_F(DocumentStoreFixture, MonitoringFollowsEveryDocumentOfTheFileUntilStopped) {
    save("watched.txt", "w");
    int changes = 0;
    // Only the address matters: it identifies the observer, and the same address has to be given
    // again to stop monitoring.
    int target = 0;
    // Monitoring a file that doesn't exist is refused with false, and its handler is never needed.
    EXPECT_FALSE(store->monitorDocumentStateForFile("missing.txt", &target, [&](const NSNotification&) {}));
    ASSERT_TRUE(store->monitorDocumentStateForFile("watched.txt", &target, [&](const NSNotification&) { ++changes; }));
    retrieve("watched.txt");  // opening takes the document out of the closed state
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(store->stopMonitoringDocumentStateChangesForFile("watched.txt", &target));
    // Opens the file just as before, but the count stays at 1 because the observer has been
    // removed.
    retrieve("watched.txt");
    EXPECT_EQ(changes, 1);
}

TEST_F(DocumentStoreFixture, AFileHasOneVersionAndResolvingKeepsIt) {
    save("v.txt", "kept");
    const auto versions = store->findUnresolvedConflictingVersionsOfFile("v.txt");
    ASSERT_TRUE(versions);
    // The list holds one version even though nothing is in conflict, and that version can be
    // passed straight to the resolve call.
    ASSERT_EQ(versions->size(), 1u);
    store->resolveConflictForFile("v.txt", versions->front());
    EXPECT_EQ(readFile(cloudPath("v.txt")), "kept");
    // A missing file gives no list at all, which differs from an empty list.
    EXPECT_FALSE(store->findUnresolvedConflictingVersionsOfFile("missing.txt"));
}

// Built on StoreFixture and without open(), so `store` stays null and every call goes to the
// shared store, which TearDown resets.
TEST_F(StoreFixture, AtStartUpTheSharedStoreServesScreenSavesAndThePreviewer) {
    makeCloudFolder();
    writeFile(cloudPath("shown.txt"), "shown");
    CloudDocumentStore::registerAtStartUp();

    // A screen's save finds the store by name.
    const auto saving = Class<CloudDocumentSaving>::named("CloudDocumentStore").create();
    // Creating the class by name must give the shared store itself, not a second one. The cast
    // brings both pointers to the same interface so that they can be compared.
    ASSERT_EQ(saving, std::dynamic_pointer_cast<CloudDocumentSaving>(CloudDocumentStore::sharedCloud()));
    // Creating the store doesn't wait for its container, so the test does before it saves.
    waitFor([] { return CloudDocumentStore::sharedCloud()->ubiquitousContainerURL().has_value(); });
    // A vector of optionals keeps "not called" (empty) apart from "called without an error" (one
    // empty entry).
    std::vector<std::optional<NSError>> saved;
    saving->saveAndCloseDocumentWithName("chart.png", bytesOf("png"), [&](const std::optional<NSError>& error) { saved.push_back(error); });
    waitFor([&] { return !saved.empty(); });
    EXPECT_FALSE(saved[0]);
    EXPECT_EQ(readFile(cloudPath("chart.png")), "png");

    // The previewer's fetch: the document's URL, or nothing after an alert.
    const auto source = CloudDocumentSource::sharedSource();
    ASSERT_NE(std::dynamic_pointer_cast<CloudPreviewSource>(source), nullptr);
    EXPECT_EQ(source->ubiquitousDocumentsDirectoryURL()->filePath(), UbiquityContainer::documentsPath() + "/");
    // The two answers may come in either order, so they are kept by name, with a list for each to
    // show a repeated answer.
    std::map<std::string, std::vector<std::optional<NSURL>>> answers;
    for (const char* name : {"shown.txt", "missing.txt"})
        source->retrieveDocuemnt(name, [&answers, name](std::optional<NSURL> url) { answers[name].push_back(url); });
    waitFor([&] { return answers.size() == 2; });
    // The wait above counts names, not calls; settling lets a second answer for the same name show
    // up in the sizes below.
    settle();
    ASSERT_EQ(answers["shown.txt"].size(), 1u);
    ASSERT_TRUE(answers["shown.txt"][0]);
    EXPECT_EQ(answers["shown.txt"][0]->filePath(), cloudPath("shown.txt"));
    ASSERT_EQ(answers["missing.txt"].size(), 1u);
    EXPECT_FALSE(answers["missing.txt"][0]);
    EXPECT_EQ(alerts->messages().size(), 1u);
    EXPECT_FALSE(exists(cloudPath("missing.txt")));
    // The source is shared by the whole process, so it is taken out again before other tests run.
    CloudDocumentSource::registerSource(nullptr);
}

TEST(CloudDocumentStates, DescribeEveryBitInOrder) {
    // The texts of the set bits are joined from the lowest bit up with nothing between them: 3 is
    // 1 + 2, closed then in conflict, and 12 is 4 + 8, saving error then editing disabled. Zero
    // has a text of its own.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "Document state is normal"},
        {1, "Document is closed"},
        {3, "Document is closedDocument is in conflict"},
        {12, "Document is experiencing saving errorDocument editing is disbled"},
    };
    for (const auto& [state, text] : cases) EXPECT_EQ(CloudDocument::stateDescription(state), text);
}

TEST(CloudDocumentData, ChangesAreUndoableAndCountAsChanges) {
    // The document is neither opened nor saved here, so no file is needed at this path.
    auto document = std::make_shared<CloudDocument>(NSURL::fileURLWithPath("/tmp/none.txt"));
    EXPECT_TRUE(document->contents().empty());
    document->setDocumentData(bytesOf("new"));
    EXPECT_EQ(textOf(document->contents()), "new");
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(document->undoManager().undoActionName(), "Data Change");
    document->undoManager().undo();
    // Undo brings back the empty contents and also takes back the change count, so the document
    // has nothing left to save.
    EXPECT_TRUE(document->contents().empty());
    EXPECT_FALSE(document->hasUnsavedChanges());
}

}  // namespace
