// The rows that depend on the screen they are opened from: the query screens, which belong to
// the opening screen's module, Oracle's dependencies and references, and SQL Server's function
// parameters; and the application's registry, which sends each module's ids to its table.

#include <gtest/gtest.h>

#include "Controller/Oracle/OracleScreenFactory.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "app/ApplicationEntry.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/DatabaseModuleScreens.h"

namespace {

// A node for `screen`, opened from a screen whose toSegue is "Menus1".
struct Opened {
    explicit Opened(ScreenDataPtr screen) : screen(std::move(screen)) {
        before->toSegue = SEGUE_MENUS1;
        beforeNode->setScreen(before);
        node->setScreen(this->screen);
        node->setParent(beforeNode);
    }
    ScreenDataPtr screen;
    ScreenDataPtr before = std::make_shared<ScreenData>();
    ParentPtr beforeNode = std::make_shared<Parent>();
    ParentPtr node = std::make_shared<Parent>();
};

TEST(ModuleScreenTables, TheApplicationSendsEachModulesIdsToItsTable) {
    struct Case {
        std::string savedServers;
        std::string recordClass;
        std::string firstTitle;
        std::string queryDataController;
    };
    const std::vector<Case> cases = {
        {SCREEN_MYSQL_SERVER, "MySqlBridgeScreenData", "Objects", "MySqlQueryDataController"},
        {SCREEN_POSTGRESQL_SERVER, "PostgreSqlScreenData", "Objects", "PostgreSqlQueryDataController"},
        {SCREEN_SQLSERVER, "SqlServerBridgeScreenData", "Objects", "SqlServerQueryDataController"},
        {SCREEN_ORACLE_SERVER, "OracleBridgeScreenData", "Users", "OracleQueryDataController"},
        {SCREEN_DB2_SERVER, "DB2BridgeScreenData", "Schemas", "DB2QueryDataController"},
    };
    auto delegate = ApplicationEntry::makeDelegate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedServers);
        // The saved servers' child is where a log-on lands: the module's home menu or first list.
        ScreenDataPtr servers = delegate->GetScreen(c.savedServers, nullptr);
        Opened fromServers(servers);
        auto landing = std::dynamic_pointer_cast<BridgeScreenData>(delegate->GetScreen(servers->childscreen, fromServers.node));
        ASSERT_TRUE(landing);
        EXPECT_EQ(landing->className(), c.recordClass);
        EXPECT_EQ(landing->title, c.firstTitle);
        EXPECT_EQ(landing->application, servers->application);

        // Query Studio opened from that screen belongs to the module and carries its segue on.
        Opened fromLanding(landing);
        ScreenDataPtr studio = delegate->GetScreen(SCREEN_QUERY_STUDIO, fromLanding.node);
        EXPECT_EQ(studio->className(), c.recordClass);
        EXPECT_EQ(studio->application, servers->application);
        EXPECT_EQ(studio->dataController.name(), c.queryDataController);
        Fields fields = databaseRecordFields(*std::dynamic_pointer_cast<BridgeScreenData>(studio));
        EXPECT_EQ(fields["buttonBits"], "9,12,31,32");
        EXPECT_EQ(fields["toSegue"], SEGUE_MENUS1);

        // Built with no parent, it belongs to no module and has no segue.
        ScreenDataPtr alone = databaseModule(servers->application).GetScreen(SCREEN_QUERY_STUDIO, nullptr);
        EXPECT_EQ(alone->application, "");
        EXPECT_EQ(alone->toSegue, "");
        EXPECT_EQ(alone->dataController.name(), c.queryDataController);
    }
}

TEST(OracleScreens, DependenciesAndReferencesFollowTheListTheyAreOpenedFrom) {
    struct Case {
        std::string opener;  // "" for none
        std::string screen;
        std::string method;
        std::string parameters;
    };
    const std::string user = "USERNAME<-SCREEN_ORACLE_USERS";
    const std::vector<Case> cases = {
        {"SCREEN_ORACLE_TABLE", "SCREEN_ORACLE_DEPENDENCY", "Dependencies", "TABLE_NAME<-SCREEN_ORACLE_TABLE," + user},
        {"SCREEN_ORACLE_TABLE", "SCREEN_ORACLE_REFERENCE", "References", "TABLE_NAME<-SCREEN_ORACLE_TABLE," + user},
        {"SCREEN_ORACLE_VIEW", "SCREEN_ORACLE_DEPENDENCY", "Dependencies", "VIEW_NAME<-SCREEN_ORACLE_VIEW," + user},
        {"SCREEN_ORACLE_VIEW", "SCREEN_ORACLE_REFERENCE", "References", "VIEW_NAME<-SCREEN_ORACLE_VIEW," + user},
        {"SCREEN_ORACLE_PROCEDURE", "SCREEN_ORACLE_DEPENDENCY", "References",
         "OBJECT_NAME<-SCREEN_ORACLE_PROCEDURE," + user},
        {"SCREEN_ORACLE_PROCEDURE", "SCREEN_ORACLE_REFERENCE", "Dependencies",
         "OBJECT_NAME<-SCREEN_ORACLE_PROCEDURE," + user},
        {"SCREEN_ORACLE_SEQUENCE", "SCREEN_ORACLE_DEPENDENCY", "References",
         "SEQUENCE_NAME<-SCREEN_ORACLE_SEQUENCE," + user},
        // A menu has no keys to name an object: the user alone.
        {"SCREEN_ORACLE_USER_HOME", "SCREEN_ORACLE_DEPENDENCY", "References", user},
        // With no list above it the object is missing, and so is the whole recipe.
        {"", "SCREEN_ORACLE_DEPENDENCY", "References", ""},
        {"", "SCREEN_ORACLE_REFERENCE", "Dependencies", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen + " from " + (c.opener.empty() ? "nothing" : c.opener));
        std::optional<Opened> opened;
        if (!c.opener.empty()) opened.emplace(OracleScreenFactory::GetScreen(c.opener, nullptr));
        auto record = OracleScreenFactory::GetScreen(c.screen, opened ? opened->node : nullptr);
        Fields fields = databaseRecordFields(*record);
        EXPECT_EQ(fields["bridgeMethod"], c.method);
        EXPECT_EQ(fields["bridgeParameters"], c.parameters);
        EXPECT_EQ(fields["brigeType"], "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle");
    }
}

TEST(SqlServerScreens, FunctionParametersReadTheListTheyAreOpenedFrom) {
    const std::string screen = "SCREEN_SQLSERVER_FUNCTION_PARAMETERS_ID";
    for (const std::string list : {"SCREEN_SQLSERVER_FUNCTION_SCALAR_ID", "SCREEN_SQLSERVER_FUNCTION_TABLE_ID"}) {
        SCOPED_TRACE(list);
        Opened opened(SqlServerScreenFactory::GetScreen(list, nullptr));
        auto record = SqlServerScreenFactory::GetScreen(screen, opened.node);
        EXPECT_EQ(databaseRecordFields(*record)["bridgeParameters"],
                  "Function<-" + list + ",Schema<-" + list + ",Database<-SCREEN_SQLSERVER_DATABASES");
        EXPECT_EQ(record->bridgeMethod, "GetFunctionParameters");
    }
    // With no list above it the function is missing, and so is the whole recipe.
    EXPECT_EQ(SqlServerScreenFactory::GetScreen(screen, nullptr)->bridgeParameters.count(), 0u);
}

}  // namespace
