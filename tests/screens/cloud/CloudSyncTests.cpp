/*
 * Checks how files move between the local folder and the cloud folder: upload one by one or in
 * bulk, eviction back to local, and rename and duplicate within the cloud. The conflict tests seed
 * both folders with the same name at chosen ages, hand the store its earlier query results and
 * then start the move. The later copy wins; with equal times and different bytes the move ends in
 * an error and the delegate is told. Completions are counted after settling, so a repeated call
 * fails the test.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tests/screens/cloud/CloudStoreTesting.h"

namespace {

namespace fs = std::filesystem;

struct SyncFixture : StoreFixture {
    void SetUp() override {
        StoreFixture::SetUp();
        makeCloudFolder();
        open();
    }
    // Gives both copies of a file their contents and modification times (seconds apart).
    void seed(const std::string& name, const std::string& cloud, int cloudAge, const std::string& local, int localAge) {
        // One clock reading serves both files, so equal ages give exactly equal times. Ages 10 and
        // 100 make the first copy 90 seconds newer.
        const auto now = fs::file_time_type::clock::now();
        writeFile(cloudPath(name), cloud);
        writeFile(localPath(name), local);
        // The times are set after both writes, because writing a file sets its time to the
        // present.
        fs::last_write_time(cloudPath(name), now - std::chrono::seconds(cloudAge));
        fs::last_write_time(localPath(name), now - std::chrono::seconds(localAge));
    }
    Heard upload(const std::string& name) {
        // The returned Heard is complete: finish() has waited for the first call and given a
        // second one time to arrive.
        return finish([&](auto completion) { store->uploadLocalDocumentToCloudWithName(name, completion); });
    }
    Heard evict(const std::string& name) {
        return finish([&](auto completion) { store->evictCloudDocumentWithName(name, completion); });
    }
};

TEST_F(SyncFixture, BulkUploadReportsHiddenFilesAndMovesTheRest) {
    // Each file holds its own name, so the contents in the cloud show which file was moved.
    for (const char* name : {"a.txt", "b.txt", ".secret"}) writeFile(localPath(name), name);
    // The progress line checked below is written to stderr, so logging is switched on and the
    // capture begins before the upload starts.
    store->setVerboseLogging(true);
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> handled;
    bool finished = false;
    testing::internal::CaptureStderr();
    store->uploadLocalOfflineDocumentsWithRepeatingHandler(
        [&](const std::string& name, const std::optional<NSError>& error) {
            // The closing handler must be the last call, so no file may be reported after it.
            EXPECT_FALSE(finished);
            if (error) {
                EXPECT_EQ(error->userInfo().get("FileName").stringValue(), name);
            }
            handled.emplace_back(name, error ? std::optional(error->code()) : std::nullopt);
        },
        [&] { finished = true; });
    waitFor([&] { return finished; });
    const std::string log = testing::internal::GetCapturedStderr();
    // The hidden file is reported first, with code 520, then the moved files in name order without
    // an error.
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, std::optional<std::int64_t>>>{
                           {".secret", 520}, {"a.txt", std::nullopt}, {"b.txt", std::nullopt}}));
    // The total of 3 includes .secret, although it isn't uploaded, and a.txt still counts as
    // number 1.
    EXPECT_NE(log.find("[iCloud] Uploading a.txt to iCloud (1 out of 3)"), std::string::npos) << log;
    EXPECT_EQ(readFile(cloudPath("a.txt")), "a.txt");
    // An upload is a move: the local copy is gone afterwards, while the refused .secret stays
    // where it was.
    EXPECT_FALSE(exists(localPath("a.txt")));
    EXPECT_TRUE(exists(localPath(".secret")));
}

TEST_F(SyncFixture, SingleUploadAndEvictionCompleteExactlyOnce) {
    writeFile(localPath("a.txt"), "a");
    Heard uploaded = upload("a.txt");
    EXPECT_EQ(uploaded.calls, 1);
    EXPECT_FALSE(uploaded.error);
    EXPECT_TRUE(uploaded.onMain);
    EXPECT_EQ(readFile(cloudPath("a.txt")), "a");

    // Eviction is the move back, so the file uploaded above ends up local again and leaves the
    // cloud.
    Heard evicted = evict("a.txt");
    EXPECT_EQ(evicted.calls, 1);
    EXPECT_FALSE(evicted.error);
    EXPECT_EQ(readFile(localPath("a.txt")), "a");
    EXPECT_FALSE(exists(cloudPath("a.txt")));

    // Failures, once each too.
    for (Heard failed : {upload("missing.txt"), evict("missing.txt"), evict("")}) {
        // The calls in the list have all finished by now, two with a missing name and one with an
        // empty name.
        EXPECT_EQ(failed.calls, 1);
        EXPECT_TRUE(failed.error);
    }
}

TEST_F(SyncFixture, AnUploadConflictIsSettledByDateThenByContents) {
    // cloud later: the local copy goes; local later: the cloud copy takes the local bytes.
    seed("older-here.txt", "cloud", 10, "local", 100);
    seed("newer-here.txt", "cloud", 100, "local", 10);
    store->setPreviousQueryResults({localPath("older-here.txt"), localPath("newer-here.txt")});
    Heard first = upload("older-here.txt");
    EXPECT_EQ(first.calls, 1);
    // Dropping the older local copy counts as success, even though nothing was written to the
    // cloud.
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(exists(localPath("older-here.txt")));
    EXPECT_EQ(readFile(cloudPath("older-here.txt")), "cloud");
    Heard second = upload("newer-here.txt");
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.error);
    EXPECT_EQ(readFile(cloudPath("newer-here.txt")), "local");

    // Same time, same bytes: the local copy goes; different bytes: the delegate decides.
    seed("same.txt", "same", 50, "same", 50);
    seed("torn.txt", "cloud side", 50, "local side", 50);
    store->setPreviousQueryResults({localPath("same.txt"), localPath("torn.txt")});
    EXPECT_FALSE(upload("same.txt").error);
    EXPECT_FALSE(exists(localPath("same.txt")));
    // Equal ages of 50 leave no later copy and the bytes differ, so neither side is chosen: the
    // completion gets code 200 and the delegate gets both versions.
    Heard torn = upload("torn.txt");
    EXPECT_EQ(torn.calls, 1);
    ASSERT_TRUE(torn.error);
    EXPECT_EQ(torn.error->code(), 200);
    ASSERT_EQ(delegate->conflicts.size(), 1u);
    // The pair follows the order of the delegate's arguments, cloud first and local second.
    const auto& [cloud, local] = delegate->conflicts[0];
    EXPECT_EQ(textOf(cloud.get("fileContents").asBytes()), "cloud side");
    EXPECT_EQ(textOf(local.get("fileContents").asBytes()), "local side");
    EXPECT_EQ(cloud.get("fileURL").stringValue(), NSURL::fileURLWithPath(cloudPath("torn.txt")).absoluteString());
    EXPECT_EQ(local.get("fileURL").stringValue(), NSURL::fileURLWithPath(localPath("torn.txt")).absoluteString());
    EXPECT_EQ(cloud.get("modifiedDate").asDate(), local.get("modifiedDate").asDate());
    // Both files are unchanged, so the user can still choose either one.
    EXPECT_EQ(readFile(cloudPath("torn.txt")), "cloud side");
    EXPECT_EQ(readFile(localPath("torn.txt")), "local side");

    // A delegate written for the older name still hears of it.
    delegate->takesConflicts = false;
    delegate->takesOlderConflicts = true;
    // Since neither copy changed, the same conflict comes up again, now with only the older
    // delegate method on offer.
    upload("torn.txt");
    EXPECT_EQ(delegate->olderConflicts.size(), 1u);
}

TEST_F(SyncFixture, BulkUploadReportsAnOverwriteWhenItsSaveIsDone) {
    seed("newer-here.txt", "cloud", 100, "local", 10);
    seed("older-here.txt", "cloud", 10, "local", 100);
    // Bare names are given here, where the single upload and eviction tests give full local paths.
    store->setPreviousQueryResults({"newer-here.txt", "older-here.txt"});
    std::vector<std::string> handled;
    bool finished = false;
    store->uploadLocalOfflineDocumentsWithRepeatingHandler(
        [&](const std::string& name, const std::optional<NSError>& error) {
            EXPECT_FALSE(error);
            handled.push_back(name);
        },
        [&] { finished = true; });
    // Nothing settles after this wait, so the overwritten cloud file must already be on disk when
    // the closing handler runs.
    waitFor([&] { return finished; });
    // Only the overwrite is reported. For older-here.txt the cloud copy wins, and its local copy
    // is removed without a call to the handler.
    EXPECT_EQ(handled, std::vector<std::string>{"newer-here.txt"});
    EXPECT_EQ(readFile(cloudPath("newer-here.txt")), "local");
    EXPECT_FALSE(exists(localPath("older-here.txt")));
}

TEST_F(SyncFixture, AnEvictionConflictKeepsTheNewerCopy) {
    seed("newer-here.txt", "cloud", 100, "local", 10);
    seed("older-here.txt", "cloud", 10, "local", 100);
    seed("torn.txt", "cloud side", 50, "local side", 50);
    store->setPreviousQueryResults({localPath("newer-here.txt"), localPath("older-here.txt"), localPath("torn.txt")});
    Heard newer = evict("newer-here.txt");
    EXPECT_EQ(newer.calls, 1);
    EXPECT_FALSE(newer.error);
    // The local copy is 90 seconds newer, so eviction keeps it and just removes the cloud copy.
    EXPECT_FALSE(exists(cloudPath("newer-here.txt")));
    EXPECT_EQ(readFile(localPath("newer-here.txt")), "local");
    Heard older = evict("older-here.txt");
    EXPECT_EQ(older.calls, 1);
    // Here the cloud copy is newer, so its bytes replace the local ones.
    EXPECT_EQ(readFile(localPath("older-here.txt")), "cloud");
    Heard torn = evict("torn.txt");
    EXPECT_EQ(torn.calls, 1);
    // With equal times and different bytes eviction ends like an upload does, with an error and
    // one report to the delegate.
    ASSERT_TRUE(torn.error);
    EXPECT_EQ(delegate->conflicts.size(), 1u);
}

TEST_F(SyncFixture, RenameNeverReplacesAndDuplicateOfAMissingNameIs404) {
    writeFile(cloudPath("a.txt"), "a");
    writeFile(cloudPath("b.txt"), "b");
    // Runs either operation to its end and answers the error code, or 0 when there was no error.
    auto run = [&](bool duplicate, const std::string& from, const std::string& to) {
        const Heard heard = finish([&](auto completion) {
            if (duplicate) store->duplicateOriginalDocument(from, to, completion);
            else store->renameOriginalDocument(from, to, completion);
        });
        EXPECT_EQ(heard.calls, 1);
        return heard.error ? heard.error->code() : 0;
    };
    // The target exists, so the rename is refused with 512 and both files keep their contents.
    EXPECT_EQ(run(false, "a.txt", "b.txt"), 512);
    EXPECT_EQ(readFile(cloudPath("a.txt")), "a");
    EXPECT_EQ(readFile(cloudPath("b.txt")), "b");
    EXPECT_EQ(run(true, "missing.txt", "c.txt"), 404);
    EXPECT_EQ(run(false, "missing.txt", "c.txt"), 404);
    // This works only if the two failed calls above left no c.txt behind, because a rename refuses
    // a target that exists.
    EXPECT_EQ(run(false, "a.txt", "c.txt"), 0);
    EXPECT_EQ(run(true, "c.txt", "d.txt"), 0);
    EXPECT_FALSE(exists(cloudPath("a.txt")));
    EXPECT_EQ(readFile(cloudPath("c.txt")), "a");
    EXPECT_EQ(readFile(cloudPath("d.txt")), "a");
    // The new lists arrive after the completions, so the test waits for the last one to match.
    // Calling back() is valid because open() has already waited for a first list.
    waitFor([&] { return delegate->lists.back().names == std::vector<std::string>{"b.txt", "c.txt", "d.txt"}; });
}

}  // namespace
