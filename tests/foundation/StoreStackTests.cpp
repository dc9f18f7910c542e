// The application delegate's object store: opened on first use, read back by an independent
// reader, and left alone when it cannot be opened.

#include <sys/stat.h>

#include <filesystem>

#include "foundation/Bridge.h"
#include "foundation/Server.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/StoreHome.h"

namespace {

class StoreStackTest : public StoreHome {};

TEST_F(StoreStackTest, StoreOpensOnFirstUseOnlyAndOnce) {
    auto app = delegate();
    EXPECT_FALSE(std::filesystem::exists(storePath()));
    auto context = app->managedObjectContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(app->managedObjectContext(), context);
    EXPECT_EQ(app->persistentStoreCoordinator(), context->persistentStoreCoordinator());
    struct stat status {};
    ASSERT_EQ(::stat(storePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(app->persistentStoreCoordinator()->hasPersistentStore());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StoreStackTest, SavedConnectionsAreReadableByTheSqliteTool) {
    auto bridge = Bridge::Add();
    bridge->setServer("build-box.local");
    bridge->setSsl(true);
    bridge->setUserid("admin");
    auto server = Server::Add();
    server->setName("Sql Sérver");
    server->setType(2);
    ASSERT_TRUE(delegate()->saveContext());
    EXPECT_EQ(StoreHome::sqlite3Tool(storePath(), "SELECT id, server, port, ssl, timeout, userid FROM Bridge"),
              "2|build-box.local|12345|1|15|admin\n");
    EXPECT_EQ(StoreHome::sqlite3Tool(storePath(), "SELECT id, name, type FROM Server"), "2|Sql Sérver|2\n");
    EXPECT_EQ(StoreHome::sqlite3Tool(storePath(), "PRAGMA integrity_check"), "ok\n");
}

TEST_F(StoreStackTest, StoreThatCannotBeOpenedIsReportedOnceAndLeftUntouched) {
    std::filesystem::create_directories(privateDocuments());
    // Saved connections of a later program version, which this model cannot read.
    ASSERT_EQ(StoreHome::sqlite3Tool(storePath(),
                          "CREATE TABLE _StoreMetadata (key TEXT PRIMARY KEY, value);"
                          "INSERT INTO _StoreMetadata VALUES ('ModelName', 'Stelvane'), ('ModelVersion', 99), ('ModelHash', 'x');"
                          "CREATE TABLE Bridge (_pk INTEGER PRIMARY KEY, server TEXT);"
                          "INSERT INTO Bridge (server) VALUES ('keep me');",
                          true),
              "");
    const std::string before = contents(storePath());

    auto app = delegate();
    auto context = app->managedObjectContext();
    ASSERT_TRUE(context);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_NE(alerts()[0].message.find("incompatible"), std::string::npos) << alerts()[0].message;
    EXPECT_FALSE(app->persistentStoreCoordinator()->hasPersistentStore());

    // The application goes on without a store: lists are empty, new records stay in memory,
    // and saving reports its own error.
    EXPECT_TRUE(Bridge::GetBridges().empty());
    auto bridge = Bridge::Add();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->id(), 2);
    EXPECT_FALSE(app->saveContext());
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_TRUE(contents(storePath()) == before);
    EXPECT_EQ(std::filesystem::directory_iterator(privateDocuments())->path().filename(), "Stelvane.sqlite");
}

TEST_F(StoreStackTest, FailedSaveAnswersNoWithOneErrorAndKeepsTheChanges) {
    delegate()->managedObjectContext();
    QuorAppDelegate::setApplicationDelegate(nullptr);  // a new launch, with the file made read-only
    ::chmod(storePath().c_str(), 0400);
    auto context = delegate()->managedObjectContext();
    auto bridge = Bridge::Add();
    bridge->setServer("unsaved");
    EXPECT_FALSE(delegate()->saveContext());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(bridge->isInserted());
    EXPECT_EQ(Bridge::Count(), 1);
    delegate()->rollbackContext();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(Bridge::Count(), 0);
}

TEST_F(StoreStackTest, WithoutAStoreContextASaveAnswersNo) {
    // The base delegate has no store: a record's save must not be taken as kept.
    QuorAppDelegate::setApplicationDelegate(std::make_shared<QuorAppDelegate>());
    EXPECT_FALSE(QuorAppDelegate::ApplicationDelegate()->managedObjectContext());
    EXPECT_FALSE(QuorAppDelegate::ApplicationDelegate()->saveContext());
    // With a store and nothing changed there is nothing to fail.
    QuorAppDelegate::setApplicationDelegate(nullptr);
    EXPECT_TRUE(delegate()->saveContext());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StoreStackTest, PrivateDocumentsInTheWayRaisesItsException) {
    std::filesystem::create_directories(home() + "/Library");
    std::ofstream(privateDocuments()) << "not a folder";
    try {
        delegate()->applicationHiddenDocumentsDirectory();
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "'Private Documents' exists, and is a file");
        EXPECT_EQ(e.reason(), "Path: " + privateDocuments());
    }
}

// The store is first used while the first screen is drawn, where the crash alert could never
// be drawn: a folder that cannot be made is told as a store that cannot be opened is, naming
// the folder and why, and the application goes on without a store.
TEST_F(StoreStackTest, AStoreFolderThatCannotBeMadeIsToldAndTheApplicationGoesOn) {
    struct Case {
        const char* what;
        std::string inTheWay;
        std::string why;
    };
    const Case cases[] = {
        {"a file named Private Documents", privateDocuments(), ": a file of that name is in its place."},
        {"a file named Library", home() + "/Library",
         ". The file \u201CLibrary\u201D couldn\u2019t be saved because a file with the same name already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuorAppDelegate::setApplicationDelegate(nullptr);  // a new launch
        MessageHelper::recorder().clear();
        std::filesystem::remove_all(home() + "/Library");
        std::filesystem::create_directories(std::filesystem::path(c.inTheWay).parent_path());
        std::ofstream(c.inTheWay) << "not a folder";

        auto context = delegate()->managedObjectContext();
        ASSERT_TRUE(context);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        EXPECT_EQ(alerts()[0].message, "The folder \u201C" + privateDocuments() +
                                           "\u201D, where the saved bridges and servers are kept, could not be made" + c.why);
        EXPECT_FALSE(delegate()->persistentStoreCoordinator()->hasPersistentStore());
        EXPECT_TRUE(Bridge::GetBridges().empty());
        ASSERT_TRUE(Bridge::Add());
        EXPECT_FALSE(delegate()->saveContext());
        EXPECT_EQ(alerts().size(), 2u);
        EXPECT_EQ(contents(c.inTheWay), "not a folder");
    }
}

TEST_F(StoreStackTest, ADamagedStoreIsToldInASentenceAndLeftAsItWas) {
    std::filesystem::create_directories(privateDocuments());
    std::ofstream(storePath()) << std::string(4096, 'x');
    const std::string before = contents(storePath());
    ASSERT_TRUE(delegate()->managedObjectContext());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_EQ(alerts()[0].message,
              "The file \u201CStelvane.sqlite\u201D couldn\u2019t be opened because it isn\u2019t in the correct format. File is "
              "not a database.");
    EXPECT_EQ(contents(storePath()), before);
}

}  // namespace
