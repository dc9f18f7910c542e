// The context operations: templates, distinct values, deletion, the dictionary and JSON
// forms, and the fault check.

#include "foundation/Bridge.h"
#include "foundation/NSManagedObject+Operations.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "foundation/Server.h"
#include "foundation/classInheritsFromClass.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Runs the free functions that work on the current object context, using Server and Bridge records
// as material. Records enter the context through Add() and reach the file at commit() or Save(),
// and fetches also see those still pending. The dictionary form is the basis of the export tests:
// one record becomes a dictionary tagged with its entity name, and a list of them becomes JSON.
// Importing runs the other way and ends in a save, so its failures touch both the context and the
// recorded alerts.
class StoreOperationsTest : public StoreHome {
protected:
    // The server is left unsaved, so callers that need it in the file must commit or save
    // afterwards.
    ServerPtr addServer(const std::string& name, std::int64_t type) {
        auto server = Server::Add();
        server->setName(name);
        server->setType(type);
        return server;
    }
    // Keeps the order of the fetch, which the tests compare. A server without a name shows as "?"
    // and still takes its place in the list.
    static std::vector<std::string> names(const Array& records) {
        std::vector<std::string> names;
        for (const auto& record : records) names.push_back(record.asObjectOf<Server>()->name().value_or("?"));
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(StoreOperationsTest, TemplatesFetchAndCountWithVariablesOrderAndLimit) {
    for (const char* name : {"c", "a", "b"}) addServer(name, 4);
    addServer("other", 5);
    ASSERT_TRUE(commit());
    const Dictionary postgres{{"TYPE", Value(4)}};
    // With no sort descriptor the expected order is that of insertion. The extra parentheses
    // around Names keep the commas in its braces from splitting the macro's arguments.
    EXPECT_EQ(names(executchFetchRequest("ServersOfType", postgres)), (Names{"c", "a", "b"}));
    // Sorting comes before the limit. Cutting c, a, b to two first would leave c and a, and "b"
    // would be lost.
    EXPECT_EQ(names(executchFetchRequest("ServersOfType", postgres, {NSSortDescriptor("name", true)}, 2)), (Names{"a", "b"}));
    EXPECT_EQ(countFetchRequest("ServersOfType", postgres), 3u);
    addServer("unsaved", 4);
    // Pending records count too: three saved and one unsaved make 4.
    EXPECT_EQ(countFetchRequest("ServersOfType", postgres), 4u);
    // An unknown template name gives an empty list and a count of zero, so callers cannot tell it
    // from a template that matched nothing.
    EXPECT_TRUE(executchFetchRequest("NoSuchTemplate").empty());
    EXPECT_EQ(countFetchRequest("NoSuchTemplate"), 0u);
    // A template used without its variable is an error, logged, with an empty answer.
    EXPECT_TRUE(executchFetchRequest("ServersOfType").empty());
}

TEST_F(StoreOperationsTest, DistinctValuesAndDeletingAnEntity) {
    addServer("a", 1);
    addServer("b", 2);
    addServer("c", 1);
    ASSERT_TRUE(commit());
    auto types = getDistinctValues("type", "Server");
    // Each distinct value arrives as a one-entry dictionary keyed by the attribute, not as a bare
    // number. The types 1, 2, 1 give two entries.
    EXPECT_EQ(Value(types), Value::array({Value::dictionary({{"type", 1}}), Value::dictionary({{"type", 2}})}));

    auto bridge = Bridge::Add();
    ASSERT_TRUE(bridge->Save());
    EXPECT_TRUE(deleteEntity("Server"));
    EXPECT_EQ(Server::Count(), 0);
    EXPECT_EQ(Bridge::Count(), 1);
    // The zero is read from the file, so deleteEntity() has saved the deletion itself. The bridge
    // counted above shows that other entities stay.
    EXPECT_EQ(StoreHome::sqlite3Tool(storePath(), "SELECT count(*) FROM Server"), "0\n");
}

TEST_F(StoreOperationsTest, DictionaryFormNamesTheEntityAndMakesLooseRecords) {
    auto server = addServer("Sql Sérver", 2);
    server->setPort(1433);
    server->setWinauth(true);
    const Dictionary dictionary = toDictionary(*server);
    // The entity name travels under this key, and fromDictionary() needs it to know which kind of
    // record to make.
    EXPECT_EQ(dictionary.get("ManageObjectName"), Value("Server"));
    EXPECT_EQ(dictionary.get("port"), Value(1433));
    EXPECT_EQ(dictionary.get("winauth"), Value(true));
    EXPECT_FALSE(dictionary.contains("domain"));  // absent values are left out

    auto copy = std::dynamic_pointer_cast<Server>(fromDictionary(dictionary));
    ASSERT_TRUE(copy);
    // The copy belongs to no context, so making it adds nothing to the next save.
    EXPECT_EQ(copy->managedObjectContext(), nullptr);
    EXPECT_EQ(toDictionary(*copy), dictionary);

    // Null leaves the attribute empty, a word for a number is left out, numeric text is read,
    // and keys the entity lacks are ignored.
    auto loose = std::dynamic_pointer_cast<Server>(fromDictionary(Dictionary{{"ManageObjectName", Value("Server")},
                                                                             {"name", Value::null()},
                                                                             {"port", Value("many")},
                                                                             {"type", Value("3")},
                                                                             {"colour", Value("red")}}));
    // A single unusable value does not reject the record: "many" leaves the port empty, while the
    // text "3" still becomes the number 3.
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->name(), std::nullopt);
    EXPECT_EQ(loose->port(), std::nullopt);
    EXPECT_EQ(loose->type(), 3);
    // Without a known entity there is nothing to build, so an unknown name and a missing one both
    // answer null.
    EXPECT_FALSE(fromDictionary(Dictionary{{"ManageObjectName", Value("Printer")}}));
    EXPECT_FALSE(fromDictionary(Dictionary{{"name", Value("no entity")}}));
}

TEST_F(StoreOperationsTest, JSONFormRoundTrips) {
    auto bridge = Bridge::Add();
    bridge->setServer("box");
    bridge->setSsl(false);
    auto server = addServer("Ünïcode", 8);
    server->setSsl(true);
    ASSERT_TRUE(commit());
    const std::vector<NSManagedObjectPtr> records{bridge, server};
    auto json = toJSON(records);
    ASSERT_TRUE(json);
    EXPECT_NE(json->find("\n"), std::string::npos);  // pretty-printed

    // Both entities are emptied so that whatever is found afterwards comes from the JSON text.
    ASSERT_TRUE(deleteEntity("Bridge"));
    ASSERT_TRUE(deleteEntity("Server"));
    auto imported = fromJSON(*json);
    ASSERT_EQ(imported.size(), 2u);
    // The original objects are still held by the list and are compared by content after their rows
    // were deleted. The order of the records has to survive as well.
    EXPECT_EQ(arrayFormManagedObjects(imported), arrayFormManagedObjects(records));
    EXPECT_FALSE(imported[0]->isInserted());  // saved
    EXPECT_EQ(Bridge::GetBridges().size(), 1u);

    // The outermost value must be an array and its elements dictionaries. In the second text the 1
    // rejects the whole import, including the valid bridge after it, so the count below stays at
    // 1.
    for (const char* bad : {"{\"ManageObjectName\": \"Bridge\"}", "[1, {\"ManageObjectName\": \"Bridge\"}]", "not json", ""}) {
        EXPECT_TRUE(fromJSON(bad).empty()) << bad;
    }
    EXPECT_EQ(Bridge::Count(), 1);
}

TEST_F(StoreOperationsTest, FailedImportLeavesNothingForALaterSave) {
    // Asking for the context opens the store and creates its tables, so that there is a Server
    // table to drop.
    delegate()->managedObjectContext();
    ASSERT_EQ(StoreHome::sqlite3Tool(storePath(), "DROP TABLE Server", true), "");
    const std::string json = R"([{"ManageObjectName": "Server", "name": "imported", "type": 1}])";
    // The record is inserted, but its save fails and raises one alert. If it stayed pending, the
    // bridge's save below would try to write it again and fail too.
    EXPECT_TRUE(fromJSON(json).empty());
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(delegate()->managedObjectContext()->hasChanges());
    // An unrelated save afterwards succeeds and writes only its own record.
    auto bridge = Bridge::Add();
    EXPECT_TRUE(bridge->Save());
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(StoreOperationsTest, RecordTurnedIntoAFaultIsReportedOnce) {
    auto server = addServer("synced", 6);
    ASSERT_TRUE(server->Save());
    EXPECT_TRUE(isDataOK(*server));
    // Passing false discards the values in memory instead of merging them, which turns the record
    // into a fault. The object remains, but isDataOK() no longer accepts it.
    currentContext()->refreshObject(server, false);
    EXPECT_FALSE(isDataOK(*server));
    // The earlier check on the intact record added no alert, so this one comes from the second
    // check.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Information");
    EXPECT_EQ(alerts()[0].message, "Data has been changed or deleted by Sync.");
}

TEST_F(StoreOperationsTest, ClassInheritanceFollowsTheSuperclassChain) {
    const auto bridge = Class<Object>::of<Bridge>();
    const auto record = Class<Object>::of<NSManagedObject>();
    const auto root = Class<Object>::of<Object>();
    // A class counts as inheriting from itself. The relation runs upward only, and two classes
    // with a common ancestor, such as Bridge and Server, are not related by it.
    EXPECT_TRUE(classInheritsFromClass(bridge, bridge));
    EXPECT_TRUE(classInheritsFromClass(bridge, record));
    EXPECT_TRUE(classInheritsFromClass(bridge, root));
    EXPECT_FALSE(classInheritsFromClass(record, bridge));
    EXPECT_FALSE(classInheritsFromClass(bridge, Class<Object>::of<Server>()));
    // The template form answers at compile time, so a wrong result stops the build instead of
    // failing a test.
    static_assert(classInheritsFromClass<Server, NSManagedObject>());
    static_assert(!classInheritsFromClass<NSManagedObject, Server>());
}

}  // namespace
