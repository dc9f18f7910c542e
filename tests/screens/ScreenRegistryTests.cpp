// The screen registry: the records of the screens it answers itself, and the routing of every
// other id to the factory of the parent screen's module.

#include <gtest/gtest.h>

#include "screens/BridgeScreenFactory.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"
#include "tests/screens/ScreenFields.h"

namespace {

using Fields = std::map<std::string, std::string>;

// The first argument is taken by value, so a shared base map stays unchanged. Map insert skips
// keys already present: on a duplicate the value in fields wins and the one in more is dropped
// without notice. A case can therefore add to a base but not override it, and anything that
// differs between cases has to stay out of the base.
Fields merged(Fields fields, const Fields& more) {
    fields.insert(more.begin(), more.end());
    return fields;
}

// A node for a screen of that application; the screen lives as long as the node's holder.
struct Node {
    // The member initializers below have already built both the screen and the node when this body
    // runs, so it can fill in the screen and attach it.
    explicit Node(const std::string& application, const std::string& id = "SCREEN_ANY") {
        screen->application = application;
        screen->id = id;
        node->setScreen(screen);
    }
    // This is the reference that keeps the screen alive. The node does not own the screen given to
    // it, so a Node has to stay in scope for as long as its node is used as a parent.
    ScreenDataPtr screen = std::make_shared<ScreenData>();
    ParentPtr node = std::make_shared<Parent>();
};

// Table-driven: each case names an id, the factory to ask and the full set of fields expected
// back. Base maps hold what several records share, and merged adds what is particular to one.
TEST(ScreenRegistry, RecordsCarryTheirFields) {
    const Fields root = {{"kind", "ScreenData"}};
    // Shared by the nine saved-server screens, from MySql to Access. The button text has to list
    // ids in ascending order, as describeBits does, whatever order the record sets them in.
    const Fields savedServers = merged(root, {{"rowView", "GenericRowViewController"},
                                              {"alternateRowView", "ModelColumnsRowViewController"},
                                              {"disclosure", "YES"},
                                              {"buttonBits", "1,2,3,4,12,35"}});
    const Fields bridge = {{"kind", "BridgeScreenData"}};
    // Base of the two local browsers on the bridge factory. They differ in dataController alone,
    // so it is left out here and added by each case.
    const Fields localBrowser = merged(bridge, {{"title", "File Browser"},
                                                {"rowView", "ListSelectRowViewController"},
                                                {"buttonBits", "1,3,4,35"},
                                                {"detailViewController", "DirectoryDetailViewController"},
                                                {"alternateRowView", "ModelColumnsRowViewController"},
                                                {"disclosure", "YES"}});
    // Disclosure is left out because just one of the two cloud browsers sets it. For the other,
    // the missing key is itself the check: a flag turned on there would add an entry and fail the
    // comparison.
    const Fields cloudBrowser = merged(bridge, {{"title", "File Browser [iCloud]"},
                                                {"rowView", "ListSelectRowViewController"},
                                                {"buttonBits", "3,4,35"},
                                                {"alternateRowView", "ModelColumnsRowViewController"}});
    // The flag picks the factory because an id alone does not settle the record:
    // SCREEN_FILE_BROWSER appears twice below, as a plain record titled "Browser" from the
    // registry and as a bridge record titled "File Browser" from the bridge factory.
    struct Case {
        std::string id;
        bool bridgeFactory;
        Fields expected;
    };
    // Field values are spelled out as literals, such as "APP_MYSQL", so a constant whose value
    // changes shows up as a difference. The id is not listed in the cases; it is added at the
    // comparison.
    const std::vector<Case> cases = {
        {SCREEN_BRIDGE, false,
         merged(root, {{"title", "Bridges"},
                       {"dataController", "BridgeDataController"},
                       {"rowView", "GenericRowViewController"},
                       {"buttonBits", "1,2,3,4,25,28,35"},
                       {"childscreen", "SCREEN_HOME"},
                       {"toSegue", "Menu"},
                       {"disclosure", "YES"},
                       {"detailViewController", "BridgeDetailViewController"},
                       {"alternateRowView", "ModelColumnsRowViewController"}})},
        {SCREEN_HOME, false,
         merged(root, {{"title", "Home"},
                       {"dataController", "HomeDataController"},
                       {"rowView", "GenericRowViewController"},
                       {"buttonBits", "12"},
                       {"contentismenu", "YES"},
                       {"toSegue", "Menus1"},
                       {"disclosure", "YES"}})},
        {SCREEN_INQUERY_GENERAL, false,
         merged(root, {{"title", "Filter"},
                       {"dataController", "FilterDataController"},
                       {"rowView", "GenericOrderableRowViewController"},
                       {"buttonBits", "1,2,3,4,7"},
                       {"detailViewController", "FilterDetailViewController"}})},
        {SCREEN_SORT_GENERA, false,
         merged(root, {{"title", "Sort"},
                       {"dataController", "SortDataController"},
                       {"rowView", "GenericOrderableRowViewController"},
                       {"buttonBits", "1,2,3,4,7"},
                       {"detailViewController", "SortDetailViewController"}})},
        {SCREEN_QUERY_RESULT, false,
         merged(root, {{"title", "Result"},
                       {"dataController", "QueryResultDataController"},
                       {"rowView", "ColumnsRowViewController"},
                       {"buttonBits", "12,27,40"}})},
        {SCREEN_FILE_BROWSER, false,
         merged(root, {{"title", "Browser"},
                       {"dataController", "FileBrowserDataController"},
                       {"rowView", "ListSelectRowViewController"},
                       {"buttonBits", "1,3,4,35"},
                       {"detailViewController", "DirectoryDetailViewController"},
                       {"alternateRowView", "ModelColumnsRowViewController"},
                       {"disclosure", "YES"}})},
        {SCREEN_LIST_SELECT, false,
         merged(root, {{"title", "Select"},
                       {"dataController", "ListSelectDataController"},
                       {"rowView", "ListSelectRowViewController"},
                       {"disclosure", "YES"}})},
        {"List Image Selector", false,
         merged(root, {{"title", "Select"},
                       {"dataController", "ListImageSelectDataController"},
                       {"rowView", "ListSelectRowViewController"},
                       {"disclosure", "YES"}})},
        {SCREEN_MYSQL_SERVER, false,
         merged(savedServers, {{"application", "APP_MYSQL"}, {"title", "MySql"}, {"childscreen", "SCREEN_MYSQL_HOME"},
                               {"toSegue", "Menu"}, {"dataController", "MySqlDataController"}, {"image", "mysql"},
                               {"detailViewController", "MySqlDetailViewController"}})},
        {SCREEN_SQLSERVER, false,
         merged(savedServers, {{"application", "APP_SQLSERVER"}, {"title", "Sql Server"},
                               {"childscreen", "SCREEN_SQLSERVER_HOME"}, {"toSegue", "Menu"},
                               {"dataController", "SqlServerDataController"}, {"image", "sqlserver"},
                               {"detailViewController", "SqlServerDetailViewController"}})},
        {SCREEN_ORACLE_SERVER, false,
         merged(savedServers, {{"application", "APP_ORACLE"}, {"title", "Oracle"}, {"childscreen", "SCREEN_ORACLE_USERS"},
                               {"toSegue", "Menu"}, {"dataController", "OracleDataController"}, {"image", "oracle"},
                               {"detailViewController", "OracleDetailViewController"}})},
        {SCREEN_POSTGRESQL_SERVER, false,
         merged(savedServers, {{"application", "APP_POSTGRESQL"}, {"title", "PostgreSQL"},
                               {"childscreen", "SCREEN_POSTGRESQL_HOME"}, {"toSegue", "Menu"},
                               {"dataController", "PostegreSqlDataController"}, {"image", "postgresql"},
                               {"detailViewController", "PostgreSqlDetailViewController"}})},
        {SCREEN_DB2_SERVER, false,
         merged(savedServers, {{"application", "APP_DB2"}, {"title", "DB2"}, {"childscreen", "SCREEN_DB2_SCREEN_DB2_SCHEMA"},
                               {"toSegue", "Menu"}, {"dataController", "DB2DataController"}, {"image", "db2"},
                               {"detailViewController", "DB2DetailViewController"}})},
        {SCREEN_WINOWS_SERVER, false,
         merged(savedServers, {{"application", "APP_WINDOWS"}, {"title", "Windows"}, {"childscreen", "SCREEN_WIN_HOME_ID"},
                               {"toSegue", "Menu"}, {"dataController", "WindowsDataController"}, {"image", "windows"},
                               {"detailViewController", "WindowsDetailViewController"}})},
        {SCREEN_TFS_SERVER, false,
         merged(savedServers, {{"application", "APP_TFS"}, {"title", "TFS"}, {"childscreen", "SCREEN_TFS_COLLECTION_ID"},
                               {"toSegue", "Menu"}, {"dataController", "TFSDataController"}, {"image", "tfs"},
                               {"detailViewController", "TFSDetailViewController"}})},
        {SCREEN_VISUALSTUDIO_SERVER, false,
         merged(savedServers, {{"application", "APP_VISUALSTUDIO"}, {"title", "Visual Studio"},
                               {"childscreen", "SCREEN_VISUALSTUDIO_HOME"}, {"toSegue", "VISUAL_STUDIO"},
                               {"dataController", "VisualStudioDataController"}, {"image", "tfs"},
                               {"detailViewController", "VisualStudioDetailViewController"}})},
        {SCREEN_ACCESS_SERVER, false,
         merged(savedServers, {{"application", "APP_ACCESS"}, {"title", "Access"}, {"childscreen", "SCREEN_ACCESS_TABLE"},
                               {"toSegue", "Menu"}, {"dataController", "AccessDataController"}, {"image", "access"},
                               {"detailViewController", "AccessDetailViewController"}})},
        {SCREEN_REMOTE_FILE_BROWSER, true,
         merged(bridge, {{"title", "File Browser"},
                         {"dataController", "RemoteFileBrowserDataController"},
                         {"rowView", "ListSelectRowViewController"},
                         {"buttonBits", "1,2,3,4,12,27,35"},
                         {"brigeType", "DuzoRiriva.Service.FileManager"},
                         {"bridgeMethod", "GetDirectoryCotents"},
                         {"determinBridgeParameters", "fileBrowserParameters"},
                         {"keyFields", "Name"},
                         {"titleField", "Name"},
                         {"detailViewController", "DirectoryDetailViewController"},
                         {"alternateRowView", "ListSelectColumnsRowViewController"},
                         {"disclosure", "YES"}})},
        {SCREEN_FILE_BROWSER, true, merged(localBrowser, {{"dataController", "FileBrowserDataController"}})},
        {SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID, true,
         merged(localBrowser, {{"dataController", "LocalFileBroswerDataController"}})},
        {SCREEN_CLOUD_FILE_BROWSER_ID, true, merged(cloudBrowser, {{"dataController", "CloudFileBrowserDataController"}})},
        {SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID, true,
         merged(cloudBrowser, {{"dataController", "GeneralCloudFileBrowserController"}, {"disclosure", "YES"}})},
    };
    // No module factory is set and every call passes a null parent, so the registry's records here
    // owe nothing to a parent. That is why the query result case expects no application.
    ScreenFactory registry;
    for (const Case& c : cases) {
        // Puts the id into each failure message. The two cases with the same id can still be told
        // apart by the kind in the printed maps.
        SCOPED_TRACE(c.id);
        ScreenDataPtr record = c.bridgeFactory ? BridgeScreenFactory::GetScreen(c.id, nullptr) : registry.GetScreen(c.id, nullptr);
        // A null record ends the whole test here, before it is dereferenced, and the cases after
        // it are not run.
        ASSERT_TRUE(record);
        // Map equality works both ways: a missing field fails and so does an extra one. For
        // SCREEN_HOME the case lists seven fields, kind makes eight and the id nine; an
        // application set by mistake would be a tenth and fail.
        EXPECT_EQ(screenFields(*record), merged(c.expected, {{"id", c.id}}));
        // Compares addresses, not contents. The first record is still held while the second is
        // built, so its address cannot be reused and equal pointers could only mean one shared
        // object.
        EXPECT_NE(record, c.bridgeFactory ? BridgeScreenFactory::GetScreen(c.id, nullptr) : registry.GetScreen(c.id, nullptr))
            << "every call builds a new record";
    }
}

// The Oracle factory logs each call, so the size of the log shows which requests reached the
// module and which were answered elsewhere. The counts build on each other, so a request added in
// the middle shifts the later ones.
TEST(ScreenRegistry, RoutesByTheParentsApplication) {
    struct Asked {
        std::string id;
        ParentPtr parent;
    };
    // The factory below captures this by reference and the registry keeps that factory, so the log
    // is declared first and outlives the registry.
    std::vector<Asked> asked;
    ScreenFactory registry;
    registry.setModuleFactory(APP_ORACLE, [&](const std::string& id, const ParentPtr& parent) {
        asked.push_back({id, parent});
        auto record = std::make_shared<ScreenData>();
        record->id = id;
        // The title marks the record as the module's, since the checks below need to tell it from
        // one built by the registry or the bridge factory.
        record->title = "from the Oracle module";
        return record;
    });

    // Any id that is not the registry's own goes to the module, with the same node.
    Node oracle(APP_ORACLE);
    // The ids are mixed on purpose: one is named for Oracle, one for MySQL and one for neither.
    // All three must reach the Oracle factory, because the parent's application decides the route
    // and not the id's prefix.
    for (const char* id : {"SCREEN_ORACLE_TABLE", "SCREEN_MYSQL_DATABASES", "SCREEN_REMOTE_FILE_BROWSER"}) {
        ScreenDataPtr record = registry.GetScreen(id, oracle.node);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->title, "from the Oracle module") << id;
        // Calling back() on an empty vector is undefined, so the test stops here if the factory
        // was not called.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().id, id);
        EXPECT_EQ(asked.back().parent, oracle.node);
    }
    // The registry's own ids are answered by the registry, whatever the parent.
    EXPECT_EQ(registry.GetScreen(SCREEN_FILE_BROWSER, oracle.node)->title, "Browser");
    // Three calls came from the loop. The file browser request had the same Oracle parent and must
    // not have added a fourth.
    EXPECT_EQ(asked.size(), 3u);

    // No parent, a parent of an application without a factory, a parent whose screen has
    // gone: the bridge factory, which copies the application it can see.
    Node mysql(APP_MYSQL);
    auto orphan = std::make_shared<Parent>();
    orphan->setScreen(std::make_shared<ScreenData>());  // released at once
    // Each map is the complete expected record, so the fallback carries its kind, the id asked for
    // and, where the parent's screen can be read, the application. The mysql node takes this path
    // because only APP_ORACLE has a factory.
    const std::vector<std::pair<ParentPtr, Fields>> bridged = {
        {nullptr, {{"kind", "BridgeScreenData"}, {"id", "SCREEN_UNKNOWN"}}},
        {mysql.node, {{"kind", "BridgeScreenData"}, {"id", "SCREEN_UNKNOWN"}, {"application", "APP_MYSQL"}}},
        {orphan, {{"kind", "BridgeScreenData"}, {"id", "SCREEN_UNKNOWN"}}},
    };
    for (const auto& [parent, expected] : bridged) {
        ScreenDataPtr record = registry.GetScreen("SCREEN_UNKNOWN", parent);
        ASSERT_TRUE(record);
        EXPECT_EQ(screenFields(*record), expected);
    }
    // Still the three from the loop: none of the fallback requests may touch the Oracle factory.
    EXPECT_EQ(asked.size(), 3u);

    // The query result takes the application of the screen that ran the query, so its own
    // children reach that module too.
    ScreenDataPtr result = registry.GetScreen(SCREEN_QUERY_RESULT, oracle.node);
    EXPECT_EQ(result->application, APP_ORACLE);
    auto resultNode = std::make_shared<Parent>();
    resultNode->setScreen(result);
    // The Oracle node sits one level up, but the route is read from the result's own screen, whose
    // application was checked just above.
    resultNode->setParent(oracle.node);
    registry.GetScreen("SCREEN_ORACLE_ROW", resultNode);
    // Three earlier calls plus this one make four. Stopping on a wrong count keeps the next line
    // from judging an older entry.
    ASSERT_EQ(asked.size(), 4u);
    // The factory must be handed the result's node itself, not the Oracle node above it.
    EXPECT_EQ(asked.back().parent, resultNode);
    EXPECT_EQ(registry.GetScreen(SCREEN_QUERY_RESULT, nullptr)->application, "");

    // A factory removed routes like none.
    registry.setModuleFactory(APP_ORACLE, nullptr);
    // The module's factory builds plain ScreenData, for which this cast gives null. A successful
    // cast therefore shows that the bridge factory answered, and the unchanged count below
    // confirms that the removed factory was not called.
    EXPECT_TRUE(std::dynamic_pointer_cast<BridgeScreenData>(registry.GetScreen("SCREEN_ORACLE_TABLE", oracle.node)));
    EXPECT_EQ(asked.size(), 4u);

    // Both are static and need no registry, so the factories set above have no bearing on them.
    EXPECT_EQ(ScreenFactory::getProductSegue(), "Menu");
    EXPECT_EQ(ScreenFactory::GetProductScreen(), "SCREEN_HOME");
}

}  // namespace
