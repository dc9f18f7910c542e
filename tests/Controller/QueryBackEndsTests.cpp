// The query back ends of the database modules and Access: what "Execute" carries to the fake
// bridge from a studio opened below a selected database, schema or owner, under which token,
// and the studio's mail, save, open and home buttons. The studio is a stand-in holding one tab;
// the file dialog is a recording scene.

#include <gtest/gtest.h>

#include "Controller/Access/AccessQueryDataController.h"
#include "Controller/DB2/DB2QueryDataController.h"
#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/Oracle/OracleQueryDataController.h"
#include "Controller/PostgreSql/PostgreSqlQueryDataController.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "Controller/SqlServer/SqlServerQueryDataController.h"
#include "foundation/CryptoHelper.h"
#include "platform/services/MFMailComposeViewController.h"
#include "screens/FileBrowserDialog.h"
#include "tests/screens/ScreenTesting.h"

namespace {

// The studio with one tab; it keeps the replies it is told of.
class StandInStudio : public QueryStudioViewController {
public:
    std::string className() const override { return "StandInStudio"; }
    std::optional<std::string> currentQuery() const override { return text; }
    std::optional<std::string> currentTabTitle() const override { return title; }
    // The base class handles the reply first, so a reply counts in `replies` only once that work
    // has returned. A null response goes to the base but is not kept, which lets the tests read
    // `replies[0]` without a null check.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override {
        QueryStudioViewController::requestCompleted(response);
        if (response) replies.push_back(response);
    }
    // Asks for the view before the data controller, an order to keep when changing this. The
    // reference cast throws std::bad_cast if the controller is not a QueryDataController, so a
    // wrongly registered class stops the test here.
    QueryDataController& data() {
        view();
        return dynamic_cast<QueryDataController&>(*dataController());
    }

    // What the "Execute", mail and save tests treat as the tab's content: nullopt and "" are both
    // tried as "no query". Tests assign it directly, after the studio is made.
    std::optional<std::string> text;
    std::optional<std::string> title;
    // Grows over the studio's whole life and is never cleared here, so a count waited for is a
    // total since the studio was made.
    std::vector<BridgeResponsePtr> replies;
};

// The file dialog's scene, as the launcher sets it up.
class RecordingDialog : public BaseViewController, public FileBrowserDialog {
public:
    std::string className() const override { return "RecordingDialog"; }
    void initProperties() override {}
};

// One module's expectations. `scriptType` is the "Type" its requests must carry. `contextScreen`
// and `contextColumn` name the screen and column whose selected value goes out as the last
// parameter. `homeScreen` is the screen id that "home:" must return to.
struct BackEnd {
    std::string name;
    std::string dataController;
    std::string scriptType;
    std::string contextScreen;  // "" for none
    std::string contextColumn;
    std::string homeScreen;
};

// Several tests take `backEnds()[0]` and rely on it being MySql, so new modules belong further
// down. Access has an empty context screen, and its requests are expected to hold three parameters
// instead of four.
const std::vector<BackEnd>& backEnds() {
    static const std::vector<BackEnd> table = {
        {"MySql", "MySqlQueryDataController", "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql", "SCREEN_MYSQL_DATABASES",
         "SCHEMA_NAME", "SCREEN_MYSQL_HOME"},
        {"PostgreSql", "PostgreSqlQueryDataController", "Dornvale.Bridge.PostgreSql.Script, Dornvale.Bridge.PostgreSql",
         "SCREEN_POSTGRESQL_DATABASES", "datname", "SCREEN_POSTGRESQL_HOME"},
        {"Oracle", "OracleQueryDataController", "Dornvale.Bridge.Oracle.Script, Dornvale.Bridge.Oracle", "SCREEN_ORACLE_USERS",
         "USERNAME", "SCREEN_ORACLE_USER_HOME"},
        {"DB2", "DB2QueryDataController", "Dornvale.Bridge.DB2.Script, Dornvale.Bridge.DB2", "SCREEN_DB2_SCREEN_DB2_SCHEMA",
         "SCHEMANAME", "SCREEN_DB2_SCHEMA_HOME"},
        {"SqlServer", "SqlServerQueryDataController", "Dornvale.Bridge.Sql.Script, Dornvale.Bridge.Sql", "SCREEN_SQLSERVER_DATABASES",
         "Database", "SCREEN_SQLSERVER_HOME"},
        {"Access", "AccessQueryDataController", "Dornvale.Bridge.Access.Script, Dornvale.Bridge.Access", "", "", "SCREEN_ACCESS_HOME"},
    };
    return table;
}

class QueryBackEnds : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        // Registered by name because `studioOf` looks each data controller up with
        // `Class<BaseDataController>::named`. The strings here must match the `dataController`
        // column of the table.
        registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
        registerClass(Class<Object>::of<PostgreSqlQueryDataController>("PostgreSqlQueryDataController"));
        registerClass(Class<Object>::of<OracleQueryDataController>("OracleQueryDataController"));
        registerClass(Class<Object>::of<DB2QueryDataController>("DB2QueryDataController"));
        registerClass(Class<Object>::of<SqlServerQueryDataController>("SqlServerQueryDataController"));
        registerClass(Class<Object>::of<AccessQueryDataController>("AccessQueryDataController"));
        // The storyboard scene is replaced with the recording one, so that a launch by the studio
        // yields a dialog whose settings `dialogOf` can hand to the test.
        UIStoryboard::mainStoryboard()->registerScene("FileBrowserViewController", [] { return std::make_shared<RecordingDialog>(); });
    }
    // The held studio and the composed mails live outside the fixture, so they are dropped here or
    // the next test would start with them. This is done before the base class tears down, while
    // the delegate can still be asked for. The cast is checked, as the delegate may be absent or
    // of another type.
    void TearDown() override {
        if (auto application = std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate()))
            application->setAsyncQueryViewController(nullptr);
        MFMailComposeViewController::clearComposedMails();
        BridgeScreenTest::TearDown();
    }

    static ScreenDataPtr screenOf(const std::string& id, const std::string& application = APP_MYSQL) {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = id;
        screen->application = application;
        return screen;
    }
    // A node for a screen whose selected row holds the column's value (none: no row at all).
    // Nodes hold their screen, data controller and node above weakly: the test keeps them.
    ParentPtr nodeWith(const std::string& screenId, const std::string& column, const std::optional<std::string>& value,
                              ParentPtr above = nullptr) {
        // Builds the smallest node a context lookup can read: a screen with the id, a table with
        // the one column, and optionally a selected row. With no value the table and column are
        // still there, and just the row is missing.
        auto node = std::make_shared<Parent>();
        auto screen = screenOf(screenId);
        node->setScreen(screen);
        node->setParent(std::move(above));
        auto data = std::make_shared<TableDataController>();
        auto table = std::make_shared<ResponseTable>();
        auto columnRecord = std::make_shared<ResponseColumn>();
        columnRecord->Name = column;
        // The order number is deliberately not the column's position, which is 0. The row's cell
        // below refers to the column by this same 7, so the two numbers must be changed together.
        columnRecord->Order = 7;
        table->Columns.push_back(columnRecord);
        data->setTable(table);
        node->setDataController(data);
        if (value) {
            auto row = std::make_shared<ResponseRow>();
            row->Columns.push_back(ResponseRowColumn{.Column = 7, .Value = Value(*value)});
            node->setData(Value(row));
        }
        kept.push_back(Value(screen));
        kept.push_back(Value(data));
        kept.push_back(Value(node));
        return node;
    }
    // The studio of the module below `parent`, its data controller made now.
    static std::shared_ptr<StandInStudio> studioOf(const BackEnd& module, ParentPtr parent) {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = SCREEN_QUERY_STUDIO;
        screen->title = "Query";
        // Found by name, so the class must have been registered in SetUp before a studio is made.
        screen->dataController = Class<BaseDataController>::named(module.dataController);
        screen->buttonBits = BitManager::createButtonVector({9, 12, 31, 32});
        auto studio = std::make_shared<StandInStudio>();
        studio->setScreen(screen);
        studio->setParent(std::move(parent));
        // Forces the data controller into being at this point instead of at the first statement.
        // The token test depends on it: the studio must take its token now, before the test sets
        // another one.
        studio->data();
        return studio;
    }
    // The tag "tab 2" travels with the query and is expected back on the reply's request.
    // `nonquery` becomes the third parameter sent, "N" unless the test says otherwise.
    static Query statement(const std::string& text, const std::string& nonquery = "N", bool isAsync = true) {
        return Query{text, nonquery, isAsync, Value("tab 2")};
    }
    // The body of the last call, after it was answered.
    Value executed(StandInStudio& studio, std::size_t replies) {
        // Waits for an exact total, so a studio that has run two statements needs 2 here, not 1.
        // The body returned is the last one the bridge received from anyone, so read it before
        // another studio sends.
        EXPECT_TRUE(runUntil([&] { return studio.replies.size() == replies; }));
        return lastBody();
    }
    // Owns the screens, data controllers and nodes made by `nodeWith` until the fixture goes.
    // Without it they would be gone as soon as that method's locals were released, and the lookup
    // up the chain would find nothing.
    Array kept;

    // The studio the application holds, or null when it holds none. The cast is not checked, so
    // this needs the StelvaneAppDelegate to be the current delegate.
    std::shared_ptr<QueryStudioViewController> heldStudio() {
        return std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->asyncQueryViewController();
    }
    // The file dialog the studio's last launch showed (iPad: in a popup).
    static std::shared_ptr<RecordingDialog> dialogOf(BaseViewController& studio) {
        // Null means that no popup was shown, which the save test uses to prove that an empty
        // query opens no dialog. Otherwise the dialog is looked for as the first controller of the
        // popup's navigation controller, and any other content gives null as well.
        if (!studio.simplepopupController()) return nullptr;
        auto* navigation = dynamic_cast<UINavigationController*>(studio.simplepopupController()->viewController());
        return navigation ? std::dynamic_pointer_cast<RecordingDialog>(navigation->viewControllers().front()) : nullptr;
    }
};

TEST_F(QueryBackEnds, ExecuteCarriesTheContext) {
    for (const BackEnd& module : backEnds()) {
        SCOPED_TRACE(module.name);
        // The context screen two levels up, with a screen between.
        ParentPtr chain = module.contextScreen.empty() ? nullptr : nodeWith(module.contextScreen, module.contextColumn, "sales");
        // The screen between has a selected row of its own, "orders". A lookup that stopped at the
        // nearest node would send "orders", so finding "sales" shows that it goes on up to the
        // module's context screen.
        chain = nodeWith("SCREEN_BETWEEN", "Name", "orders", chain);
        auto studio = studioOf(module, chain);
        // "S" differs from the helper's default "N", which shows that the third parameter comes
        // from the query and is not fixed.
        studio->data().executeQuery(statement("SELECT 1", "S"));
        // The application holds the studio while its statement runs.
        EXPECT_EQ(heldStudio(), studio);
        const Value body = executed(*studio, 1);
        EXPECT_EQ(bridge.requests().back().path, "/api/BridgeMatrix");
        EXPECT_EQ(body["Type"], Value(module.scriptType));
        EXPECT_EQ(body["Method"], Value("Execute"));
        EXPECT_EQ(body["PageSize"], Value(-1));
        // The order is part of the contract: token, statement, flag, then context. For MySql this
        // gives the token, "SELECT 1", "S", "sales"; for Access the list ends after "S".
        Array expected{kAppToken, "SELECT 1", "S"};
        if (!module.contextScreen.empty()) expected.push_back("sales");
        EXPECT_EQ(body["Parameters"], Value(expected)) << body["Parameters"].toJSON().value_or("");
        // The reply comes back to the studio with its tab; nothing left to wait for, the
        // application lets the studio go.
        EXPECT_EQ(studio->replies[0]->bridgeRequest->tag, Value("tab 2"));
        EXPECT_TRUE(studio->replies[0]->matrixResponse->Success);
        // Waited for, not checked at once, because the reply may be recorded before the
        // application has released the studio.
        EXPECT_TRUE(runUntil([&] { return !heldStudio(); }));

        // No row selected on the context screen, or no such screen above: "".
        if (module.contextScreen.empty()) continue;
        // Both nodes are built before the loop body runs and stay alive through `kept`. The first
        // has the right screen without a row, the second has a row on a different screen.
        for (const ParentPtr& without : {nodeWith(module.contextScreen, module.contextColumn, std::nullopt),
                                         nodeWith("SCREEN_BETWEEN", "Name", "orders")}) {
            auto other = studioOf(module, without);
            other->data().executeQuery(statement("SELECT 2"));
            // The fourth parameter is still sent, as an empty string, and not left out. Each pass
            // makes a new studio, so one reply is the right total.
            EXPECT_EQ(executed(*other, 1)["Parameters"], Value(Array{kAppToken, "SELECT 2", "N", ""}));
        }
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(QueryBackEnds, AQueryThatIsNotAsynchronousSendsNothing) {
    auto studio = studioOf(backEnds()[0], nullptr);
    studio->data().executeQuery(statement("SELECT 1", "N", false));
    // Lets the run loop go idle first, so that a request sent late would be counted by the check
    // below.
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(bridge.requestCount(), 0u);
    EXPECT_FALSE(heldStudio());
}

// A studio left running on server A while the user logs on to server B keeps talking to A.
TEST_F(QueryBackEnds, AStudioRunsUnderTheTokenItWasOpenedWith) {
    const BackEnd& mysql = backEnds()[0];
    auto first = studioOf(mysql, nullptr);
    // The order matters: the token changes after the first studio is made and before the second.
    // The first then runs its statement under the new global token, so a token read at execution
    // time would show up as "token-of-server-b".
    BridgeCaller::setAppToken("token-of-server-b");
    auto second = studioOf(mysql, nullptr);
    first->data().executeQuery(statement("SELECT 'a'"));
    EXPECT_EQ(executed(*first, 1)["Parameters"][0], Value(kAppToken));
    second->data().executeQuery(statement("SELECT 'b'"));
    EXPECT_EQ(executed(*second, 1)["Parameters"][0], Value("token-of-server-b"));
    EXPECT_EQ(first->data().token(), kAppToken);
}

// The SQL Server size and help actions run one statement without a studio.
TEST_F(QueryBackEnds, TheDirectRunnerSendsTheStatementInTheDatabase) {
    // The empty name checks that the database parameter keeps its place as "" when no database is
    // given.
    for (const std::string database : {"sales", ""}) {
        SCOPED_TRACE(database);
        BridgeResponsePtr reply;
        auto screen = TestGrid::make(tablesScreen());
        SqlServerQueryDataController::executeQuery(database, "EXEC sp_spaceused", ReplyNeed::table(), screen,
                                                   [&](const BridgeResponsePtr& response) { reply = response; });
        // The callback writes to the local `reply`, so the loop must not go on before it has run.
        ASSERT_TRUE(runUntil([&] { return reply != nullptr; }));
        const Value body = lastBody();
        EXPECT_EQ(body["Type"], Value("Dornvale.Bridge.Sql.Script, Dornvale.Bridge.Sql"));
        EXPECT_EQ(body["PageSize"], Value(-1));
        // The caller passes no flag here; the "N" is added by the runner itself.
        EXPECT_EQ(body["Parameters"], Value(Array{kAppToken, "EXEC sp_spaceused", "N", database}));
        EXPECT_TRUE(reply->matrixResponse->Success);
    }
}

TEST_F(QueryBackEnds, MailSendsTheTabsScriptOrSaysThereIsNone) {
    UIDriver driver;
    auto studio = studioOf(backEnds()[0], nullptr);
    navigation = std::make_shared<UINavigationController>(studio);
    driver.setRoot(navigation);
    driver.settle();
    // A missing text and an empty one must give the same message. The recorder is cleared on each
    // pass, so exactly one alert belongs to each.
    for (const std::optional<std::string>& empty : {std::optional<std::string>(), std::optional<std::string>("")}) {
        MessageHelper::recorder().clear();
        studio->text = empty;
        // Called by selector name, with an empty sender.
        performSelector(studio->data(), "mail:", Value());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Information");
        EXPECT_EQ(alerts()[0].message, "There is no query to email.");
    }
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());

    studio->text = "SELECT *\nFROM orders;";
    performSelector(studio->data(), "mail:", Value());
    driver.settle();
    const auto mails = MFMailComposeViewController::composedMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "Script");
    EXPECT_EQ(mails[0].body, "SELECT *\nFROM orders;");
    EXPECT_FALSE(mails[0].isHTML);
    // Only the number of recipients is checked, not what the entry holds.
    EXPECT_EQ(mails[0].toRecipients.size(), 1u);
    EXPECT_EQ(studio->data().lastClickedButton(), 40u);
}

TEST_F(QueryBackEnds, SaveAndOpenUseTheLocalFileDialog) {
    // An iPad is needed because `dialogOf` reads the dialog out of the popup.
    UIDriver driver("ipad");
    auto studio = studioOf(backEnds()[0], nullptr);
    navigation = std::make_shared<UINavigationController>(studio);
    driver.setRoot(navigation);
    driver.settle();

    // Nothing to save: no dialog.
    studio->text = "";
    // The title is set although the text is empty, so the refusal can come only from the missing
    // query.
    studio->title = "report";
    performSelector(studio->data(), "save:", Value());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "There is no query to save.");
    EXPECT_FALSE(dialogOf(*studio));

    // "report" has no dot and gains ".sql", while "report.txt" and "monthly.totals" already
    // contain one and are proposed unchanged. A tab without a title is treated as an empty name,
    // which leaves just ".sql".
    for (const auto& [title, proposed] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {"report", "report.sql"}, {"report.txt", "report.txt"}, {"monthly.totals", "monthly.totals"}, {std::nullopt, ".sql"}}) {
        SCOPED_TRACE(proposed);
        // A studio of its own: a screen shows the save dialog it made first again, name and all.
        studio = studioOf(backEnds()[0], nullptr);
        navigation->pushViewController(studio, false);
        driver.settle();
        studio->text = "SELECT 1";
        studio->title = title;
        performSelector(studio->data(), "save:", Value());
        auto dialog = dialogOf(*studio);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->saveDialog());
        EXPECT_EQ(dialog->defaultFileName(), proposed);
        EXPECT_EQ(dialog->type(), "sql");
        EXPECT_EQ(dialog->startupDir(), "");
        EXPECT_EQ(dialog->screen()->title, "Save Query");
        EXPECT_EQ(dialog->screen()->id, SCREEN_FILE_BROWSER);
        // The dialog must report back to this very studio. The cast turns the studio into the
        // delegate's interface type so that the two pointers can be compared.
        EXPECT_EQ(dialog->fileBrowserDelegate(), std::static_pointer_cast<FileBrowserProtocol>(studio));
    }

    // Uses the last studio of the loop, which has already shown a save dialog. The checks below
    // prove that opening gives a dialog of its own, with its own title and the pattern "*.sql" as
    // its file name.
    performSelector(studio->data(), "open:", Value());
    auto dialog = dialogOf(*studio);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->saveDialog());
    EXPECT_EQ(dialog->defaultFileName(), "*.sql");
    EXPECT_EQ(dialog->type(), "sql");
    EXPECT_EQ(dialog->screen()->title, "Open Query");
    EXPECT_EQ(dialog->fileBrowserDelegate(), std::static_pointer_cast<FileBrowserProtocol>(studio));
    EXPECT_EQ(studio->data().lastClickedButton(), 32u);
}

TEST_F(QueryBackEnds, HomeReturnsToTheModulesMenu) {
    for (const BackEnd& module : backEnds()) {
        SCOPED_TRACE(module.name);
        UIDriver driver;
        auto home = TestGrid::make(screenOf(module.homeScreen));
        auto tables = TestGrid::make(screenOf("SCREEN_TABLES"));
        auto studio = studioOf(module, nullptr);
        navigation = std::make_shared<UINavigationController>(TestGrid::make(screenOf(SCREEN_HOME)));
        driver.setRoot(navigation);
        // The stack becomes main home, module home, tables, studio. Going home must therefore drop
        // two screens and stop one above the root; returning to the root or just one step back
        // would fail.
        for (const UIViewControllerPtr& pushed : std::vector<UIViewControllerPtr>{home, tables, studio})
            navigation->pushViewController(pushed, false);
        driver.settle();
        performSelector(studio->data(), "home:", Value());
        driver.settle();
        // Compares the object and not the screen id, so a freshly made menu on top of the stack
        // would not pass.
        EXPECT_EQ(navigation->topViewController(), home);
    }
}

// The table's log-on of each module is that module's: a refused call through a screen shows
// the screen's one error, and the token stays.
TEST_F(QueryBackEnds, EachModuleLogsOnThroughItsOwnConnection) {
    // Keyed by the module's name as `ServerModule::all()` gives it. A module without an entry is
    // skipped by the loop, so a new one is tested only after it is added here.
    const std::map<std::string, std::string> connections = {
        {"MySql", "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql"},
        {"SqlServer", "Dornvale.Bridge.Sql.Connection, Dornvale.Bridge.Sql"},
        {"Oracle", "Dornvale.Bridge.Oracle.Connection, Dornvale.Bridge.Oracle"},
        {"PostgreSql", "Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql"},
        {"DB2", "Dornvale.Bridge.DB2.Connection, Dornvale.Bridge.DB2"},
        {"Access", "Dornvale.Bridge.Access.Connection, Dornvale.Bridge.Access"},
        {"Windows", "Dornvale.Bridge.Windows.Token, Dornvale.Bridge.Windows"},
        {"TFS", "Dornvale.Bridge.TFS.Connection, Dornvale.Bridge.TFS"},
    };
    UIDriver driver;
    auto list = showGrid(driver, screenOf("SCREEN_MYSQL_SERVER"), nullptr);
    // Every call from here on is answered with status 500, so each log-on below is refused
    // whatever its details are.
    bridge.setOverride(FakeBridge::Override{.status = 500, .body = "{}"});
    for (const ServerModule& module : ServerModule::all()) {
        if (!connections.count(module.name)) continue;  // Visual Studio asks first; its own tests cover it
        SCOPED_TRACE(module.name);
        MessageHelper::recorder().clear();
        // Cleared for each module so that `requests()[0]` and the count of 1 refer to this log-on
        // alone.
        bridge.clearRequests();
        auto server = std::make_shared<Server>();
        server->setServer("host.example.com");
        server->setPort(1);
        server->setUser("user");
        // The MySQL character set, the DB2 database, the Access database password.
        server->setDatabase(module.name == "Access" ? CryptoHelper::encrypt("db") : std::optional<std::string>("db"));
        server->setDomain("EXAMPLE");
        server->setPassword(CryptoHelper::encrypt("s3cret"));
        bool handled = false;
        module.logOn(server, list, [&](const BridgeResponsePtr&) { handled = true; });
        // The three conditions may come true at different moments: the call has arrived, the
        // list's progress display is gone, and the error is recorded. The idle wait that follows
        // gives a second call or a second alert time to appear before the counts are checked.
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1 && list->hudCount() == 0 && !alerts().empty(); }));
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
        EXPECT_EQ(bridge.requests()[0].json["Type"], Value(connections.at(module.name)));
        EXPECT_FALSE(handled);
        // The token set before the refused log-on must still be there, and the success handler
        // must not have run.
        EXPECT_EQ(BridgeCaller::AppToken(), kAppToken);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Error");
        // Compares addresses, so both lookups must return the entry of `all()` itself. The loop
        // variable has to stay a reference, since a copy would have another address.
        EXPECT_EQ(ServerModule::forType(module.type), &module);
        EXPECT_EQ(ServerModule::forApplication(module.application), &module);
    }
}

}  // namespace
