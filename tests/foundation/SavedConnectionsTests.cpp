// Saved bridges and servers: identifiers, list loads, type filters and the name search.

#include "foundation/Bridge.h"
#include "foundation/Server.h"
#include "platform/foundation/NSException.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Exercises Bridge and Server through the single object context that the application delegate
// owns. Add() inserts a record into that context and gives it an identifier, and Save() writes it
// to the store file. Because the context is shared, a list load or a failed Add() affects pending
// changes beyond the record at hand. Some tests therefore look at the context itself or read the
// file with the sqlite3 tool.
class SavedConnectionsTest : public StoreHome {
protected:
    // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so compiles only in void
    // functions. A failed save is reported, and the server is still returned.
    ServerPtr saveServer(const std::string& name, std::int64_t type) {
        auto server = Server::Add();
        server->setName(name);
        server->setType(type);
        EXPECT_TRUE(server->Save());
        return server;
    }
};

TEST_F(SavedConnectionsTest, NewBridgeTakesCountPlusOneAfterItsOwnInsertion) {
    auto first = Bridge::Add();
    // The count is taken with the new record already inserted: 1 in an empty store, plus one,
    // gives 2.
    EXPECT_EQ(first->id(), 2);
    EXPECT_EQ(first->port(), 12345);
    EXPECT_EQ(first->timeout(), 15);
    EXPECT_EQ(first->server(), std::nullopt);
    EXPECT_EQ(first->ssl(), std::nullopt);
    ASSERT_TRUE(first->Save());
    // The returned pointer is dropped at once, yet the count below is 2, because the context keeps
    // the inserted record.
    EXPECT_EQ(Bridge::Add()->id(), 3);  // one saved, one unsaved
    EXPECT_EQ(Bridge::Count(), 2);
}

TEST_F(SavedConnectionsTest, ListLoadDiscardsEveryUnsavedChange) {
    auto saved = Bridge::Add();
    saved->setServer("saved");
    ASSERT_TRUE(saved->Save());
    Bridge::Add()->setServer("abandoned");
    saved->setServer("edited");
    auto server = Server::Add();  // another entity's change goes too

    // Loading the list rolls the whole context back first, so callers have to save whatever they
    // want to keep before asking for a list.
    auto bridges = Bridge::GetBridges();
    ASSERT_EQ(bridges.size(), 1u);
    // This compares pointers: the context hands back the object already in use for that row, so
    // the older reference sees the restored value too.
    EXPECT_EQ(bridges[0], saved);
    EXPECT_EQ(saved->server(), "saved");
    EXPECT_EQ(server->managedObjectContext(), nullptr);
    EXPECT_FALSE(delegate()->managedObjectContext()->hasChanges());
}

TEST_F(SavedConnectionsTest, ServersAreListedByTypeAndDeletedAtOnce) {
    saveServer("tfs one", 7);
    auto sql = saveServer("sql", 2);
    saveServer("tfs two", 7);
    auto tfs = Server::GetServer(7);
    ASSERT_EQ(tfs.size(), 2u);
    for (const auto& server : tfs) EXPECT_EQ(server->type(), 7);
    EXPECT_TRUE(Server::GetServer(9).empty());

    EXPECT_TRUE(Server::Delete(sql));
    // A separate process reads the file here, which shows that Delete() has saved without a call
    // to Save().
    EXPECT_EQ(StoreHome::sqlite3Tool(storePath(), "SELECT group_concat(name) FROM Server"), "tfs one,tfs two\n");
    // Identifiers follow the count, so they repeat after a deletion: "tfs two" has 4 too.
    EXPECT_EQ(tfs[1]->id(), 4);
    // The three servers got 2, 3 and 4. Deleting "sql" leaves two, the new one makes three, and
    // three plus one is 4 again.
    EXPECT_EQ(Server::Add()->id(), 4);
}

TEST_F(SavedConnectionsTest, SearchIgnoresCaseAndDiacritics) {
    struct Case {
        const char* name;
        bool matches;
    };
    // The term may stand anywhere in the name, as in "PostgreSQL 16". Full-width letters are not
    // folded to plain ones, so that spelling does not match.
    const Case cases[] = {{"MySQL", true},       {"Sql Server", true}, {"SQL Sérver", true},
                          {"Oracle", false},     {"Ｓｑｌ", false},        {"PostgreSQL 16", true}};
    auto search = Server::searchBlock("sql");
    for (const auto& c : cases) {
        auto server = std::make_shared<Server>();
        server->setName(std::string(c.name));
        EXPECT_EQ(search(*server), c.matches) << c.name;
    }
    EXPECT_FALSE(search(Server()));  // no name
    auto accented = std::make_shared<Server>();
    accented->setName("SQL Sérver");
    // Folding applies to the term as well as to the name: "SERVER" finds "Sérver".
    EXPECT_TRUE(Server::searchBlock("SERVER")(*accented));
}

TEST_F(SavedConnectionsTest, CountingErrorOfServersIsRaisedNotTakenForZero) {
    saveServer("one", 1);
    // The table disappears underneath (a damaged or tampered file).
    ASSERT_EQ(StoreHome::sqlite3Tool(storePath(), "DROP TABLE Server", true), "");
    try {
        // The count inside Add() fails here. Read as zero, it would have given the server the
        // identifier 1.
        Server::Add();
        FAIL() << "a server got an identifier from a failed count";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "STVException");
        EXPECT_NE(e.reason().find("no such table"), std::string::npos) << e.reason();
    }
    EXPECT_FALSE(delegate()->managedObjectContext()->hasChanges());  // the failed Add left nothing behind
    EXPECT_EQ(Bridge::Count(), 0);  // the bridges' table is still there
}

}  // namespace
