// Every screen that calls the bridge, its call refused by a reply whose "Message" is null and by
// one whose "Message" is empty: the person reads one error alert saying in words that the call
// failed (never nothing, never an empty alert, never two), and the screen goes on as after any
// refusal: no call follows the failed one and nothing the reply would have brought is offered.
// So it goes too for a call whose screen needs something of its reply (a text, a table), answered
// with Success without it. The screens are the application's own, through its registry, against
// the fake bridge.

#include <gtest/gtest.h>

#include "Controller/QueryStudio/QueryStudioContentViewController.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "Controller/TFS/SourceDataController.h"
#include "Controller/TFS/SourceViewController.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "foundation/NSString+MD5.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/ScreenCallTesting.h"

namespace {

// Expected text when the reply itself gives no words. The first test wants exactly this for a null
// and for an empty "Message"; the second wants anything but this, since there the bridge reported
// success.
constexpr const char* kToldWithoutReason = "The bridge could not complete the request and gave no reason.";
// Must stay equal to the text DatabaseScreenTest::SetUp hands to BridgeCaller::setToken: the
// bridge log-on entry compares the session token with it to show that the failed log-on replaced
// nothing.
constexpr const char* kSessionTokenBefore = "session-token-0123456789";

// Declared ahead because FailingCall's functions take the fixture by reference, while the
// fixture's eachFailure needs the complete FailingCall for its nested Need.
class FailuresWithoutWords;

// One call of one screen, made to fail.
struct FailingCall {
    // Used for the trace only, so that a failed check inside the shared loop names its entry.
    const char* name;
    // With `method` this picks the request whose answer is replaced. It must match what the screen
    // sends exactly, or the call gets the fake bridge's ordinary answer and no alert comes.
    std::string type;
    // Also compared with the last method sent, which is how a follow-up call is caught.
    std::string method;
    // Shows the screen ready for the call; the screen.
    std::function<BaseViewController*(FailuresWithoutWords&, UIDriver&)> show;
    // Makes the call as a person does.
    std::function<void(FailuresWithoutWords&, UIDriver&, BaseViewController&)> call;
    // What the failed call leaves: nothing its reply would have brought.
    std::function<void(FailuresWithoutWords&, BaseViewController&)> leaves;
    // What the screen needs of a reply with Success: nothing but Success, a single reply's
    // values, or a matrix reply's table.
    enum class Need { Nothing, Values, Table } need = Need::Values;
};

class FailuresWithoutWords : public ScreenCallTest {
public:
    // The server log-on's token when the call was made.
    std::optional<std::string> appTokenBeforeCall;

    // `replies` is asked once for each chosen entry, after its screen is shown, and gives the
    // bodies to send in turn. `told` runs only when an alert was recorded, with the text of the
    // first one.
    void eachFailure(const std::vector<FailingCall::Need>& needs,
                     const std::function<std::vector<std::string>(const FailingCall&)>& replies,
                     const std::function<void(const std::string& message)>& told);
};

// A module's log-on from its list of saved servers: the list stays, and so does the token
// before (Access lets it go before its log-on: then none is taken).
struct LogOnKind {
    // When set, the tap on the row brings up a question, and the request goes out only after its
    // Ok button.
    bool asksFirst = false;  // a machine reached without SSL: the person agrees first
    // Changes only the expectation: the application token must then be gone after the failure
    // instead of equal to the one noted before the call.
    bool dropsTokenFirst = false;
    // Decides the need as well: "GetToken" gives Need::Values, while another method such as
    // "InitBridgeServer" gives Need::Nothing and so keeps the entry out of the second test.
    std::string method = "GetToken";
};
// Builds the entry for one saved-server list. `name` and `listId` are kept as bare pointers, so
// pass literals or constants that outlive the returned entry; `fill` and `kind` are copied into
// the lambdas.
FailingCall serverLogOn(const char* name, const char* listId, std::int64_t type, std::string connection,
                        std::function<void(Server&)> fill, LogOnKind kind = {}) {
    // `connection` is moved because nothing below reads it again. `kind` is only copied, since the
    // lambdas and the last member still need it.
    return {name, std::move(connection), kind.method,
            [listId, type, fill](FailuresWithoutWords& test, UIDriver& driver) {
                // The record has to be stored before the list is opened, because the list shows
                // what the store holds when it loads.
                test.savedServer(type, fill);
                return test.savedList(driver, listId);
            },
            [kind](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) {
                test.tapRow(driver, "Failing");
                // For the other kinds the tap alone sends the request, and waiting for a question
                // would fail them.
                if (!kind.asksFirst) return;
                // Lets the question reach the screen before it is looked for. A failed ASSERT
                // below leaves only this lambda; the loop in eachFailure then stops at its own
                // wait, as no request was sent.
                driver.settle();
                ASSERT_TRUE(driver.alert());
                ASSERT_TRUE(driver.pressAlertButton("Ok"));
            },
            [kind](FailuresWithoutWords& test, BaseViewController& list) {
                EXPECT_EQ(test.top(), &list) << "the list stays";
                // The token noted just before the call is the reference, not a fixed text, so the
                // check holds whatever token the earlier steps left. For Access the expected value
                // is no token at all.
                const std::optional<std::string> kept = kind.dropsTokenFirst ? std::nullopt : test.appTokenBeforeCall;
                EXPECT_EQ(BridgeCaller::AppToken(), kept) << "no token is taken";
            },
            // The machine's bridge answers only whether it agreed; a log-on, with its token.
            kind.method == "GetToken" ? FailingCall::Need::Values : FailingCall::Need::Nothing};
}

// A list's page asked for again with its refresh button: the rows shown stay.
FailingCall pageRefresh(const char* name, std::string type, std::string method, std::string savedServersId,
                        std::vector<std::pair<std::string, Cells>> steps) {
    // The refresh sends the same method that a list may use to load, so `show` has to finish
    // before the failing answer is put in place; eachFailure keeps that order.
    return {name, std::move(type), std::move(method),
            [savedServersId, steps](FailuresWithoutWords& test, UIDriver& driver) { return test.chain(driver, savedServersId, steps); },
            [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 4, false); },
            [](FailuresWithoutWords&, BaseViewController& grid) {
                // The last step supplies the cells of a single row, so a count of 1 means the
                // failed page neither emptied the list nor added to it.
                EXPECT_EQ(grid.dataController()->count(), 1u) << "the rows shown stay";
            },
            FailingCall::Need::Table};
}

// Makes the table afresh for each test. The port is passed in because the fake bridge has it only
// at run time; entries that save a machine reached directly copy it into their lambdas, while the
// others reach the fake bridge through the fixture's own bridge record.
std::vector<FailingCall> failingCalls(int bridgePort) {
    std::vector<FailingCall> calls = {
        {"bridge list: log-on", BridgeCaller::AuthenticationType, "GetToken",
         [bridgePort](FailuresWithoutWords& test, UIDriver& driver) {
             // This entry logs on to a bridge rather than to a server behind one, so it saves a
             // Bridge record pointing at the fake bridge. Save comes before the list is opened, or
             // there would be no row to tap.
             BridgePtr saved = Bridge::Add();
             saved->setServer("127.0.0.1");
             saved->setPort(bridgePort);
             saved->setUserid("admin");
             saved->setPassword(MD5("secret"));
             saved->setTimeout(FakeBridge::answerTimeOut());
             EXPECT_TRUE(saved->Save());
             return test.savedList(driver, SCREEN_BRIDGE);
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.tapRow(driver, "127.0.0.1"); },
         [](FailuresWithoutWords& test, BaseViewController& list) {
             EXPECT_EQ(test.top(), &list) << "the list stays";
             // A bridge log-on brings the session token, unlike the server log-ons below, which
             // bring the application token; hence the different check.
             EXPECT_EQ(BridgeCaller::Token(), kSessionTokenBefore);
         }},
        serverLogOn("MySQL: log-on", SCREEN_MYSQL_SERVER, 1, "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql",
                    [](Server& s) {
                        // These values only fill the saved record. The log-on request goes to the
                        // fake bridge, so no database server has to exist under this name.
                        s.setServer("mysql.example.com"); s.setPort(3306); s.setUser("root");
                    }),
        serverLogOn("SQL Server: log-on", SCREEN_SQLSERVER, 2, "Dornvale.Bridge.Sql.Connection, Dornvale.Bridge.Sql",
                    [](Server& s) { s.setServer("sql.example.com"); s.setUser("sa"); }),
        serverLogOn("Oracle: log-on", SCREEN_ORACLE_SERVER, 3, "Dornvale.Bridge.Oracle.Connection, Dornvale.Bridge.Oracle",
                    [](Server& s) { s.setServer("orcl.example.com"); s.setUser("system"); }),
        serverLogOn("PostgreSQL: log-on", SCREEN_POSTGRESQL_SERVER, 4,
                    "Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql",
                    [](Server& s) { s.setServer("db.example.com"); s.setPort(5432); s.setUser("postgres"); }),
        serverLogOn("DB2: log-on", SCREEN_DB2_SERVER, 5, "Dornvale.Bridge.DB2.Connection, Dornvale.Bridge.DB2",
                    [](Server& s) {
                        s.setServer("db2.example.com"); s.setPort(50000); s.setDatabase("SAMPLE"); s.setUser("db2inst1");
                    }),
        serverLogOn("Access: log-on", SCREEN_ACCESS_SERVER, 9, "Dornvale.Bridge.Access.Connection, Dornvale.Bridge.Access",
                    [](Server& s) { s.setServer("C:\\Data\\Orders.accdb"); s.setUser("Admin"); }, {.dropsTokenFirst = true}),
        serverLogOn("Windows: log-on", SCREEN_WINOWS_SERVER, 6, "Dornvale.Bridge.Windows.Token, Dornvale.Bridge.Windows",
                    [](Server& s) { s.setServer("BUILD01"); s.setUser("builder"); s.setDomain("CORP"); }),
        serverLogOn("TFS: log-on", SCREEN_TFS_SERVER, 7, "Dornvale.Bridge.TFS.Connection, Dornvale.Bridge.TFS",
                    [](Server& s) { s.setServer("https://tfs.example.com/tfs"); s.setUser("builder"); }),
        serverLogOn("Visual Studio: the machine's bridge", SCREEN_VISUALSTUDIO_SERVER, 8, "Dornvale.Bridge.Windows.Token",
                    [bridgePort](Server& s) { s.setServer("127.0.0.1"); s.setPort(bridgePort); s.setUser("builder"); },
                    {.asksFirst = true, .method = "InitBridgeServer"}),
        serverLogOn("Visual Studio: log-on", SCREEN_VISUALSTUDIO_SERVER, 8, "Dornvale.Bridge.Windows.Token",
                    [bridgePort](Server& s) { s.setServer("127.0.0.1"); s.setPort(bridgePort); s.setUser("builder"); },
                    {.asksFirst = true}),

        // A list's page asked for again: the rows shown stay.
        pageRefresh("MySQL databases: refresh", "Dornvale.Bridge.MySql.Database, Dornvale.Bridge.MySql", "Databases",
                    SCREEN_MYSQL_SERVER, {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "sales"}}}}),
        pageRefresh("Windows services: refresh", "Dornvale.Bridge.Windows.Services, Dornvale.Bridge.Windows", "GetServices",
                    SCREEN_WINOWS_SERVER, {{"SCREEN_WIN_SERVICE_ID", {{"Name", "W3SVC"}}}}),
        pageRefresh("TFS work items: refresh", "Dornvale.Bridge.TFS.WorkItem, Dornvale.Bridge.TFS", "ProjectWorkItems",
                    SCREEN_TFS_SERVER,
                    {{"SCREEN_TFS_COLLECTION_ID", {{"Id", "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f"}}},
                     {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                     {"SCREEN_TFS_WORKITEM_ID", {{"Id", "17"}, {"Title", "Fix the build"}}}}),
        // An object's script: Query Studio does not open.
        {"MySQL tables: script", "Dornvale.Bridge.MySql.Database, Dornvale.Bridge.MySql", "Script",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             // Steps run from the outer list to the inner one: database "sales" is chosen first,
             // then table "orders" beneath it, and the table list is the screen that makes the
             // call.
             return test.chain(driver, SCREEN_MYSQL_SERVER,
                               {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "sales"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "orders"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 8, false); },
         [](FailuresWithoutWords& test, BaseViewController& grid) { EXPECT_EQ(test.top(), &grid) << "no studio opens"; },
         FailingCall::Need::Table},
        {"SQL Server tables: script", "Dornvale.Bridge.Sql.Table, Dornvale.Bridge.Sql", "GetScript",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             // The need is left at its default, Values, where the MySQL script above asks for a
             // Table. In the second test this entry therefore gets the four replies with an
             // unusable first row, not the two with an unusable table.
             return test.chain(driver, SCREEN_SQLSERVER,
                               {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
                                {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 8, false); },
         [](FailuresWithoutWords& test, BaseViewController& grid) { EXPECT_EQ(test.top(), &grid) << "no studio opens"; }},
        {"SQL Server agent jobs: start", "Dornvale.Bridge.Sql.Agent, Dornvale.Bridge.Sql", "ChangeJobState",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             // Starting a job brings back nothing but Success, so a bare success is a good answer
             // here and Need::Nothing leaves the entry out of the second test.
             return test.chain(driver, SCREEN_SQLSERVER, {{"SCREEN_SQLSERVER_AGENT_JOB_ID", {{"Job", "Nightly"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 14, true); },
         [](FailuresWithoutWords& test, BaseViewController& grid) { EXPECT_EQ(test.top(), &grid); },
         FailingCall::Need::Nothing},

        // Query Studio's plain statement: no table to open.
        {"Query Studio: a statement", "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql", "Execute",
         [](FailuresWithoutWords& test, UIDriver& driver) -> BaseViewController* {
             // The grid that chain returns is dropped on purpose: it serves only to open Query
             // Studio, and the studio is the screen under test.
             test.chain(driver, SCREEN_MYSQL_SERVER,
                        {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "sales"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "orders"}}}});
             test.press(driver, 5, false);
             // The studio must have been pushed before the top screen is read, or the cast below
             // would see the grid and give null.
             driver.settle();
             auto studio = dynamic_cast<QueryStudioViewController*>(test.top());
             // A null result makes eachFailure stop at its ASSERT with this entry's name in the
             // trace. The lambda states its return type because it returns both nullptr and a
             // derived pointer.
             if (!studio) return nullptr;
             // The tap puts the focus in the query field, and the typed text goes to the field
             // that has it.
             EXPECT_TRUE(driver.tapView(studio->contentController()->query().get()));
             EXPECT_TRUE(driver.type("SELECT 1"));
             return studio;
         },
         [](FailuresWithoutWords&, UIDriver& driver, BaseViewController& studio) {
             // The cast needs no check, since `show` returns either this class or null, and null
             // ends the test earlier. The statement was typed once in `show`; each reply costs
             // only a tap on the execute button.
             auto tab = static_cast<QueryStudioViewController&>(studio).contentController();
             EXPECT_TRUE(driver.tapView(tab->executeButton().get()));
         },
         [](FailuresWithoutWords&, BaseViewController& studio) {
             // The button that leads to the result table stays hidden, so the person is not
             // offered a result that did not come.
             EXPECT_TRUE(static_cast<QueryStudioViewController&>(studio).contentController()->tableButton()->isHidden());
         },
         FailingCall::Need::Nothing},

        // A Windows service stopped: the list is not reloaded.
        {"Windows services: stop", "Dornvale.Bridge.Windows.Services, Dornvale.Bridge.Windows", "ChangeServiceStatus",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             // The final check of this entry looks only at the top screen. A reload of the list
             // would be caught in eachFailure, where "GetServices" would be the last method sent
             // instead of "ChangeServiceStatus".
             return test.chain(driver, SCREEN_WINOWS_SERVER, {{"SCREEN_WIN_SERVICE_ID", {{"Name", "W3SVC"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 15, true); },
         [](FailuresWithoutWords& test, BaseViewController& grid) { EXPECT_EQ(test.top(), &grid); },
         FailingCall::Need::Nothing},

        // A TFS build queued.
        {"TFS builds: queue", "Dornvale.Bridge.TFS.Build, Dornvale.Bridge.TFS", "QueueBuild",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             // A build definition lies under a project, which lies under a collection, so all
             // three rows have to be chosen in that order before the queue button is pressed.
             return test.chain(driver, SCREEN_TFS_SERVER,
                               {{"SCREEN_TFS_COLLECTION_ID", {{"Id", "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f"}}},
                                {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                                {"SCREEN_TFS_BUILD_ID", {{"Name", "Harbour CI"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 14, true); },
         [](FailuresWithoutWords& test, BaseViewController& grid) { EXPECT_EQ(test.top(), &grid); },
         FailingCall::Need::Nothing},

        // A TFS file opened: its viewer offers no check-out.
        {"TFS file viewer: download", "Dornvale.Bridge.TFS.Server, Dornvale.Bridge.TFS", "DownloadFile",
         [](FailuresWithoutWords& test, UIDriver& driver) {
             return test.chain(driver, SCREEN_TFS_SERVER,
                               {{"SCREEN_TFS_COLLECTION_ID", {{"Id", "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f"}}},
                                {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                                {"SCREEN_TFS_SOURCE_CONTROL_ID",
                                 {{"Item", "Program.cs"}, {"ItemType", "File"}, {"ServerItem", "$/Harbour/src/Program.cs"}}}});
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController& list) {
             // The viewer opens even when its download fails, so after the first reply it still
             // covers the list. For the next reply the list must be on top again before the file
             // is opened anew; on the first pass nothing is popped.
             if (test.top() != &list) test.navigation->popToRootViewControllerAnimated(false);
             driver.settle();
             list.dataController()->tapOnDisclosure(0);
         },
         [](FailuresWithoutWords& test, BaseViewController&) {
             // The viewer is taken from the top of the navigation, because the screen handed to
             // this function is the list it was opened from.
             auto viewer = dynamic_cast<SourceViewController*>(test.top());
             ASSERT_TRUE(viewer);
             for (const UIBarButtonItemPtr& item : viewer->toolbarItems()) {
                 // 21 is the tag the check-out entry below presses; without the file's text that
                 // button must not be in the toolbar.
                 EXPECT_NE(item->tag(), 21) << "no check-out";
             }
         }},
        // A TFS file checked out: it stays read-only.
        {"TFS file viewer: check-out", "Dornvale.Bridge.TFS.Server, Dornvale.Bridge.TFS", "CheckOut",
         [](FailuresWithoutWords& test, UIDriver& driver) -> BaseViewController* {
             BaseViewController* list = test.chain(
                 driver, SCREEN_TFS_SERVER,
                 {{"SCREEN_TFS_COLLECTION_ID", {{"Id", "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f"}}},
                  {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                  {"SCREEN_TFS_SOURCE_CONTROL_ID", {{"Item", "Program.cs"}, {"ItemType", "File"}, {"ServerItem", "$/Harbour/src/Program.cs"}}}});
             // Here the download has to succeed. It gets the fake bridge's ordinary answer,
             // because eachFailure sets the failing reply only after `show` has returned, and then
             // for "CheckOut" alone.
             list->dataController()->tapOnDisclosure(0);
             auto viewer = dynamic_cast<SourceViewController*>(test.top());
             if (!viewer) return nullptr;
             auto data = std::dynamic_pointer_cast<SourceDataController>(viewer->dataController());
             // Waits for the text itself as well as for idle screens: without the text there is no
             // check-out button to press, as the entry above shows.
             EXPECT_TRUE(runUntil([&] { return !data->downloadedText().empty() && test.noneBusy(); }));
             driver.settle();
             return viewer;
         },
         [](FailuresWithoutWords& test, UIDriver& driver, BaseViewController&) { test.press(driver, 21, true); },
         [](FailuresWithoutWords&, BaseViewController& viewer) {
             auto& source = static_cast<SourceViewController&>(viewer);
             // Two separate states are checked: the data controller's flag and the text view's own
             // setting. Either one changing alone would leave the screen at odds with the server.
             EXPECT_FALSE(std::dynamic_pointer_cast<SourceDataController>(source.dataController())->checkedOut());
             EXPECT_FALSE(source.source()->isEditable());
         },
         FailingCall::Need::Nothing},

        // Visual Studio's workspace: a new solution is not announced.
        {"Visual Studio workspace: new solution", VisualStudioWorkspace::service, "NewSolution",
         [](FailuresWithoutWords& test, UIDriver& driver) -> BaseViewController* {
             auto workspace = std::make_shared<VisualStudioViewController>();
             workspace->setScreen(test.delegate()->GetScreen("SCREEN_VISUALSTUDIO_HOME", nullptr));
             // The navigation controller held by the fixture keeps the workspace alive. The raw
             // pointer returned below is good only until eachFailure resets that member.
             test.navigation = std::make_shared<UINavigationController>(workspace);
             driver.setRoot(test.navigation);
             driver.settle();
             return workspace.get();
         },
         [](FailuresWithoutWords&, UIDriver&, BaseViewController& workspace) {
             auto file = std::make_shared<FileInfo>();
             file->setName("Harbour.sln");
             file->setFullName("C:\\src\\Harbour\\Harbour.sln");
             // The command is called directly with a file already named, so the test needs no walk
             // through the screens that choose one.
             static_cast<VisualStudioViewController&>(workspace).solutionCommands().newSolution(file);
         },
         [](FailuresWithoutWords&, BaseViewController& workspace) {
             EXPECT_FALSE(static_cast<VisualStudioViewController&>(workspace).solution()) << "no solution opens";
         }},
    };
    return calls;
}

// Each call of each screen answered with each reply in turn: one error alert, whose text
// `told` checks; no call after it; and what the call leaves. Calls whose need is one of `needs`.
void FailuresWithoutWords::eachFailure(const std::vector<FailingCall::Need>& needs,
                                       const std::function<std::vector<std::string>(const FailingCall&)>& replies,
                                       const std::function<void(const std::string& message)>& told) {
    for (const FailingCall& failing : failingCalls(bridge.port())) {
        // The first test passes all three needs and runs every entry; the second leaves out
        // Need::Nothing, for which a bare Success is no failure.
        if (std::find(needs.begin(), needs.end(), failing.need) == needs.end()) continue;
        SCOPED_TRACE(failing.name);
        // A new driver for each entry, so that one screen's window does not carry over to the
        // next.
        UIDriver driver("ipad");
        BaseViewController* screen = failing.show(*this, driver);
        ASSERT_TRUE(screen);
        // Requests made while opening the screen must be answered before the counting starts, or
        // they would be taken for calls made by the failing action.
        ASSERT_TRUE(runUntil([&] { return bridge.answeredAll() && noneBusy(); }));
        // The replies share one screen, so each one after the first also shows that the screen can
        // still make its call after a failure.
        for (const std::string& body : replies(failing)) {
            SCOPED_TRACE(body);
            // Both the alerts on screen and the recorded messages are emptied, so that the count
            // of one below belongs to this reply alone.
            UIAlertView::discardAll();
            MessageHelper::recorder().clear();
            // Set after the screen is shown, because the refresh entries may load with the very
            // method they fail, and the single use would be spent on loading. With `times` at 1, a
            // second call gets an ordinary answer and shows up in the list of methods.
            bridge.setOverrideFor(failing.type, failing.method, FakeBridge::Override{.body = body, .times = 1});
            // Marks where this call's requests begin: if 3 were sent so far, only those from the
            // fourth on are looked at.
            const std::size_t first = bridge.requestCount();
            // Read again for each reply and before the action, since the Access log-on drops the
            // token as soon as it starts.
            appTokenBeforeCall = BridgeCaller::AppToken();
            failing.call(*this, driver, *screen);
            ASSERT_TRUE(runUntil([&] {
                const std::vector<std::string> sent = methodsFrom(first);
                // Just after the tap nothing may have been sent yet, and then everything counts as
                // answered and idle. Requiring at least one request keeps the wait from ending too
                // early.
                return !sent.empty() && bridge.answeredAll() && noneBusy();
            }));
            driver.settle();
            // Read again after settling, so that a call sent while the reply was being handled is
            // included. It cannot be empty, as the wait above required a request.
            const std::vector<std::string> sent = methodsFrom(first);
            // Only the last method is compared, because an action may rightly send others first:
            // the Visual Studio log-on asks the machine for "InitBridgeServer" before "GetToken".
            EXPECT_EQ(sent.back(), failing.method) << "no call follows the failed one";
            const std::vector<MessageAlert> shown = alerts();
            EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? "nothing shown" : shown.back().message);
            // EXPECT does not stop the test, so an empty list has to be kept from being indexed
            // here.
            if (!shown.empty()) {
                EXPECT_TRUE(shown[0].isError);
                told(shown[0].message);
            }
            failing.leaves(*this, *screen);
        }
        // The last reply's alert is still up at this point. Screens and kept objects are then let
        // go, navigation first as in TearDown, and `screen` must not be used after this.
        UIAlertView::discardAll();
        navigation.reset();
        kept.clear();
    }
}

TEST_F(FailuresWithoutWords, EveryScreenTellsAFailedCallInWordsOnce) {
    using Need = FailingCall::Need;
    eachFailure(
        {Need::Nothing, Need::Values, Need::Table},
        [](const FailingCall&) {
            // Null and empty are tried separately because a check for one can miss the other; both
            // have to end in the same words.
            return std::vector<std::string>{R"({"Success": false, "Message": null, "Rows": null})",
                                            R"({"Success": false, "Message": "", "Rows": null})"};
        },
        [](const std::string& message) { EXPECT_EQ(message, kToldWithoutReason); });
}

// A reply said to succeed that lacks what its screen needs is as much a failure: told once, in
// words saying what it lacks, and nothing built on it.
TEST_F(FailuresWithoutWords, EveryScreenTellsASuccessWithoutWhatItNeedsOnce) {
    using Need = FailingCall::Need;
    // The text is left open on purpose: the table reply below adds the columns and rows and closes
    // the brackets.
    const std::string page = R"({"Success": true, "Message": null, "Id": "p", "Tables": [{"Name": "T", "CurrentPage": 1, )"
                             R"("TotalPages": 1, )";
    eachFailure(
        {Need::Values, Need::Table},
        [&](const FailingCall& failing) {
            // Two ways to lack a table: no table in the list, or one that looks like a page but
            // has null for its columns.
            if (failing.need == Need::Table)
                return std::vector<std::string>{R"({"Success": true, "Message": null, "Id": "p", "Tables": []})",
                                                page + R"("Columns": null, "Rows": []}]})"};
            // Each reply has one row, so a check of the row count alone would pass. The row itself
            // is null, a number, an object or an array in place of the text the screen needs.
            return std::vector<std::string>{R"({"Success": true, "Message": null, "Rows": [null]})",
                                            R"({"Success": true, "Message": null, "Rows": [12345]})",
                                            R"({"Success": true, "Message": null, "Rows": [{"Token": "x"}]})",
                                            R"({"Success": true, "Message": null, "Rows": [["x"]]})"};
        },
        [](const std::string& message) {
            EXPECT_NE(message, kToldWithoutReason);
            // Catches an alert made only of blanks: for a text such as two spaces the search finds
            // no other character and returns npos, while one letter is enough to pass.
            EXPECT_NE(message.find_first_not_of(" \t\r\n"), std::string::npos) << "an alert without words";
        });
}

}  // namespace
