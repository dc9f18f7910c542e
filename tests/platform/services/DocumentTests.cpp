/*
 * Drives documents, coordinated writes, file versions and one metadata query against real files in
 * a scratch folder. Document steps answer through a completion handler, so tests start them
 * through finish(), which runs the run loop until the answer is in; only then do they look at the
 * file, the document's state and its collected errors. The text of a TextDocument is what a save
 * writes and what a load replaces. The coordination test uses plain threads instead, put in order
 * by semaphores.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/services/NSFileCoordinator.h"
#include "platform/services/NSFileVersion.h"
#include "platform/services/NSMetadataQuery.h"
#include "platform/services/UIDocument.h"
#include "tests/platform/services/CloudTesting.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// A document holding text, counting what the platform asks of it.
class TextDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    std::string text;
    // Counts requests for contents, so 0 after a close proves that nothing was saved.
    int writes = 0;
    std::vector<NSError> errors;

    // Never reports a failure, so a save that fails in these tests failed at the file and not
    // while producing its contents.
    std::optional<Bytes> contentsForType(const std::string&, NSError*) override {
        ++writes;
        return bytesOf(text);
    }
    bool loadFromContents(const Bytes& contents, const std::string&, NSError*) override {
        text = textOf(contents);
        return true;
    }
    // Only records the error and doesn't call the base class; tests read the list after the step
    // has finished.
    void handleError(const NSError& error, bool) override { errors.push_back(error); }
};

struct DocumentFixture : CloudHome {
    // Each call makes a new object, so two documents on one path share the file but not their text
    // or errors.
    std::shared_ptr<TextDocument> document(const std::string& path) {
        return std::make_shared<TextDocument>(NSURL::fileURLWithPath(path));
    }
    // Runs one document step and answers its outcome, checking it came on the main thread.
    template <class Step>
    bool finish(Step step) {
        // Empty means not answered yet. A plain bool couldn't tell that from an answer of false,
        // and the wait below must end on failure too.
        std::optional<bool> outcome;
        // The step has to hand this callable to the document as its completion handler. It writes
        // to a local of finish(), so it must run before finish() returns.
        step([&](bool success) {
            EXPECT_TRUE(DispatchQueue::isMainThread());
            outcome = success;
        });
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. A step that never answers fails the test here and then counts as false.
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(false);
    }
};

TEST_F(DocumentFixture, CreatesOpensAndOverwritesButNeverCreatesOverAFile) {
    const std::string path = scratch() + "/notes.txt";
    auto created = document(path);
    EXPECT_EQ(created->documentState(), UIDocumentStateClosed);
    created->text = "first";
    ASSERT_TRUE(finish([&](auto done) { created->saveToURL(created->fileURL(), UIDocumentSaveOperation::ForCreating, done); }));
    EXPECT_EQ(readFile(path), "first");
    // A successful creation leaves the document in the normal state without a separate open.
    EXPECT_EQ(created->documentState(), UIDocumentStateNormal);

    // A fresh object starts with empty text, so "first" can only have come from the disk.
    auto opened = document(path);
    ASSERT_TRUE(finish([&](auto done) { opened->openWithCompletionHandler(done); }));
    EXPECT_EQ(opened->text, "first");
    EXPECT_EQ(opened->documentState(), UIDocumentStateNormal);

    auto clash = document(path);
    clash->text = "second";
    EXPECT_FALSE(finish([&](auto done) { clash->saveToURL(clash->fileURL(), UIDocumentSaveOperation::ForCreating, done); }));
    // ASSERT, since the next line indexes the list.
    ASSERT_EQ(clash->errors.size(), 1u);
    EXPECT_EQ(clash->errors[0].code(), NSFileWriteFileExistsError);
    // The state is a set of bits, so the error bit is tested by mask and other bits may be set
    // beside it.
    EXPECT_TRUE(clash->documentState() & UIDocumentStateSavingError);
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch()), {}), 2);  // the file and the home: no leftovers

    // The same document may try again after a refusal, and the successful save clears the error
    // bit.
    EXPECT_TRUE(finish([&](auto done) { clash->saveToURL(clash->fileURL(), UIDocumentSaveOperation::ForOverwriting, done); }));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_FALSE(clash->documentState() & UIDocumentStateSavingError);
}

TEST_F(DocumentFixture, ClosingSavesUnsavedChangesOnly) {
    const std::string path = scratch() + "/notes.txt";
    writeFile(path, "old");
    auto untouched = document(path);
    // Closing a document that was never opened or changed still succeeds.
    EXPECT_TRUE(finish([&](auto done) { untouched->closeWithCompletionHandler(done); }));
    EXPECT_EQ(untouched->writes, 0);

    auto changed = document(path);
    changed->text = "new";
    // Assigning text is invisible to the base class; this count is what makes the close below
    // write.
    changed->updateChangeCount(UIDocumentChangeKind::Done);
    EXPECT_TRUE(changed->hasUnsavedChanges());
    EXPECT_TRUE(finish([&](auto done) { changed->closeWithCompletionHandler(done); }));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_FALSE(changed->hasUnsavedChanges());
    EXPECT_EQ(changed->documentState(), UIDocumentStateClosed);
}

TEST_F(DocumentFixture, OpeningAMissingFileFailsThroughHandleError) {
    auto missing = document(scratch() + "/missing.txt");
    EXPECT_FALSE(finish([&](auto done) { missing->openWithCompletionHandler(done); }));
    ASSERT_EQ(missing->errors.size(), 1u);
    EXPECT_EQ(missing->errors[0].code(), NSFileReadNoSuchFileError);
    // Compared for equality, not by mask: a failed open adds no other bit to the closed state.
    EXPECT_EQ(missing->documentState(), UIDocumentStateClosed);
}

TEST_F(DocumentFixture, MarkedFilesComeUpInTheirMarkedState) {
    const std::string path = scratch() + "/shared.txt";
    // The mark belongs to the path, not to an object: the document made on the next line picks it
    // up. Passing nullopt removes it again.
    UIDocument::markFileForTesting(path, UIDocumentStateInConflict);
    EXPECT_EQ(document(path)->documentState(), UIDocumentStateInConflict);
    UIDocument::markFileForTesting(path, std::nullopt);
    EXPECT_EQ(document(path)->documentState(), UIDocumentStateClosed);
}

TEST_F(DocumentFixture, UndoableChangesCountAsChanges) {
    auto edited = document(scratch() + "/edited.txt");
    NSUndoManager& undo = edited->undoManager();
    edited->text = "b";
    undo.registerUndo([edited] {
        edited->text = "a";
        // Registered while the undo is running, so it becomes the redo step. Without it canRedo()
        // would have nothing to offer.
        edited->undoManager().registerUndo([edited] { edited->text = "b"; });
    });
    undo.setActionName("Typing");
    // Nobody called updateChangeCount: registering the undo counted the change. Undoing takes it
    // back and redoing counts it again, so the answers run true, false, true.
    EXPECT_TRUE(edited->hasUnsavedChanges());
    EXPECT_EQ(undo.undoActionName(), "Typing");

    undo.undo();
    EXPECT_EQ(edited->text, "a");
    EXPECT_FALSE(edited->hasUnsavedChanges());
    EXPECT_TRUE(undo.canRedo());
    // The name set for the undo step carries over to its redo.
    EXPECT_EQ(undo.redoActionName(), "Typing");
    undo.redo();
    EXPECT_EQ(edited->text, "b");
    EXPECT_TRUE(edited->hasUnsavedChanges());
}

TEST_F(DocumentFixture, CoordinatedWritersOfOnePathTakeTurns) {
    const NSURL shared = NSURL::fileURLWithPath(scratch() + "/shared.txt");
    const NSURL other = NSURL::fileURLWithPath(scratch() + "/other.txt");
    DispatchSemaphore holding, release, otherDone, secondDone;
    std::atomic<bool> secondEntered{false};
    // Keeps shared.txt claimed until the test signals release, which gives the checks below a
    // fixed span to look at.
    std::thread first([&] {
        NSFileCoordinator().coordinateWritingItemAtURL(shared, NSFileCoordinator::ForDeleting, nullptr, [&](const NSURL&) {
            holding.signal();
            release.wait();
        });
    });
    // The first writer must be inside before the second starts, or the second could claim
    // shared.txt first and enter at once.
    ASSERT_TRUE(holding.wait(waitCeiling()));
    // Claims two paths for one move. other.txt is free but the destination is held, so the
    // accessor must wait until both can be had.
    std::thread second([&] {
        NSFileCoordinator().coordinateWritingItemAtURL(other, NSFileCoordinator::ForMoving, shared, NSFileCoordinator::ForReplacing,
                                                       nullptr, [&](const NSURL&, const NSURL&) { secondEntered = true; });
        secondDone.signal();
    });
    // Finishing while the first writer still holds its path shows that writers wait per path and
    // not for one common lock.
    std::thread third([&] {
        NSFileCoordinator().coordinateWritingItemAtURL(NSURL::fileURLWithPath(scratch() + "/third.txt"), 0, nullptr,
                                                       [&](const NSURL&) {});
        otherDone.signal();
    });
    // Another path is free while the shared one is held; the shared one is not.
    EXPECT_TRUE(otherDone.wait(waitCeiling()));
    // Timing can't make this fail wrongly: release hasn't been signalled yet, so the first writer
    // still holds the path however late the second thread runs.
    EXPECT_FALSE(secondEntered);
    // Has to come before the joins, as the first thread doesn't end without it and the second
    // waits for the first.
    release.signal();
    EXPECT_TRUE(secondDone.wait(waitCeiling()));
    EXPECT_TRUE(secondEntered);
    first.join();
    second.join();
    third.join();
}

TEST_F(DocumentFixture, ACoordinatedDeleteIsInTheQueryResultsWhenItReturns) {
    makeCloudFolder();
    writeFile(cloudPath("gone.txt"), "x");
    auto query = std::make_shared<NSMetadataQuery>();
    query->setSearchScopes({NSMetadataQueryUbiquitousDocumentsScope});
    query->setNameLikePattern("*");
    ASSERT_TRUE(query->startQuery());
    // The count is checked only after gathering, so that the later 0 means a removal and not a
    // list still being filled.
    ASSERT_TRUE(runUntil([&] { return !query->isGathering(); }));
    ASSERT_EQ(query->resultCount(), 1u);
    NSFileCoordinator().coordinateWritingItemAtURL(NSURL::fileURLWithPath(cloudPath("gone.txt")), NSFileCoordinator::ForDeleting,
                                                   nullptr, [](const NSURL& url) {
                                                       NSFileManager::defaultManager().removeItemAtPath(*url.filePath());
                                                   });
    // No run loop turn lies between the delete and this check, so the results must be updated
    // before the coordinated call returns.
    EXPECT_EQ(query->resultCount(), 0u);
    query->stopQuery();
}

TEST_F(DocumentFixture, AFileHasItsCurrentVersionOnly) {
    const std::string path = scratch() + "/versioned.txt";
    const NSURL url = NSURL::fileURLWithPath(path);
    // Without a file there is no current version, and the answer is null.
    EXPECT_EQ(NSFileVersion::currentVersionOfItemAtURL(url), nullptr);
    writeFile(path, "v1");
    const NSFileVersionPtr current = NSFileVersion::currentVersionOfItemAtURL(url);
    ASSERT_NE(current, nullptr);
    // Compares the versions themselves, not the pointers, so two lookups of an unchanged file must
    // be equal.
    EXPECT_EQ(*current, *NSFileVersion::currentVersionOfItemAtURL(url));
    EXPECT_EQ(current->localizedName(), "versioned.txt");
    EXPECT_TRUE(NSFileVersion::otherVersionsOfItemAtURL(url).empty());
    EXPECT_TRUE(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url).empty());
    // Having nothing to remove counts as success.
    EXPECT_TRUE(NSFileVersion::removeOtherVersionsOfItemAtURL(url));

    // Replacing a file by its own current version must leave its contents intact, not empty it.
    EXPECT_TRUE(current->replaceItemAtURL(url));
    EXPECT_EQ(readFile(path), "v1");
    const std::string copy = scratch() + "/copy.txt";
    writeFile(copy, "other");
    // The target may be a different file: copy.txt loses "other" and takes the version's "v1".
    EXPECT_TRUE(current->replaceItemAtURL(NSURL::fileURLWithPath(copy)));
    EXPECT_EQ(readFile(copy), "v1");
}

}  // namespace
