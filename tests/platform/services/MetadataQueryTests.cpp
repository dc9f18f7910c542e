/*
 * Checks which files of the cloud documents folder a metadata query lists and how it reports later
 * changes. start() registers the observers, starts the query and waits for the first gathering;
 * after that, each update notification records the names the query holds at that moment. Tests
 * change real files, then either call catchUp(), which announces the change, or wait with
 * runUntil() for the query to notice by itself. A test calls start() once, because it waits for a
 * gathering count of exactly 1.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/services/NSMetadataQuery.h"
#include "tests/platform/services/CloudTesting.h"

namespace {

// Keeps the order of the results, so comparing names also checks the sorting.
std::vector<std::string> namesOf(const std::vector<NSMetadataItemPtr>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item->fileSystemName());
    return names;
}

struct QueryFixture : CloudHome {
    NSMetadataQueryPtr query = std::make_shared<NSMetadataQuery>();
    int gathered = 0;
    std::vector<std::vector<std::string>> updates;  // the names at each update
    // Kept for TearDown, because the handlers capture this fixture and must not outlive it.
    std::vector<NSNotificationCenter::Token> tokens;

    // The observers go in before startQuery(), so the end of gathering can't be missed. The
    // default pattern needs a dot in the name. A failed ASSERT in here leaves only this helper,
    // not the test that called it.
    void start(const std::string& pattern = "*.*") {
        auto& center = NSNotificationCenter::defaultCenter();
        tokens.push_back(center.addObserverForName(NSMetadataQueryDidFinishGatheringNotification, query.get(),
                                                   [this](const NSNotification&) { ++gathered; }));
        tokens.push_back(center.addObserverForName(NSMetadataQueryDidUpdateNotification, query.get(), [this](const NSNotification& n) {
            EXPECT_EQ(n.objectAs<NSMetadataQuery>(), query);
            EXPECT_TRUE(DispatchQueue::isMainThread());
            // Takes a copy of the names now, as the query's results move on with later changes.
            updates.push_back(namesOf(query->results()));
        }));
        query->setSearchScopes({NSMetadataQueryUbiquitousDocumentsScope});
        query->setNameLikePattern(pattern);
        ASSERT_TRUE(query->startQuery());
        ASSERT_TRUE(runUntil([this] { return gathered == 1; }));
    }
    // Stops the query first, then drops the observers, and leaves the base class for last, so no
    // notification reaches a fixture that is being taken down.
    void TearDown() override {
        query->stopQuery();
        for (auto token : tokens) NSNotificationCenter::defaultCenter().removeObserver(token);
        CloudHome::TearDown();
    }
    // One change as a single step: the file written aside, then renamed into the folder.
    void drop(const std::string& name, const std::string& text) {
        writeFile(scratch() + "/incoming", text);
        std::filesystem::rename(scratch() + "/incoming", cloudPath(name));
    }
    // Everything the folder did so far is in the results and its update has arrived.
    void catchUp() {
        NSMetadataQuery::containerDidChange();
        settle();
    }
};

TEST(MetadataQueryPattern, MatchesAsLikeDoes) {
    // A star takes any run of characters, even none ("a." is like "*.*"), while a question mark
    // takes exactly one, so "" is not like "?". The two bytes of an accented letter count as one
    // character. Case matters, and the pattern must cover the whole name: "a.pdf.txt" is not like
    // "*.pdf".
    const struct {
        const char* name;
        const char* pattern;
        bool like;
    } cases[] = {
        {"report.pdf", "*.*", true},   {"README", "*.*", false},       {".hidden.txt", "*.*", true}, {"a.", "*.*", true},
        {"report.pdf", "*.pdf", true}, {"report.PDF", "*.pdf", false}, {"pdf", "*.pdf", false},      {"a.pdf.txt", "*.pdf", false},
        {"a.b.pdf", "*.pdf", true},    {"ab.c", "?b.*", true},         {"\xC3\xA9t\xC3\xA9.c", "?t?.c", true},
        {"abc", "a*b*c", true},        {"acb", "a*b*c", false},        {"", "*", true},               {"", "?", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NSMetadataQuery::nameIsLike(c.name, c.pattern), c.like) << c.name << " like " << c.pattern;
}

TEST_F(QueryFixture, GathersTheFilesDirectlyInTheDocumentsFolder) {
    makeCloudFolder();
    // Written out of order, so the sorted list below is the query's own doing.
    for (const char* name : {"b.pdf", "a.txt", "README", ".hidden.txt"}) writeFile(cloudPath(name), name);
    // The folder and the link below both match "*.*", so they are left out for what they are,
    // whereas README is left out by its name.
    std::filesystem::create_directory(cloudPath("folder.d"));
    writeFile(cloudPath("folder.d/inner.txt"), "x");
    std::filesystem::create_symlink(cloudPath("a.txt"), cloudPath("link.txt"));
    start();
    const auto results = query->results();
    EXPECT_EQ(namesOf(results), (std::vector<std::string>{".hidden.txt", "a.txt", "b.pdf"}));
    EXPECT_TRUE(results[0]->isHidden());
    EXPECT_FALSE(results[1]->isHidden());
    EXPECT_EQ(results[1]->URL().absoluteString(), NSURL::fileURLWithPath(cloudPath("a.txt")).absoluteString());
    EXPECT_EQ(results[1]->valueForAttribute(NSMetadataItemFSNameKey).asString(), "a.txt");
    // Each file holds its own name, and "a.txt" is 5 bytes long.
    EXPECT_EQ(results[1]->valueForAttribute(NSMetadataItemFSSizeKey).unsignedValue(), 5u);
    // The first gathering has its own notification and posts no update.
    EXPECT_TRUE(updates.empty());

    // A running query refuses a second start, and one without a search scope refuses its first.
    EXPECT_FALSE(query->startQuery());
    auto unscoped = std::make_shared<NSMetadataQuery>();
    EXPECT_FALSE(unscoped->startQuery());
}

TEST_F(QueryFixture, EveryChangeOfTheFolderPostsOneUpdateWithTheWholeList) {
    makeCloudFolder();
    writeFile(cloudPath("a.txt"), "a");
    start("*.txt");

    drop("b.txt", "b");
    catchUp();
    // Doesn't match "*.txt", so the list stays the same and no update follows.
    drop("c.csv", "not listed");
    catchUp();
    std::filesystem::remove(cloudPath("a.txt"));
    catchUp();
    drop("b.txt", "b rewritten");  // same names, new contents
    catchUp();
    // Four changes give three updates: b.txt added, a.txt removed, and b.txt rewritten, which is
    // reported although the names are the same.
    EXPECT_EQ(updates, (std::vector<std::vector<std::string>>{{"a.txt", "b.txt"}, {"b.txt"}, {"b.txt"}}));
}

TEST_F(QueryFixture, FolderChangesArriveWithoutAnyoneAsking) {
    makeCloudFolder();
    start();
    drop("late.txt", "x");
    // Nothing announces the change here, so the update has to come from the query watching the
    // folder.
    ASSERT_TRUE(runUntil([this] { return !updates.empty(); }));
    EXPECT_EQ(updates.back(), std::vector<std::string>{"late.txt"});
}

TEST_F(QueryFixture, AWriterSeesItsChangeInTheResultsWhenItSaysSo) {
    makeCloudFolder();
    start();
    drop("mine.txt", "x");
    // There is no settle() after this: the results must be current when the call returns, even if
    // the notification comes later.
    NSMetadataQuery::containerDidChange();
    EXPECT_EQ(namesOf(query->results()), std::vector<std::string>{"mine.txt"});
}

TEST_F(QueryFixture, DisabledUpdatesKeepTheResultsUntilEnabled) {
    makeCloudFolder();
    start();
    query->disableUpdates();
    drop("held.txt", "x");
    // Even an announced change is held back while updates are disabled.
    catchUp();
    EXPECT_EQ(query->resultCount(), 0u);
    EXPECT_TRUE(updates.empty());
    query->enableUpdates();
    settle();
    // The held change arrives as a single update after enabling and isn't lost.
    EXPECT_EQ(updates, std::vector<std::vector<std::string>>{{"held.txt"}});
}

TEST_F(QueryFixture, SigningOutEmptiesTheResultsAndSigningInBringsThemBack) {
    makeCloudFolder();
    writeFile(cloudPath("a.txt"), "a");
    start();
    UbiquityContainer::setAccountAvailableForTesting(false);
    EXPECT_EQ(query->resultCount(), 0u);
    // Lets the update for the empty list arrive before signing in again; the handler reads the
    // results when it runs, so a late one could record {"a.txt"} instead.
    settle();
    UbiquityContainer::setAccountAvailableForTesting(true);
    settle();
    EXPECT_EQ(updates, (std::vector<std::vector<std::string>>{{}, {"a.txt"}}));
}

TEST_F(QueryFixture, FollowsTheDocumentsFolderWhenItIsMadeLaterOrReplaced) {
    // The folder doesn't exist yet, but the query still starts and finishes gathering, with no
    // results.
    start();
    EXPECT_EQ(query->resultCount(), 0u);
    makeCloudFolder();
    writeFile(cloudPath("first.txt"), "1");
    ASSERT_TRUE(runUntil([this] { return query->resultCount() == 1; }));

    // Removes the folder itself, so the one made next is a new directory at the same path and the
    // query has to pick it up afresh.
    std::filesystem::remove_all(UbiquityContainer::documentsPath());
    ASSERT_TRUE(runUntil([this] { return query->resultCount() == 0; }));
    makeCloudFolder();
    writeFile(cloudPath("second.txt"), "2");
    ASSERT_TRUE(runUntil([this] { return namesOf(query->results()) == std::vector<std::string>{"second.txt"}; }));
}

}  // namespace
