// The object actions of the database modules' screens, pressed as a person presses them on a
// grid of the module's screen with a row selected: what the fake bridge is sent (the
// application token first), and what opens afterwards (Query Studio with the text, the result
// screen, another screen of the module, or an answer in an alert).

#include <gtest/gtest.h>

#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "Controller/MySql/MySqlBridgeDataController.h"
#include "Controller/SqlServer/SqlServerBridgeDataController.h"
#include "Controller/TableDesigner/TableDesignerViewController.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/DatabaseScreenTesting.h"

namespace {

// A screen of a chain: its id and the row selected on it.
struct Step {
    std::string screen;
    Cells row;
};

class ObjectActions : public DatabaseScreenTest {
protected:
    // The grid of the chain's last screen below the saved servers and the other screens.
    MainCollectionViewControllerPtr showChain(UIDriver& driver, const std::string& savedServersId,
                                              const std::vector<Step>& steps) {
        ParentPtr node = savedServers(savedServersId);
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) node = selected(steps[i].screen, steps[i].row, node);
        return showList(driver, steps.back().screen, steps.back().row, node);
    }
    // Presses the toolbar button of that id.
    static bool press(UIDriver& driver, std::uint32_t button) { return driver.tapTagPath(std::to_string(button)); }

    // The text of Query Studio's first tab when the studio is on top; std::nullopt for any
    // other screen.
    std::optional<std::string> studioText() const {
        auto shown = dynamic_cast<QueryStudioViewController*>(topScreen());
        if (!shown) return std::nullopt;
        return shown->currentQuery().value_or("");
    }
    std::string topScreenId() const {
        auto shown = dynamic_cast<BaseViewController*>(topScreen());
        return shown && shown->screen() ? shown->screen()->id : std::string();
    }
};

constexpr const char* kSqlTable = "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql";
constexpr const char* kSqlScript = "Dornvale.Bridge.Sql.Script, Dornvale.Bridge.Sql";

TEST_F(ObjectActions, ScriptAsksTheBridgeForTheSelectedObjectsScriptAndOpensItInQueryStudio) {
    struct Case {
        std::string name;
        std::string savedServers;
        std::vector<Step> chain;
        std::string endpoint;
        std::string type;
        Value parameters;
        std::string studioText;
    };
    const Value sqlList = Value::array({"Tables", "PLACEHOLDER_PARAM", "Orders", "dbo", "Sales"});
    const std::vector<Case> cases = {
        {"MySQL table T in S", SCREEN_MYSQL_SERVER,
         {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}},
         "/api/BridgeMatrix", "Dornvale.Bridge.MySql.Database, Dornvale.Bridge.MySql", Value::array({"T", "S", "TABLE"}),
         "-- TABLE script from the fake bridge"},
        {"Oracle referential constraint", SCREEN_ORACLE_SERVER,
         {{"SCREEN_ORACLE_USERS", {{"USERNAME", "SCOTT"}}},
          {"SCREEN_ORACLE_TABLE", {{"TABLE_NAME", "EMP"}}},
          {"SCREEN_ORACLE_TABLE_CONSTRAINT", {{"CONSTRAINT_NAME", "FK_DEPT"}, {"CONSTRAINT_TYPE", "R"}}}},
         "/api/BridgeMatrix", "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle",
         Value::array({"FK_DEPT", "SCOTT", "REF_CONSTRAINT"}), "-- REF_CONSTRAINT script from the fake bridge"},
        {"Oracle primary key", SCREEN_ORACLE_SERVER,
         {{"SCREEN_ORACLE_USERS", {{"USERNAME", "SCOTT"}}},
          {"SCREEN_ORACLE_TABLE", {{"TABLE_NAME", "EMP"}}},
          {"SCREEN_ORACLE_TABLE_CONSTRAINT", {{"CONSTRAINT_NAME", "PK_EMP"}, {"CONSTRAINT_TYPE", "P"}}}},
         "/api/BridgeMatrix", "Dornvale.Bridge.Oracle.Database, Dornvale.Bridge.Oracle",
         Value::array({"PK_EMP", "SCOTT", "CONSTRAINT"}), "-- CONSTRAINT script from the fake bridge"},
        // The constraint's table is the one selected on the tables list, whose recipe names it,
        // not the row's own.
        {"PostgreSQL constraint", SCREEN_POSTGRESQL_SERVER,
         {{"SCREEN_POSTGRESQL_DATABASES", {{"datname", "shop"}}},
          {"SCREEN_POSTGRESQL_SCHEMA", {{"schema_name", "public"}}},
          {"SCREEN_POSTGRESQL_SCHEMA_TABLE", {{"table_name", "orders"}}},
          {"SCREEN_POSTGRESQL_TABLE_CONSTRAINT", {{"constraint_name", "orders_pkey"}, {"table_name", "from_the_row"}}}},
         "/api/BridgeMatrix", "Dornvale.Bridge.PostgreSql.Database, Dornvale.Bridge.PostgreSql",
         Value::array({"shop", Value::array({"orders_pkey", "orders"}), "public", "CONSTRAINT"}),
         "-- CONSTRAINT script from the fake bridge"},
        {"DB2 table", SCREEN_DB2_SERVER,
         {{"SCREEN_DB2_SCREEN_DB2_SCHEMA", {{"SCHEMANAME", "ADMIN"}}}, {"SCREEN_DB2_TABLE", {{"TABNAME", "STAFF"}}}},
         "/api/BridgeMatrix", "Dornvale.Bridge.DB2.Database, Dornvale.Bridge.DB2", Value::array({"STAFF", "ADMIN", "TABLE"}),
         "-- TABLE script from the fake bridge"},
        {"SQL Server dbo.Orders in Sales", SCREEN_SQLSERVER,
         {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
          {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}},
         "/api/Bridge", kSqlTable, sqlList, "-- Tables script from the fake bridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        auto grid = showChain(driver, c.savedServers, c.chain);
        driver.snap("object-actions-list-" + c.chain.back().screen + ".png");
        ASSERT_TRUE(press(driver, 8));
        waitForReplies(driver, grid);
        driver.snap("object-actions-studio-" + c.chain.back().screen + ".png");
        ASSERT_EQ(bridge.requestCount(), 1u);
        EXPECT_EQ(bridge.requests().back().path, c.endpoint);
        EXPECT_EQ(lastCall()["Type"], Value(c.type));
        EXPECT_EQ(lastCall()["Method"], Value(c.endpoint == "/api/Bridge" ? "GetScript" : "Script"));
        EXPECT_EQ(parametersAfterToken(), c.parameters);
        if (c.endpoint == "/api/BridgeMatrix") { EXPECT_EQ(lastCall()["PageSize"], Value(-1)); }
        EXPECT_EQ(grid->dataController()->lastClickedButton(), 8u);
        EXPECT_EQ(studioText(), c.studioText) << "on top: " << topScreenId();
        EXPECT_TRUE(alerts().empty());
    }
}

TEST_F(ObjectActions, WithoutASelectedRowNothingIsSent) {
    UIDriver driver;
    auto grid = showChain(driver, SCREEN_SQLSERVER,
                          {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}}, {"SCREEN_SQLSERVER_DATABASE_TABLE", {}}});
    for (std::uint32_t button : {8u, 13u, 25u}) {
        SCOPED_TRACE(button);
        MessageHelper::recorder().clear();
        ASSERT_TRUE(press(driver, button));
        driver.settle();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Please select a Row.");
        EXPECT_FALSE(alerts()[0].isError);
        ASSERT_TRUE(driver.pressAlertButton(0));
    }
    EXPECT_EQ(bridge.requestCount(), 0u);
    EXPECT_EQ(topScreen(), grid.get());
}

// Size and help run a statement in the selected database and show the whole answer on the
// result screen, opened by the segue of the chain since the tables' own segue leads to the
// studio; the tables screen keeps its own child.
TEST_F(ObjectActions, SizeAndHelpShowTheWholeAnswerOnTheResultScreen) {
    struct Case {
        std::string name;
        std::vector<Step> chain;
        std::uint32_t button;
        std::string statement;
        std::size_t tables;
    };
    const Step sales{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}};
    const Step orders{"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}};
    const std::vector<Case> cases = {
        {"database size", {sales}, 13, "sp_spaceused", 2},
        {"table size", {sales, orders}, 13, "sp_spaceused [dbo.Orders]", 1},
        {"table help", {sales, orders}, 25, "sp_help [dbo.Orders]", 1},
        // An index names its table; the schema is the index row's when it has one.
        {"index help", {sales, orders, {"SCREEN_SQLSERVER_TABLE_INDEX_ID", {{"Name", "IX_Date"}}}}, 25,
         "sp_helpindex [dbo.Orders]", 1},
        {"index help, own schema", {sales, orders, {"SCREEN_SQLSERVER_TABLE_INDEX_ID", {{"Name", "IX_Date"}, {"Schema", "ix"}}}},
         25, "sp_helpindex [ix.Orders]", 1},
        // A user has no schema unless a table is selected further up.
        {"user help", {sales, {"SCREEN_SQLSERVER_DB_SECURITY_USER_ID", {{"Name", "ann"}, {"Schema", "guest"}}}}, 25,
         "sp_helpuser [ann]", 1},
        {"view trigger help",
         {sales, {"SCREEN_SQLSERVER_DATABASE_VIEW", {{"View", "Totals"}, {"Schema", "rpt"}}},
          {"SCREEN_SQLSERVER_VIEW_TRIGGER_ID", {{"Trigger", "trg"}, {"Schema", "rpt"}}}},
         25, "sp_helptrigger [rpt.Totals]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_SQLSERVER, c.chain);
        const std::string ownChild = grid->screen()->childscreen;
        ASSERT_TRUE(press(driver, c.button));
        waitForReplies(driver, grid);
        ASSERT_EQ(bridge.requestCount(), 1u);
        EXPECT_EQ(lastCall()["Type"], Value(kSqlScript));
        EXPECT_EQ(lastCall()["Method"], Value("Execute"));
        EXPECT_EQ(lastCall()["PageSize"], Value(-1));
        EXPECT_EQ(parametersAfterToken(), Value::array({c.statement, "N", "Sales"}));
        auto answer = grid->dataController()->extraData().asObjectOf<MatrixResponse>();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Tables.size(), c.tables);
        EXPECT_EQ(topScreenId(), SCREEN_QUERY_RESULT);
        driver.snap("object-actions-result-" + std::to_string(c.button) + ".png");
        EXPECT_EQ(grid->screen()->childscreen, ownChild);
        EXPECT_TRUE(alerts().empty());
    }
}

TEST_F(ObjectActions, AJobStartsOrStopsOnlyAfterOk) {
    UIDriver driver;
    auto grid = showChain(driver, SCREEN_SQLSERVER, {{"SCREEN_SQLSERVER_AGENT_JOB_ID", {{"Job", "Nightly"}}}});
    struct Case {
        std::uint32_t button;
        const char* question;
        const char* pressed;
        const char* sent;  // nullptr: nothing
        const char* told;
    };
    for (const Case& c : {Case{14, "Start the job?", "Ok", "Start", "The job was started."},
                          Case{15, "Stop the job?", "Ok", "Stop", "The job was stopped."},
                          Case{14, "Start the job?", "Cancel", nullptr, nullptr}}) {
        SCOPED_TRACE(c.question + std::string(" ") + c.pressed);
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        // The start and stop buttons run the jobs screen's toolbar hook with their item.
        ASSERT_TRUE(press(driver, c.button));
        UIAlertView* asked = driver.alert();
        ASSERT_TRUE(asked);
        driver.snap("object-actions-job-" + std::to_string(c.button) + "-" + c.pressed + ".png");
        EXPECT_EQ(asked->title(), "Confirmation");
        EXPECT_EQ(asked->message(), c.question);
        ASSERT_TRUE(driver.pressAlertButton(c.pressed));
        if (!c.sent) {
            driver.settle();
            EXPECT_EQ(bridge.requestCount(), 0u);
            continue;
        }
        waitForReplies(driver, grid);
        EXPECT_EQ(lastCall()["Type"], Value("Dornvale.Bridge.Sql.Agent, Dornvale.Bridge.Sql"));
        EXPECT_EQ(lastCall()["Method"], Value("ChangeJobState"));
        EXPECT_EQ(parametersAfterToken(), Value::array({"Nightly", c.sent}));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.told);
        EXPECT_FALSE(alerts()[0].isError);
        ASSERT_TRUE(driver.pressAlertButton(0));
    }
}

// The designer and drop entries run only where a description offers the add, edit and delete
// buttons (none of the module tables does): here they are called as those buttons call them.
TEST_F(ObjectActions, DropsOpenTheStatementAndTheDesignerFollowsItsSegue) {
    const Step schema{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}};
    {
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_MYSQL_SERVER, {schema, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}});
        EXPECT_FALSE(grid->dataController()->deleteRow());
        driver.settle();
        EXPECT_EQ(studioText(), "DROP TABLE `S`.`T` ");
        EXPECT_EQ(bridge.requestCount(), 0u);
    }
    {
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_SQLSERVER,
                              {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
                               {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}});
        EXPECT_FALSE(grid->dataController()->deleteRow());
        waitForReplies(driver, grid);
        EXPECT_EQ(lastCall()["Type"], Value(kSqlTable));
        EXPECT_EQ(lastCall()["Method"], Value("DropTable"));
        EXPECT_EQ(parametersAfterToken(), Value::array({"Orders", "dbo", "Sales", "S"}));
        EXPECT_EQ(studioText(), "-- DROP TABLE script from the fake bridge");
    }
    struct Designer {
        std::string savedServers;
        std::vector<Step> chain;
        std::string designer;
        std::string edited;
    };
    for (const Designer& d :
         {Designer{SCREEN_MYSQL_SERVER, {schema, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}}, "SCREEN_MYSQL_TABLE_ADD_EDIT_ID", "T"},
          Designer{SCREEN_ORACLE_SERVER,
                   {{"SCREEN_ORACLE_USERS", {{"USERNAME", "SCOTT"}}}, {"SCREEN_ORACLE_TABLE", {{"TABLE_NAME", "EMP"}}}},
                   "SCREEN_ORACLE_TABLE_ADD_EDIT_ID", "EMP"},
          Designer{SCREEN_SQLSERVER,
                   {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
                    {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}},
                   "SCREEN_SQLSERVER_TABLE_ADD_EDIT_ID", "Orders"}}) {
        SCOPED_TRACE(d.designer);
        for (std::uint64_t button : {1u, 2u}) {
            UIDriver driver;
            auto grid = showChain(driver, d.savedServers, d.chain);
            const std::string ownChild = grid->screen()->childscreen;
            grid->dataController()->setLastClickedButton(button);
            if (button == 1) grid->dataController()->addRow();
            else grid->dataController()->editRow();
            driver.settle();
            auto designer = dynamic_cast<TableDesignerViewController*>(topScreen());
            ASSERT_TRUE(designer);
            EXPECT_EQ(designer->screen()->id, d.designer);
            EXPECT_EQ(designer->table()->text(), button == 2 ? d.edited : "");
            EXPECT_EQ(grid->screen()->childscreen, ownChild);
        }
    }
}

// Dependencies and references open their screen by the chain's segue with the selected object
// in their parameters; the tables screen keeps its own child.
TEST_F(ObjectActions, OracleDependenciesAndReferencesOpenWithTheSelectedObject) {
    for (const auto& [button, screenId, method] :
         {std::tuple<std::uint32_t, const char*, const char*>{10, "SCREEN_ORACLE_DEPENDENCY", "Dependencies"},
          {11, "SCREEN_ORACLE_REFERENCE", "References"}}) {
        SCOPED_TRACE(screenId);
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_ORACLE_SERVER,
                              {{"SCREEN_ORACLE_USERS", {{"USERNAME", "SCOTT"}}}, {"SCREEN_ORACLE_TABLE", {{"TABLE_NAME", "EMP"}}}});
        ASSERT_TRUE(press(driver, button));
        driver.settle();
        EXPECT_EQ(topScreenId(), screenId);
        EXPECT_EQ(grid->screen()->childscreen, "SCREEN_ORACLE_TABLE_HOME");
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() >= 1; }));
        EXPECT_EQ(lastCall()["Method"], Value(method));
        EXPECT_EQ(parametersAfterToken(), Value::array({"EMP", "SCOTT"}));
    }
}

// ----- What the actions refuse -----

// A "]" in a name would end the bracket of a statement that runs at once, and a backtick the
// quoting of a name in the drop statement: both are doubled.
TEST_F(ObjectActions, BracketsAndBackticksInNamesAreDoubled) {
    const Step sales{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}};
    for (const auto& [button, table, statement] :
         {std::tuple<std::uint32_t, Cells, const char*>{13, {{"Table", "a]b"}, {"Schema", "dbo"}}, "sp_spaceused [dbo.a]]b]"},
          {25, {{"Table", "t"}, {"Schema", "x]y"}}, "sp_help [x]]y.t]"},
          {13, {{"Table", "]]; DROP TABLE t; --"}, {"Schema", "dbo"}}, "sp_spaceused [dbo.]]]]; DROP TABLE t; --]"}}) {
        SCOPED_TRACE(statement);
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_SQLSERVER, {sales, {"SCREEN_SQLSERVER_DATABASE_TABLE", table}});
        ASSERT_TRUE(press(driver, button));
        waitForReplies(driver, grid);
        EXPECT_EQ(parametersAfterToken()[0], Value(statement));
    }
    UIDriver driver;
    auto grid = showChain(driver, SCREEN_MYSQL_SERVER,
                          {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "we`ird"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "a`b"}}}});
    grid->dataController()->deleteRow();
    driver.settle();
    EXPECT_EQ(studioText(), "DROP TABLE `we``ird`.`a``b` ");
}

// A successful reply without the text an action opens with opens nothing and says so.
TEST_F(ObjectActions, ASuccessfulReplyWithoutItsResultOpensNothing) {
    const std::string mysqlType = MySqlBridgeDataController::DatabaseType;
    const std::string columns = R"("Columns":[{"Name":"CREATE TABLE","Order":1,"Hide":"N"}])";
    struct Case {
        std::string name;
        std::string method;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"no table", "Script", R"({"Success":true,"Tables":[]})"},
        {"no row", "Script", R"({"Success":true,"Tables":[{"Name":"S","CurrentPage":1,"TotalPages":1,)" + columns + R"(,"Rows":[]}]})"},
        {"no such column", "Script",
         R"({"Success":true,"Tables":[{"Name":"S","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"OTHER","Order":1,"Hide":"N"}],"Rows":[{"Order":1,"Columns":[{"Column":1,"Value":"x"}]}]}]})"},
        {"a null text", "Script",
         R"({"Success":true,"Tables":[{"Name":"S","CurrentPage":1,"TotalPages":1,)" + columns +
             R"(,"Rows":[{"Order":1,"Columns":[{"Column":1,"Value":null}]}]}]})"},
        {"no rows in a single reply", "GetScript", R"({"Success":true,"Rows":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        const bool sql = c.method == "GetScript";
        auto grid = sql ? showChain(driver, SCREEN_SQLSERVER,
                                    {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
                                     {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}})
                        : showChain(driver, SCREEN_MYSQL_SERVER,
                                    {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}},
                                     {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}});
        bridge.setOverrideFor(sql ? kSqlTable : mysqlType, c.method, FakeBridge::Override{.body = c.body});
        ASSERT_TRUE(press(driver, 8));
        waitForReplies(driver, grid);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "The bridge returned no result.");
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_EQ(topScreen(), grid.get());
    }
    // A job's answer without its sentence: the job changed all the same, and says so as every
    // change the bridge made without a sentence does.
    UIDriver driver;
    auto grid = showChain(driver, SCREEN_SQLSERVER, {{"SCREEN_SQLSERVER_AGENT_JOB_ID", {{"Job", "Nightly"}}}});
    bridge.setOverrideFor(SqlServerBridgeDataController::AgentType, "ChangeJobState",
                          FakeBridge::Override{.body = R"({"Success":true,"Rows":[null]})"});
    ASSERT_TRUE(press(driver, 14));
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    waitForReplies(driver, grid);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Operation Completed Successfully.");
    EXPECT_FALSE(alerts()[0].isError);
}

// A value missing from a sparse row would let the next parameter move into its place, and
// another object be scripted: the action stops, naming the column, and sends nothing.
TEST_F(ObjectActions, AValueMissingFromASparseRowIsRefusedNamingTheColumn) {
    struct Case {
        std::string savedServers;
        std::vector<Step> chain;
        std::uint32_t button;
        std::string column;
        // The row the screen above holds once the list has loaded (its own list needs the
        // value as well, and would refuse first).
        Cells rowAboveAfterLoad = {};
    };
    const std::vector<Case> cases = {
        {SCREEN_MYSQL_SERVER,
         {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}}, 8, "SCHEMA_NAME",
         {{"OWNER", "root"}}},
        {SCREEN_MYSQL_SERVER,
         {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}}, {"SCREEN_MYSQL_TABLE", {{"ENGINE", "InnoDB"}}}}, 8, "TABLE_NAME"},
        {SCREEN_POSTGRESQL_SERVER,
         {{"SCREEN_POSTGRESQL_DATABASES", {{"datname", "shop"}}},
          {"SCREEN_POSTGRESQL_SCHEMA", {{"schema_name", "public"}}},
          {"SCREEN_POSTGRESQL_SCHEMA_TABLE", {{"table_name", "orders"}}},
          {"SCREEN_POSTGRESQL_TABLE_CONSTRAINT", {{"constraint_name", "orders_pkey"}}}},
         8, "table_name", {{"owner", "me"}}},
        {SCREEN_SQLSERVER,
         {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
          {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}},
          {"SCREEN_SQLSERVER_TABLE_KEY_ID", {{"Key", "PK_Orders"}}}},
         8, "Schema", {{"Table", "Orders"}}},
        {SCREEN_SQLSERVER,
         {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
          {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}},
         13, "Database", {{"Size", "16 MB"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.back().screen + " without " + c.column);
        UIDriver driver;
        auto grid = showChain(driver, c.savedServers, c.chain);
        if (!c.rowAboveAfterLoad.empty()) {
            const TableRow made = tableRow(c.rowAboveAfterLoad);
            grid->parent()->dataController()->setTable(made.table);
            grid->parent()->setData(Value(made.row));
        }
        ASSERT_TRUE(press(driver, c.button));
        driver.settle();
        EXPECT_EQ(bridge.requestCount(), 0u);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "No value for " + c.column + ".");
    }
}

// A reply that comes back once the user has left the grid (gone back, or on to another
// screen) opens nothing: the grid is no longer where the studio would be pushed from.
TEST_F(ObjectActions, AReplyAfterTheUserLeftTheGridIsDropped) {
    for (bool wentBack : {true, false}) {
        SCOPED_TRACE(wentBack ? "went back" : "went on");
        UIDriver driver;
        auto grid = showChain(driver, SCREEN_MYSQL_SERVER,
                              {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "S"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "T"}}}});
        performSelector(*grid->dataController(), "scriptTouched:", Value());
        // Before the main loop hears the answer.
        auto elsewhere = std::make_shared<UIViewController>();
        if (wentBack) navigation->setViewControllers({elsewhere});
        else navigation->pushViewController(elsewhere, false);
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1 && grid->hudCount() == 0; }));
        driver.settle();
        EXPECT_EQ(topScreen(), elsewhere.get());
        EXPECT_FALSE(grid->presentedViewController());
        EXPECT_FALSE(elsewhere->presentedViewController());
        EXPECT_EQ(navigation->viewControllers().size(), wentBack ? 1u : 2u);
        EXPECT_TRUE(alerts().empty());
    }
}

// ----- The server-level Logins list -----

// Logins names the database of the databases list, which no server-level chain holds: the
// name is left out and "GetLogin" goes with the token alone. Inside a database it goes with
// the database; a databases row without one is refused before anything is sent.
TEST_F(ObjectActions, LoginsFromTheHomeMenuCallGetLoginWithTheTokenAlone) {
    struct Case {
        std::string name;
        std::vector<Step> chain;
        std::optional<Value> parameters;  // nothing sent
    };
    const std::vector<Case> cases = {
        {"home, security", {{"SCREEN_SQLSERVER_HOME", {}}, {"SCREEN_SQLSERVER_SECURITY", {}}}, Value::array()},
        {"inside a database", {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}}, {"SCREEN_SQLSERVER_SECURITY", {}}},
         Value::array({"Sales"})},
        {"a database row without one", {{"SCREEN_SQLSERVER_DATABASES", {{"Size", "16 MB"}}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        ParentPtr node = savedServers(SCREEN_SQLSERVER);
        for (const Step& step : c.chain) node = selected(step.screen, step.row, node);
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        auto grid = showGrid(driver, "SCREEN_SQLSERVER_SECURITY_LOGIN_ID", node);
        if (!c.parameters) {
            EXPECT_EQ(bridge.requestCount(), 0u);
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].message, "No value for Database.");
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return grid->dataController()->table() != nullptr; }));
        EXPECT_EQ(lastCall()["Type"], Value("Dornvale.Bridge.Sql.Login, Dornvale.Bridge.Sql"));
        EXPECT_EQ(lastCall()["Method"], Value("GetLogin"));
        EXPECT_EQ(parametersAfterToken(), *c.parameters);
        EXPECT_TRUE(alerts().empty());
    }
}

}  // namespace
