// Query Studio on a MySQL tables screen against the fake bridge: opened from the grid, text
// typed, executed with the screen busy or asynchronously with an alert per reply, replies
// shown in their tabs, tables opened, tabs saved to and opened from the documents folder.

#include <filesystem>
#include <fstream>


#include <gtest/gtest.h>

#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/QueryStudio/QueryStudioClasses.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "foundation/FileManager.h"
#include "foundation/ShownText.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "screens/FileBrowserDialog.h"
#include "tests/Controller/HostileReplyTesting.h"
#include "tests/Controller/QueryStudio/ReplyRows.h"
#include "tests/screens/ScreenTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/ReusedConnectionDropper.h"
#include "tests/support/ui/LongTextChecks.h"

namespace {

// The file dialog's scene, as the launchers set it up.
class RecordingDialog : public BaseViewController, public FileBrowserDialog {
public:
    std::string className() const override { return "RecordingDialog"; }
    void initProperties() override {}
};

class QueryStudioTest : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
        registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
        UIStoryboard::mainStoryboard()->registerScene("FileBrowserViewController", [] { return std::make_shared<RecordingDialog>(); });
        registry->makers[SCREEN_QUERY_STUDIO] = [](const ParentPtr& parent) -> ScreenDataPtr {
            return MySqlScreenFactory::GetScreen(SCREEN_QUERY_STUDIO, parent);
        };
        keys = {};
        QueryStudioViewController::setKeySource([this] {
            const std::uint32_t key = keys.empty() ? 77 : keys.front();
            if (!keys.empty()) keys.erase(keys.begin());
            return key;
        });
    }
    void TearDown() override {
        QueryStudioViewController::setKeySource(nullptr);
        if (auto application = std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())) application->setAsyncQueryViewController(nullptr);
        delegate()->setVisibleViewControllerSource(nullptr);
        driver.reset();
        BridgeScreenTest::TearDown();
    }

    // The tables of "sales" on screen, the studio opened from them by its segue.
    void showTables(const std::string& device = "ipad") {
        driver = std::make_unique<UIDriver>(device);
        installTheme();
        databases = databasesNode();
        grid = showGrid(*driver, tablesScreen(), databases);
        delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
    }
    std::shared_ptr<QueryStudioViewController> openStudio(const std::string& device = "ipad") {
        if (!driver) showTables(device);
        grid->performSegueWithIdentifier(SEGUE_QUERY_STUDIO);
        later();
        return std::dynamic_pointer_cast<QueryStudioViewController>(navigation->topViewController());
    }
    // A new device, held as `turned` says first (nullptr: as it starts), and the studio opened on it.
    std::shared_ptr<QueryStudioViewController> openStudioAfresh(const std::string& device, const char* turned = nullptr) {
        driver.reset();
        showTables(device);
        if (turned) {
            if (!driver->runScript(turned)) return nullptr;
            later();
        }
        return openStudio();
    }
    static QueryStudioContentViewController& tab(QueryStudioViewController& studio) { return *studio.contentController(); }
    void typeQuery(QueryStudioViewController& studio, const std::string& text, bool async = false) {
        ASSERT_TRUE(driver->tapView(tab(studio).query().get()));
        ASSERT_TRUE(driver->type(text));
        tab(studio).async()->setOn(async);
    }
    // The studio's delays (a new tab selected 0.02 s later, a closed tab's reply moved 0.1 s
    // later) run out.
    void later() {
        clock.advance(1);
        driver->settle();
    }
    bool selectTab(QueryStudioViewController& studio, std::int64_t index) {
        return driver->tapView(studio.multiTab()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)).get());
    }
    // The tap settles without waiting for the reply: the tests look at the studio meanwhile.
    void execute(QueryStudioViewController& studio) {
        PendingWork::Scope replyNotWaitedFor(false);
        ASSERT_TRUE(driver->tapView(tab(studio).executeButton().get()));
    }
    bool waitForRequests(std::size_t count) {
        return runUntil([&] { return bridge.requestCount() >= count; }) && driver->settle();
    }
    std::vector<std::string> titles(QueryStudioViewController& studio) {
        std::vector<std::string> out;
        for (const TabPagePtr& page : studio.multiTab()->tabPages()) out.push_back(page->title());
        return out;
    }
    std::shared_ptr<StelvaneAppDelegate> application() { return std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate()); }
    std::shared_ptr<RecordingDialog> dialogOf(BaseViewController& studio) {
        if (!studio.simplepopupController()) return nullptr;
        auto* dialogs = dynamic_cast<UINavigationController*>(studio.simplepopupController()->viewController());
        return dialogs ? std::dynamic_pointer_cast<RecordingDialog>(dialogs->viewControllers().front()) : nullptr;
    }
    FileInfoPtr documentsFile(const std::string& name) {
        return std::make_shared<FileInfo>(name, false, FileManager::getHomeDirectory(), "");
    }
    std::string documentsPath(const std::string& name) { return FileManager::documentsDirectory() + "/" + name; }
    // "SELECT 1" executed in a studio opened afresh on that device, held sideways unless it is
    // the pad, and its reply shown (asynchronously: once "Ok" was pressed); nothing when a step
    // failed.
    std::shared_ptr<QueryStudioViewController> replyReadSideways(const std::string& device, bool async = false) {
        auto studio = openStudioAfresh(device, device != "ipad" ? "rotate landscape" : nullptr);
        if (!studio) return nullptr;
        typeQuery(*studio, "SELECT 1", async);
        execute(*studio);
        if (async) {
            if (!runUntil([&] { return !studio->asyncResults().empty(); }) || !driver->settle() || !driver->pressAlertButton("Ok"))
                return nullptr;
        }
        if (!runUntil([&] { return !tab(*studio).result()->text().empty(); })) return nullptr;
        later();
        return studio;
    }

    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    ParentPtr databases;
    std::shared_ptr<TestGrid> grid;
    std::vector<std::uint32_t> keys;
};

TEST_F(QueryStudioTest, AScriptLeftByTheScreenBelowIsTakenOnceTheQueryButtonOpensAnEmptyTab) {
    showTables();
    grid->data()->setExtraData(Value("DROP TABLE `sales`.`orders` "));
    auto scripted = openStudio();
    ASSERT_TRUE(scripted);
    EXPECT_EQ(tab(*scripted).query()->text(), "DROP TABLE `sales`.`orders` ");
    EXPECT_EQ(titles(*scripted), std::vector<std::string>{"Query"});
    EXPECT_TRUE(grid->data()->extraData().isNone()) << "an earlier script must not come back with a later opening";
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(tab(*scripted).tableButton()->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<KeyboardBar>(tab(*scripted).query()->inputAccessoryView()));
    EXPECT_EQ(tab(*scripted).result()->inputAccessoryView(), nullptr);

    ASSERT_TRUE(driver->tapView(tab(*scripted).backButton().get()));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    auto plain = openStudio();
    EXPECT_NE(plain, scripted);
    EXPECT_EQ(tab(*plain).query()->text(), "");
}

// A script of one long word left by the screen below, and a reply whose message is one long
// word, show wrapped at the page's edge: the script to its end, where the person types on, and
// the message as far as the result shows it.
TEST_F(QueryStudioTest, OneLongWordInTheEditorOrTheResultWrapsAtThePagesEdge) {
    const std::string word = oneLongWord(300 << 10);
    showTables();
    grid->data()->setExtraData(Value(word));
    auto studio = openStudio();
    ASSERT_TRUE(studio);
    ASSERT_EQ(tab(*studio).query()->text(), word);
    expectWrappedAtTheEdgeToTheEnd(*driver, *tab(*studio).query(), "query-studio-one-long-word-script.png");
    ASSERT_TRUE(driver->tap("Done"));
    later();

    bridge.setOverride(FakeBridge::Override{.body = R"({"Success":true,"Message":")" + word + R"(","Tables":[]})"});
    execute(*studio);
    ASSERT_TRUE(runUntil([&] { return studio->hudCount() == 0 && !tab(*studio).result()->text().empty(); }));
    later();
    ASSERT_EQ(tab(*studio).result()->text(), shownText(word));
    expectWrappedAtTheEdgeToTheEnd(*driver, *tab(*studio).result(), "query-studio-one-long-word-result.png");
}

TEST_F(QueryStudioTest, ExecutingBusyWritesTheMessageAndOffersTheTables) {
    auto studio = openStudio();
    // Nothing to run: told, nothing sent.
    execute(*studio);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().back().message, "Invalid Query");
    EXPECT_EQ(bridge.requestCount(), 0u);
    ASSERT_TRUE(driver->pressAlertButton("OK"));

    typeQuery(*studio, "UPDATE t SET a = 1");
    tab(*studio).nonQuery()->setOn(true);
    bridge.setOverride(FakeBridge::Override{.held = true});
    execute(*studio);
    EXPECT_FALSE(tab(*studio).query()->isFirstResponder()) << "the keyboard goes first";
    ASSERT_TRUE(runUntil([&] { return studio->hudCount() > 0; }));
    EXPECT_TRUE(studio->HUD());
    bridge.setOverride(std::nullopt);
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return studio->hudCount() == 0 && !tab(*studio).result()->text().empty(); }));
    later();
    EXPECT_EQ(lastBody()["Parameters"], Value(Array{kAppToken, "UPDATE t SET a = 1", "S", "sales"}));
    EXPECT_EQ(tab(*studio).result()->text(), "1 row(s) returned.");
    EXPECT_FALSE(tab(*studio).tableButton()->isHidden());
    // The reply sits where the page shows it.
    EXPECT_TRUE(CGRectIntersectsRect(tab(*studio).result()->frame(), tab(*studio).scrollView()->bounds()));
    EXPECT_EQ(alerts().size(), 1u) << "no alert without the async switch";
    driver->snap("query-studio-result-ipad.png");

    ASSERT_TRUE(driver->tapView(tab(*studio).tableButton().get()));
    auto results = std::dynamic_pointer_cast<TestGrid>(navigation->topViewController());
    ASSERT_TRUE(results && results != grid);
    EXPECT_EQ(registry->askedIds().back(), "SCREEN_QUERY_RESULT");
    auto reply = studio->dataController()->matrixResponse();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply, studio->fromTab()->tabData().asObjectOf<MatrixResponse>());

    // Clear keeps the reply but hides the button.
    driver->back();
    ASSERT_EQ(navigation->topViewController(), studio);
    ASSERT_TRUE(driver->tapView(tab(*studio).clearButton().get()));
    EXPECT_EQ(tab(*studio).query()->text(), "");
    EXPECT_EQ(tab(*studio).result()->text(), "");
    EXPECT_TRUE(tab(*studio).tableButton()->isHidden());
    EXPECT_TRUE(studio->fromTab()->tabData().asObjectOf<MatrixResponse>());
}

// A result's rows are read by its columns: rows under none cannot be shown, and are told as an
// unreadable reply is, once, in words, with no Table to open on a blank grid (asked for while
// waiting or not). A result without rows needs no columns: a statement that changed rows shows
// its message, and there is no Table for a table with nothing to show.
TEST_F(QueryStudioTest, AResultsRowsWithoutColumnsAreToldAndOfferNoTable) {
    constexpr const char* unreadable = "The bridge's reply cannot be read: a table of the result holds rows but no columns.";
    const std::string head = R"({"Success":true,"Message":"1 row(s) returned.","Tables":[{"Name":"Result","CurrentPage":1,"TotalPages":1,)";
    const std::string row = R"("Rows":[{"Order":1,"Columns":[{"Column":1,"Value":1}]}]}]})";
    const std::string named = R"({"Name":"Answer","Header":"Answer","Type":"Int32","Length":10,"Order":1,"Hide":"N"})";
    struct Case {
        const char* name;
        std::string body;
        bool async;
        const char* told;  // the error; nullptr for none
        const char* inTab;
        bool table;
    };
    const std::vector<Case> cases = {
        {"rows, columns null", head + R"("Columns":null,)" + row, false, unreadable, unreadable, false},
        {"rows, no columns", head + R"("Columns":[],)" + row, false, unreadable, unreadable, false},
        {"rows, columns null, waited for", head + R"("Columns":null,)" + row, true, unreadable, unreadable, false},
        {"a second table's rows without columns",
         head + R"("Columns":[)" + named + "]," + R"("Rows":[]},{"Name":"T2","CurrentPage":1,"TotalPages":1,"Columns":null,)" + row, false,
         unreadable, unreadable, false},
        {"no rows, columns null", R"({"Success":true,"Message":"3 row(s) affected.","Tables":[{"Name":"Result","CurrentPage":1,"TotalPages":1,"Columns":null,"Rows":[]}]})",
         false, nullptr, "3 row(s) affected.", false},
        {"no tables", R"({"Success":true,"Message":"3 row(s) affected.","Tables":null})", false, nullptr, "3 row(s) affected.", false},
        {"rows and their columns", head + R"("Columns":[)" + named + "]," + row, false, nullptr, "1 row(s) returned.", true},
    };
    auto studio = openStudio();
    typeQuery(*studio, "SELECT 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        tab(*studio).async()->setOn(c.async);
        bridge.setOverride(FakeBridge::Override{.body = c.body, .times = 1});
        const std::size_t before = bridge.requestCount();
        execute(*studio);
        ASSERT_TRUE(runUntil([&] {
            return bridge.requestCount() > before && bridge.answeredAll() && studio->hudCount() == 0 &&
                   (!c.async || !studio->asyncResults().empty());
        }));
        later();
        if (c.told) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_TRUE(alerts()[0].isError);
            EXPECT_EQ(alerts()[0].message, c.told);
            ASSERT_TRUE(driver->pressAlertButton("OK"));
        } else {
            EXPECT_TRUE(alerts().empty()) << alerts().front().message;
        }
        if (c.async) {
            EXPECT_EQ(driver->alert()->message(), "Query execution failed for \u201CSELECT 1\u201D. Do you want to see the query?");
            ASSERT_TRUE(driver->pressAlertButton("Ok"));
        }
        EXPECT_EQ(tab(*studio).result()->text(), c.inTab);
        EXPECT_EQ(tab(*studio).tableButton()->isHidden(), !c.table);
    }
}

TEST_F(QueryStudioTest, AsynchronousRepliesAskEachWithItsOwnAlertAndShowInTheirTabs) {
    auto studio = openStudio();
    typeQuery(*studio, "SELECT 1", true);
    ASSERT_TRUE(driver->tapView(studio->multiTab()->addImageButton().get()));
    later();
    ASSERT_EQ(titles(*studio), (std::vector<std::string>{"Query", "Query"}));
    typeQuery(*studio, "SELECT 2", true);
    // A drawn 1000 and a key already waiting are drawn again.
    keys = {41, 1000, std::uint32_t(-41), 41, 0xFFFFFFFFu};
    execute(*studio);
    ASSERT_TRUE(selectTab(*studio, 0));
    ASSERT_EQ(studio->fromTab(), studio->multiTab()->tabPages()[0]);
    execute(*studio);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(studio->hudCount(), 0u) << "never busy";
    ASSERT_TRUE(runUntil([&] { return studio->asyncResults().size() == 2; }));
    driver->settle();
    auto pending = driver->alerts();
    ASSERT_EQ(pending.size(), 2u);
    std::vector<std::int64_t> tags;
    for (const auto& alert : pending) {
        EXPECT_EQ(alert->title(), "Confirmation");
        EXPECT_EQ(alert->message(), "Query execution completed. Do you want to see the result?");
        tags.push_back(alert->tag());
    }
    EXPECT_EQ(tags, (std::vector<std::int64_t>{41, -41}));
    EXPECT_EQ(application()->asyncQueryViewController(), studio) << "held while its replies wait";

    // "Ok" on the alert on screen: that reply shown in its tab, which is selected; "Cancel"
    // on the other: its result view stays empty, its Table button shows.
    TabPagePtr shown = studio->asyncResults().at(std::to_string(driver->alert()->tag()));
    TabPagePtr cancelled = shown == studio->multiTab()->tabPages()[0] ? studio->multiTab()->tabPages()[1] : studio->multiTab()->tabPages()[0];
    ASSERT_TRUE(driver->pressAlertButton("Ok"));
    EXPECT_EQ(studio->fromTab(), shown);
    EXPECT_EQ(tab(*studio).result()->text(), "1 row(s) returned.");
    ASSERT_TRUE(driver->pressAlertButton("Cancel"));
    auto* other = dynamic_cast<QueryStudioContentViewController*>(cancelled->tabpageController().get());
    EXPECT_EQ(other->result()->text(), "");
    EXPECT_FALSE(other->tableButton()->isHidden());
    EXPECT_EQ(studio->fromTab(), shown);
    EXPECT_TRUE(studio->asyncResults().empty());
    EXPECT_FALSE(application()->asyncQueryViewController()) << "let go once nothing waits";
}

TEST_F(QueryStudioTest, AReplyForAClosedTabGoesToANewTab) {
    auto studio = openStudio();
    ASSERT_TRUE(driver->tapView(studio->multiTab()->addImageButton().get()));
    later();
    typeQuery(*studio, "SELECT closed", true);
    TabPagePtr closing = studio->fromTab();
    bridge.setOverride(FakeBridge::Override{.held = true});
    execute(*studio);
    studio->deleteTab(closing);
    later();
    ASSERT_EQ(titles(*studio), std::vector<std::string>{"Query"});
    bridge.setOverride(std::nullopt);
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return studio->asyncResults().size() == 1; }));
    ASSERT_TRUE(driver->pressAlertButton("Ok"));
    EXPECT_EQ(alerts().back().message, "Query window is not available to show the result.Creating new query Window.");
    later();
    EXPECT_EQ(titles(*studio), (std::vector<std::string>{"Query", "Query"}));
    EXPECT_EQ(studio->fromTab(), studio->multiTab()->tabPages().back());
    EXPECT_EQ(tab(*studio).query()->text(), "SELECT closed");
    EXPECT_EQ(tab(*studio).result()->text(), "1 row(s) returned.");
    EXPECT_FALSE(tab(*studio).tableButton()->isHidden());
}

TEST_F(QueryStudioTest, AReplyMetElsewhereBringsTheStudioBack) {
    struct Case {
        const char* where;
        bool leave;  // back to the tables; else the result grid is opened over the studio
    };
    for (const Case& c : {Case{"after leaving it", true}, Case{"below its result grid", false}}) {
        SCOPED_TRACE(c.where);
        auto studio = openStudio();
        typeQuery(*studio, "SELECT 1", true);
        bridge.setOverride(FakeBridge::Override{.held = true});
        execute(*studio);
        if (c.leave) {
            ASSERT_TRUE(driver->tapView(tab(*studio).backButton().get()));
        } else {
            studio->showTable();
            driver->settle();
        }
        ASSERT_NE(navigation->topViewController(), studio);
        std::weak_ptr<QueryStudioViewController> weak = studio;
        studio.reset();
        bridge.setOverride(std::nullopt);
        bridge.releaseHeld();
        ASSERT_TRUE(runUntil([&] { return weak.lock() && !weak.lock()->asyncResults().empty(); })) << "kept alive for its reply";
        ASSERT_TRUE(driver->pressAlertButton("Ok"));
        driver->settle();
        EXPECT_EQ(navigation->topViewController(), weak.lock());
        EXPECT_EQ(std::count(navigation->viewControllers().begin(), navigation->viewControllers().end(), weak.lock()), 1);
        EXPECT_TRUE(alerts().empty() || alerts().back().title != "Error");
        ASSERT_TRUE(driver->tapView(tab(*weak.lock()).backButton().get()));
        ASSERT_EQ(navigation->topViewController(), grid);
    }
}

// A reply met after the user went back and logged on to another module: "Ok" brings the studio
// back over that module's screens, where the MySQL screens it was opened from are gone, and what
// it runs there goes out with its own token and the schema it was opened for.
TEST_F(QueryStudioTest, ShownAgainOverAnotherModuleTheStudioRunsInItsOwnSchema) {
    auto studio = openStudio();
    typeQuery(*studio, "SELECT 1", true);
    bridge.setOverride(FakeBridge::Override{.held = true});
    execute(*studio);
    ASSERT_TRUE(driver->tapView(tab(*studio).backButton().get()));
    auto users = std::make_shared<BridgeScreenData>();
    users->id = "SCREEN_ORACLE_USERS";
    users->application = APP_ORACLE;
    users->title = "Users";
    users->dataController = Class<BaseDataController>::named("TableDataController");
    auto oracle = TestGrid::make(users);
    navigation->setViewControllers({oracle});
    BridgeCaller::setAppToken("oracle-token");
    grid.reset();
    databases.reset();
    driver->settle();
    bridge.setOverride(std::nullopt);
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return !studio->asyncResults().empty(); }));
    ASSERT_TRUE(driver->pressAlertButton("Ok"));
    driver->settle();
    ASSERT_EQ(navigation->viewControllers(), (std::vector<UIViewControllerPtr>{oracle, studio}));

    tab(*studio).query()->setText("SELECT 2");
    tab(*studio).async()->setOn(false);
    const std::size_t before = bridge.requestCount();
    execute(*studio);
    ASSERT_TRUE(waitForRequests(before + 1));
    const auto sent = bridge.requests();
    EXPECT_EQ(sent[before - 1].json["Parameters"], Value(Array{kAppToken, "SELECT 1", "N", "sales"})) << sent[before - 1].body;
    EXPECT_EQ(sent[before].json["Parameters"], Value(Array{kAppToken, "SELECT 2", "N", "sales"})) << sent[before].body;
}

TEST_F(QueryStudioTest, TwoStudiosWaitingForRepliesAreBothHeld) {
    auto first = openStudio();
    typeQuery(*first, "SELECT 1", true);
    bridge.setOverride(FakeBridge::Override{.held = true});
    execute(*first);
    ASSERT_TRUE(driver->tapView(tab(*first).backButton().get()));
    auto second = openStudio();
    typeQuery(*second, "SELECT 2", true);
    execute(*second);
    std::weak_ptr<QueryStudioViewController> weakFirst = first;
    first.reset();
    EXPECT_EQ(application()->asyncQueryViewControllers().size(), 2u);
    bridge.setOverride(std::nullopt);
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return driver->alerts().size() == 2; }));
    EXPECT_TRUE(weakFirst.lock()) << "the first studio's reply is not lost";
}

TEST_F(QueryStudioTest, ANonQueryTheBridgeReadOnAReusedConnectionIsSentOnceAndEndsInTheTransportError) {
    FakeBridge keptAlive(FakeBridge::Options{.keepAlive = true});
    ReusedConnectionDropper relay(keptAlive.port());
    pointAt(relay.port());
    auto studio = openStudio();
    ASSERT_TRUE(studio);
    typeQuery(*studio, "UPDATE t SET a = 1");
    tab(*studio).nonQuery()->setOn(true);
    execute(*studio);
    ASSERT_TRUE(runUntil([&] { return studio->hudCount() == 0 && !tab(*studio).result()->text().empty(); }));
    later();
    ASSERT_EQ(relay.requestsSeen(), 1u);

    // The bridge closes that connection once it has read the query again on it.
    relay.setDropping(true);
    execute(*studio);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver->settle();
    EXPECT_EQ(relay.requestsDropped(), 1u) << "the query went out on the first one's connection";
    EXPECT_EQ(relay.requestsSeen(), 2u) << "one request for each execution";
    EXPECT_EQ(keptAlive.requestCount(), 1u);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_EQ(alerts()[0].message, "The network connection was lost.");
    EXPECT_EQ(studio->hudCount(), 0u);
    EXPECT_EQ(tab(*studio).result()->text(), "");
}

// A statement run asynchronously and left (Back to the tables) while it runs, whichever way
// its run ends: what tells why comes first, then the question, which after a failure names the
// statement that failed; "Ok" brings the studio back holding the statement, and Execute sends
// that text again, once. Each first run is held by the fake bridge until the studio has been
// left, then answered as its row says; the retry gets an answer.
TEST_F(QueryStudioTest, AStatementLeftRunningIsTakenBackWithItsTextHoweverItsRunEnds) {
    enum class Ending { answered, held, dropped };
    struct Case {
        const char* name;
        const char* statement;
        std::optional<Value> reply;  // the first run's reply; a text is sent as it is
        Ending ending;
        const char* told;   // the error before the question; nullptr for none
        const char* named;  // the statement as the question names it; nullptr: the run did not fail
        const char* inTab;  // the result once "Ok" brought the studio back
    };
    const Value gone = Value::dictionary({{"Success", Value(false)}, {"Message", Value("Table 'sales.gone' doesn't exist")}, {"Tables", Value(Array{})}});
    const Value noMessage = Value::dictionary({{"Success", Value(false)}, {"Message", Value::null()}, {"Tables", Value(Array{})}});
    const Value wrongShape = Value::dictionary({{"Success", Value("yes")}, {"Message", Value("1 row(s) returned.")}, {"Tables", Value(Array{})}});
    const Value rows = Value::dictionary({{"Success", Value(true)}, {"Message", Value("2 row(s) returned.")}, {"Tables", Value(Array{})}});
    const Case cases[] = {
        {"a reply", "SELECT 2", rows, Ending::answered, nullptr, nullptr, "2 row(s) returned."},
        {"a refusal", "SELECT * FROM gone", gone, Ending::answered, "Table 'sales.gone' doesn't exist", "SELECT * FROM gone",
         "Table 'sales.gone' doesn't exist"},
        {"a null message", "SELECT *\n  FROM\tgone\n", noMessage, Ending::answered,
         "The bridge could not complete the request and gave no reason.", "SELECT * FROM gone", ""},
        {"no answer before the time-out", "SELECT SLEEP(600)", std::nullopt, Ending::held, "The request timed out.", "SELECT SLEEP(600)", ""},
        {"a reply that is no JSON", "SELECT 'a statement long enough to be cut short where the question names it' AS junk",
         Value("<html>502 Bad Gateway</html>"), Ending::answered,
         "The data couldn\u2019t be read because it isn\u2019t in the correct format.",
         "SELECT 'a statement long enough to be cut short where the qu…", ""},
        {"a reply of the wrong shape", "SELECT 'shape'", wrongShape, Ending::answered,
         "The bridge's reply cannot be read: the value of \"Success\" in the reply is not of its type.", "SELECT 'shape'", ""},
        {"the bridge gone while it runs", "SELECT 'dropped'", rows, Ending::dropped, "The network connection was lost.", "SELECT 'dropped'",
         ""},
    };
    const std::string scriptType = "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql";
    // Each statement's first run answered once its studio was left (a call of the test's lets
    // it go), or, unanswered, when it is tried again; any run after that gets the last one's.
    Array fixtures;
    for (const Case& c : cases) {
        Value fixture = Value::dictionary({{"Endpoint", Value("BridgeMatrix")}, {"Type", Value(scriptType)}, {"Method", Value("Execute")},
                                           {"Parameters", Value(Array{Value::null(), Value(c.statement)})}, {"Times", Value(1)}});
        auto& fields = fixture.mutableDictionary();
        const bool unanswered = c.ending == Ending::held;
        fields.set("HoldUntil", Value::dictionary({{"Type", Value(unanswered ? scriptType : "Test")},
                                                   {"Method", Value(unanswered ? "Execute" : "Release")}}));
        if (c.reply && c.reply->isString()) fields.set("ReplyText", *c.reply);
        else fields.set("Reply", c.reply.value_or(rows));
        fixtures.push_back(std::move(fixture));
    }
    fixtures.push_back(Value::dictionary({{"Endpoint", Value("BridgeMatrix")}, {"Type", Value(scriptType)}, {"Method", Value("Execute")},
                                          {"Reply", Value::dictionary({{"Success", Value(true)}, {"Message", Value("Again.")}, {"Tables", Value(Array{})}})}}));
    fixtures.push_back(Value::dictionary({{"Endpoint", Value("Bridge")}, {"Type", Value("Test")}, {"Method", Value("Release")},
                                          {"Reply", Value::dictionary({{"Success", Value(true)}, {"Rows", Value(Array{})}})}}));
    TemporaryDirectory folder;
    std::ofstream(folder.path() / "left-running.json") << Value(std::move(fixtures)).toJSON().value_or("");
    FakeBridge holding(FakeBridge::Options{.fixturesDirectory = folder.string()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(holding.port(), c.ending == Ending::held ? 1 : FakeBridge::answerTimeOut());
        if (c.ending == Ending::dropped) holding.setOverrideFor(scriptType, "Execute", FakeBridge::Override{.closeConnection = true, .times = 1});
        auto studio = openStudio();
        tab(*studio).query()->setText(c.statement);
        tab(*studio).async()->setOn(true);
        const std::size_t before = holding.requestCount();
        execute(*studio);
        ASSERT_TRUE(runUntil([&] { return holding.requestCount() == before + 1; }));
        ASSERT_TRUE(driver->tapView(tab(*studio).backButton().get()));
        ASSERT_EQ(navigation->topViewController(), grid);
        std::weak_ptr<QueryStudioViewController> left = studio;
        studio.reset();
        if (c.ending != Ending::held)
            BridgeCaller::InvokeSingle("Test", "Release", std::make_shared<Array>(), ReplyNeed::nothing(), {}, nullptr, Value(),
                                       false);
        ASSERT_TRUE(runUntil([&] { return left.lock() && !left.lock()->asyncResults().empty(); })) << "held until it is answered";
        driver->settle();

        std::vector<std::string> shown;
        for (const UIAlertViewPtr& alert : UIAlertView::pendingAlerts()) shown.push_back(alert->title());
        const std::vector<std::string> expected =
            c.told ? std::vector<std::string>{"Error", "Confirmation"} : std::vector<std::string>{"Confirmation"};
        ASSERT_EQ(shown, expected);
        if (c.told) {
            EXPECT_EQ(driver->alert()->message(), c.told);
            ASSERT_TRUE(driver->pressAlertButton("OK"));
        }
        EXPECT_EQ(driver->alert()->message(),
                  c.named ? "Query execution failed for \u201C" + std::string(c.named) + "\u201D. Do you want to see the query?"
                          : std::string("Query execution completed. Do you want to see the result?"));
        ASSERT_TRUE(driver->pressAlertButton("Ok"));
        driver->settle();
        studio = left.lock();
        ASSERT_TRUE(studio);
        ASSERT_EQ(navigation->topViewController(), studio) << "back on the screen";
        EXPECT_EQ(tab(*studio).query()->text(), c.statement);
        EXPECT_EQ(tab(*studio).result()->text(), c.inTab);

        // Tried again: the same text goes out once, and its reply is offered.
        pointAt(holding.port());
        const std::size_t retried = holding.requestCount();
        execute(*studio);
        ASSERT_TRUE(runUntil([&] { return !studio->asyncResults().empty(); }));
        driver->settle();
        const auto sent = holding.requests();
        ASSERT_EQ(sent.size(), retried + 1);
        EXPECT_EQ(sent[retried].json["Parameters"], Value(Array{kAppToken, c.statement, "N", "sales"})) << sent[retried].body;
        EXPECT_EQ(sent[retried].json["Parameters"], sent[before].json["Parameters"]);
        ASSERT_TRUE(driver->pressAlertButton("Ok"));
        EXPECT_EQ(tab(*studio).result()->text(), "Again.");
        EXPECT_TRUE(UIAlertView::pendingAlerts().empty());
        ASSERT_TRUE(driver->tapView(tab(*studio).backButton().get()));
        ASSERT_EQ(navigation->topViewController(), grid);
    }
}

// An asynchronous statement the bridge answers with a failure: one error first, in words even
// when the reply gives none, never a second one of the studio's, and only then the question
// whether to see the reply, which "Ok" shows in the tab without a Table button.
TEST_F(QueryStudioTest, AnAsynchronousStatementThatFailsIsToldBeforeItsReplyIsOffered) {
    struct Case {
        const char* name;
        const char* message;  // the reply's Message as JSON
        const char* told;     // the error shown
        const char* inTab;    // the reply's own message, as the tab shows it
    };
    constexpr const char* noReason = "The bridge could not complete the request and gave no reason.";
    const Case cases[] = {
        {"a message", R"("Table 'sales.nope' doesn't exist")", "Table 'sales.nope' doesn't exist", "Table 'sales.nope' doesn't exist"},
        {"a null message", "null", noReason, ""},
        {"an empty message", R"("")", noReason, ""},
    };
    auto studio = openStudio();
    typeQuery(*studio, "SELECT * FROM nope", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        bridge.setOverride(FakeBridge::Override{.body = std::string(R"({"Success":false,"Message":)") + c.message + R"(,"Tables":[]})"});
        execute(*studio);
        ASSERT_TRUE(runUntil([&] { return !studio->asyncResults().empty(); }));
        driver->settle();
        bridge.setOverride(std::nullopt);
        std::vector<std::string> shown;
        for (const UIAlertViewPtr& alert : UIAlertView::pendingAlerts()) shown.push_back(alert->title());
        ASSERT_EQ(shown, (std::vector<std::string>{"Error", "Confirmation"}));
        EXPECT_EQ(driver->alert()->message(), c.told);
        ASSERT_TRUE(driver->pressAlertButton("OK"));
        ASSERT_TRUE(driver->pressAlertButton("Ok"));
        EXPECT_EQ(tab(*studio).result()->text(), c.inTab);
        EXPECT_TRUE(tab(*studio).tableButton()->isHidden());
        EXPECT_TRUE(UIAlertView::pendingAlerts().empty());
    }
}

// Broken and hostile replies to an execution (HostileReplies.h): each is taken without a word
// or refused with one alert; a Success that is text is refused, not shown as an error whose
// text is the reply's message; a long message is cut where the tab shows it.
TEST_F(QueryStudioTest, AnExecutionsReplyIsTakenOrRefusedWithOneAlert) {
    auto studio = openStudio();
    typeQuery(*studio, "SELECT 1");
    const char* good = R"({"Success":true,"Message":"1 row(s) returned.","Tables":[{"Name":"Result","CurrentPage":1,"TotalPages":1,)"
                       R"("Columns":[{"Name":"Answer","Header":"Answer","Type":"Int32","Length":10,"Order":1,"Hide":"N"},)"
                       R"({"Name":"Note","Header":"Note","Type":"String","Length":10,"Order":2,"Hide":"N"}],)"
                       R"("Rows":[{"Order":1,"Columns":[{"Column":1,"Value":1},{"Column":2,"Value":"one"}]}]}]})";
    const std::size_t refused = eachHostileReply(
        bridge, "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql", "Execute", good,
        {.call =
             [&] {
                 const std::size_t before = bridge.requestCount();
                 execute(*studio);
                 ASSERT_TRUE(runUntil([&] { return bridge.requestCount() > before && bridge.answeredAll() && studio->hudCount() == 0; }));
                 later();
             },
         .taken =
             [&] {
                 auto reply = studio->dataController()->matrixResponse();
                 return reply && reply->Success;
             },
         .after =
             [&] {
                 for (const MessageAlert& alert : alerts()) EXPECT_NE(alert.message, "1 row(s) returned.");
                 EXPECT_LE(tab(*studio).result()->text().size(), 4 * shownTextLimit + 3);
                 EXPECT_EQ(studio->hudCount(), 0u);
             }});
    EXPECT_GT(refused, 50u);
}

TEST_F(QueryStudioTest, SavingAsksBeforeOverwritingAndNamesTheTab) {
    auto studio = openStudio();
    auto data = std::dynamic_pointer_cast<QueryDataController>(studio->dataController());
    typeQuery(*studio, "SELECT 'é'");
    data->saveTouched(Value());
    driver->settle();
    auto dialog = dialogOf(*studio);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->saveDialog());
    EXPECT_EQ(dialog->defaultFileName(), "Query.sql");

    // A new file: written at once.
    studio->fileBrowseCompleted(documentsFile("report.sql"), *dialog);
    driver->settle();
    EXPECT_EQ(alerts().back().message, "Successfully Saved.");
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    EXPECT_EQ(studio->fromTab()->title(), "report.sql");
    std::ifstream written(documentsPath("report.sql"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "SELECT 'é'");

    // Over it: asked; Cancel writes nothing, Ok writes.
    tab(*studio).query()->setText("SELECT 2");
    for (const char* answer : {"Cancel", "Ok"}) {
        SCOPED_TRACE(answer);
        studio->fileBrowseCompleted(documentsFile("report.sql"), *dialog);
        ASSERT_TRUE(driver->alert());
        EXPECT_EQ(driver->alert()->message(), "File already exists. Overwrite?");
        EXPECT_EQ(driver->alert()->tag(), 1000);
        ASSERT_TRUE(driver->pressAlertButton(answer));
        if (std::string(answer) == "Ok") { ASSERT_TRUE(driver->pressAlertButton("OK")); }
        std::ifstream file(documentsPath("report.sql"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), std::string(answer) == "Ok" ? "SELECT 2" : "SELECT 'é'");
    }

    // A file that cannot be written (its folder is a file): one error, the title unchanged.
    auto unwritable = std::make_shared<FileInfo>("q.sql", false, std::make_shared<FileInfo>("report.sql", true, nullptr, documentsPath("report.sql")), "");
    MessageHelper::recorder().clear();
    studio->fileBrowseCompleted(unwritable, *dialog);
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_EQ(studio->fromTab()->title(), "report.sql");
}

TEST_F(QueryStudioTest, OpeningReadsTextFilesIntoNewTabsAndRefusesOthers) {
    auto studio = openStudio();
    auto data = std::dynamic_pointer_cast<QueryDataController>(studio->dataController());
    data->openTouched(Value());
    driver->settle();
    auto dialog = dialogOf(*studio);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->saveDialog());
    EXPECT_EQ(dialog->defaultFileName(), "*.sql");

    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;  // none: refused
    };
    const std::vector<Case> cases = {
        {"utf8.sql", "SELECT 'caf\xc3\xa9';\n", "SELECT 'café';\n"},
        {"latin1.sql", "SELECT 'caf\xe9';\n", "SELECT 'café';\n"},
        {"nul.sql", std::string("SELECT\0 1", 9), std::nullopt},
        {"huge.sql", std::string((16u << 20) + 1, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(documentsPath(c.name), std::ios::binary) << c.bytes;
        const std::size_t tabsBefore = studio->multiTab()->tabPages().size();
        MessageHelper::recorder().clear();
        studio->fileBrowseCompleted(documentsFile(c.name), *dialog);
        later();
        if (!c.text) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].message, "This file is not a query text.");
            EXPECT_EQ(studio->multiTab()->tabPages().size(), tabsBefore);
            ASSERT_TRUE(driver->pressAlertButton("OK"));
            continue;
        }
        EXPECT_TRUE(alerts().empty());
        ASSERT_EQ(studio->multiTab()->tabPages().size(), tabsBefore + 1);
        EXPECT_EQ(studio->fromTab()->title(), c.name);
        EXPECT_EQ(tab(*studio).query()->text(), *c.text);
    }
    // A file gone meanwhile: an error, no tab, no crash.
    MessageHelper::recorder().clear();
    studio->fileBrowseCompleted(documentsFile("gone.sql"), *dialog);
    driver->settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
}

TEST_F(QueryStudioTest, ARotationKeepsTheTabAndFitsEveryPageToTheNewWidth) {
    auto studio = openStudio();
    ASSERT_TRUE(driver->tapView(studio->multiTab()->addImageButton().get()));
    later();
    ASSERT_TRUE(selectTab(*studio, 0));
    ASSERT_TRUE(driver->runScript("rotate portrait"));
    later();
    EXPECT_EQ(studio->fromTab(), studio->multiTab()->tabPages()[0]);
    const double width = driver->window().bounds().size.width;
    ASSERT_EQ(width, 768);
    for (const TabPagePtr& page : studio->multiTab()->tabPages()) {
        auto* tab = dynamic_cast<QueryStudioContentViewController*>(page->tabpageController().get());
        EXPECT_EQ(tab->scrollView()->contentSize(), (CGSize{768, 1024}));
    }
    EXPECT_EQ(tab(*studio).view()->frame().size.width, 768);
    EXPECT_EQ(CGRectGetMaxX(tab(*studio).executeButton()->frame()), 768 - 8);
    driver->snap("query-studio-portrait-ipad.png");
}

// The notched phone held sideways: the navigation controller places the studio inside the safe
// area, so its strip, its pages and their content start 44 points in, past the notch, and end
// 44 points before the far edge, whether it was opened sideways or turned.
TEST_F(QueryStudioTest, OnANotchedPhoneHeldSidewaysTheStudioStandsInTheSafeAreaOnce) {
    for (bool openedSideways : {true, false}) {
        SCOPED_TRACE(openedSideways ? "opened sideways" : "opened upright, then turned");
        auto studio = openStudioAfresh("iphone-notch", openedSideways ? "rotate landscape" : nullptr);
        ASSERT_TRUE(studio);
        ASSERT_TRUE(driver->tapView(studio->multiTab()->addImageButton().get()));
        later();
        if (!openedSideways) {
            ASSERT_TRUE(driver->runScript("rotate landscape"));
            later();
        }
        ASSERT_EQ(driver->window().bounds().size.width, 812);
        auto onScreen = [](UIView* view) { return view->convertRectToView(view->bounds(), nullptr); };
        const CGRect strip = onScreen(studio->multiTab().get());
        const CGRect add = onScreen(studio->multiTab()->addImageButton().get());
        EXPECT_EQ(CGRectGetMinX(strip), 44) << NSStringFromCGRect(strip);
        EXPECT_EQ(CGRectGetMaxX(add), 812 - 44) << NSStringFromCGRect(add);
        for (const TabPagePtr& page : studio->multiTab()->tabPages()) {
            auto* content = dynamic_cast<QueryStudioContentViewController*>(page->tabpageController().get());
            EXPECT_EQ(content->scrollView()->contentSize().width, 812 - 88) << page->title();
        }
        const CGRect page = onScreen(tab(*studio).view());
        EXPECT_EQ(CGRectGetMinX(page), 44) << NSStringFromCGRect(page);
        EXPECT_EQ(CGRectGetMaxX(page), 812 - 44) << NSStringFromCGRect(page);
        const CGRect execute = onScreen(tab(*studio).executeButton().get());
        EXPECT_EQ(CGRectGetMaxX(execute), 812 - 44 - 8) << NSStringFromCGRect(execute);
        const CGRect query = onScreen(tab(*studio).query().get());
        EXPECT_GE(CGRectGetMinX(query), 44) << NSStringFromCGRect(query);
        EXPECT_LE(CGRectGetMaxX(query), 812 - 44) << NSStringFromCGRect(query);
        if (openedSideways) driver->snap("query-studio-notch-opened-sideways.png");
    }
}

TEST_F(QueryStudioTest, TurningAPhoneKeepsTheExecutedQuerysResultAndTableButtonInView) {
    auto studio = openStudio("iphone");
    typeQuery(*studio, "SELECT 1");
    execute(*studio);
    ASSERT_TRUE(runUntil([&] { return !tab(*studio).result()->text().empty(); }));
    later();
    ASSERT_FALSE(tab(*studio).tableButton()->isHidden());
    for (const char* turn : {"rotate landscape", "rotate portrait", "rotate landscape"}) {
        ASSERT_TRUE(driver->runScript(turn));
        later();
        // Where the page shows the Table button, on the window, above the toolbar.
        UIButton& table = *tab(*studio).tableButton();
        const CGRect shown = table.convertRectToView(table.bounds(), nullptr);
        const CGRect page = tab(*studio).scrollView()->convertRectToView(tab(*studio).scrollView()->bounds(), nullptr);
        EXPECT_EQ(CGRectIntersection(page, shown), shown) << turn << ": the Table button at " << NSStringFromCGRect(shown);
        if (!navigation->isToolbarHidden()) {
            EXPECT_LT(CGRectGetMaxY(shown), navigation->toolbar()->convertRectToView(navigation->toolbar()->bounds(), nullptr).origin.y)
                << turn;
        }
        EXPECT_TRUE(CGRectIntersectsRect(tab(*studio).result()->frame(), tab(*studio).scrollView()->bounds())) << turn;
    }
    driver->snap("query-studio-executed-landscape-iphone.png");
}

// Turned while its result grid is on top, the studio is laid out for the turned screen by the
// time it shows again, as when it turns on screen: its one tab fills the strip, so the tab's
// title sits in the middle clear of the add button, and the page is scrolled within its
// content, the reply in view and the editor too where there is room for both.
TEST_F(QueryStudioTest, TurnedUnderItsResultGridTheStudioShowsAgainLaidOutForTheTurnedScreen) {
    struct Case {
        const char* device;
        const char* openedIn;  // nullptr: as the device starts
        const char* turn;
        double width;
        bool editorShows;  // beside the reply: a phone held sideways has room for the reply only
    };
    const Case cases[] = {
        {"iphone", "rotate landscape", "rotate portrait", 375, true},
        {"iphone", nullptr, "rotate landscape", 667, false},
        {"ipad", nullptr, "rotate portrait", 768, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ", " + c.turn);
        auto studio = openStudioAfresh(c.device, c.openedIn);
        ASSERT_TRUE(studio);
        typeQuery(*studio, "SELECT 1");
        execute(*studio);
        ASSERT_TRUE(runUntil([&] { return !tab(*studio).result()->text().empty(); }));
        later();
        ASSERT_TRUE(driver->tapView(tab(*studio).tableButton().get()));
        ASSERT_NE(navigation->topViewController(), studio);
        ASSERT_TRUE(driver->runScript(c.turn));
        ASSERT_TRUE(driver->back());
        ASSERT_EQ(navigation->topViewController(), studio);
        ASSERT_EQ(driver->window().bounds().size.width, c.width);
        // As it shows again, and once its own delays after a turn have run.
        for (const char* when : {"on showing", "settled"}) {
            SCOPED_TRACE(when);
            driver->window().layoutIfNeeded();
            auto onScreen = [](UIView* view) { return view->convertRectToView(view->bounds(), nullptr); };
            MultiTabView& strip = *studio->multiTab();
            const CGRect stripShown = onScreen(&strip);
            EXPECT_EQ(stripShown.size.width, c.width - MultiTabView::stripHeight);
            UICollectionViewCellPtr cell = strip.cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
            ASSERT_TRUE(cell);
            const CGRect title = onScreen(cell->contentView()->viewWithTag(MultiTabView::captionTag));
            EXPECT_EQ(title, stripShown) << NSStringFromCGRect(title);
            EXPECT_LE(CGRectGetMaxX(title), CGRectGetMinX(onScreen(strip.addImageButton().get())));
            UIScrollView& page = *tab(*studio).scrollView();
            EXPECT_LE(page.contentOffset().y, page.maximumContentOffset().y) << "no empty room past the content";
            EXPECT_TRUE(CGRectIntersectsRect(tab(*studio).result()->frame(), page.bounds())) << "the reply in view";
            if (c.editorShows) {
                EXPECT_TRUE(CGRectIntersectsRect(tab(*studio).query()->frame(), page.bounds())) << "the editor in view";
            }
            later();
        }
    }
}

// Where the current tab shows a view to a person: its whole frame on the window within the
// part of the page on screen, above the keyboard when that is up.
::testing::AssertionResult shownWhole(QueryStudioViewController& studio, UIView* view, UIWindow& window) {
    UIScrollView& page = *studio.contentController()->scrollView();
    CGRect seen = page.convertRectToView(page.bounds(), nullptr);
    if (window.keyboard().isVisible()) seen.size.height = std::max(0.0, CGRectGetMinY(window.keyboard().frame()) - seen.origin.y);
    const CGRect shown = view->convertRectToView(view->bounds(), nullptr);
    if (CGRectEqualToRect(CGRectIntersection(seen, shown), shown)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << view->description() << " at " << NSStringFromCGRect(shown) << ", the page shows "
                                         << NSStringFromCGRect(seen) << " (offset " << page.contentOffset().y << ")";
}

// A reply read sideways, then the device turned upright (straight away, or after a look at the
// reply's tables): the page starts from its top again, so the buttons, the switches, the editor
// and the Result bar all show, instead of keeping the offset that showed the reply sideways.
TEST_F(QueryStudioTest, TurnedUprightAfterAReplyReadSidewaysThePageShowsItsControlsAgain) {
    struct Case {
        const char* device;
        bool viaTables;
    };
    for (const Case& c : {Case{"iphone", false}, Case{"iphone", true}, Case{"iphone-notch", false}, Case{"ipad", true}}) {
        SCOPED_TRACE(std::string(c.device) + (c.viaTables ? ", back from the tables" : ""));
        auto studio = replyReadSideways(c.device);
        ASSERT_TRUE(studio);
        if (c.viaTables) {
            ASSERT_TRUE(driver->tapView(tab(*studio).tableButton().get()));
            ASSERT_TRUE(driver->back());
            later();
        }
        ASSERT_EQ(navigation->topViewController(), studio);
        ASSERT_TRUE(driver->runScript("rotate portrait"));
        later();
        QueryStudioContentViewController& page = tab(*studio);
        for (UIView* control : std::initializer_list<UIView*>{page.backButton().get(), page.clearButton().get(),
                                                              page.executeButton().get(), page.nonQuery().get(), page.async().get(),
                                                              page.query().get(), page.tableButton().get()})
            EXPECT_TRUE(shownWhole(*studio, control, driver->window()));
        EXPECT_TRUE(driver->tapView(page.executeButton().get()));
    }
    driver->snap("query-studio-upright-after-sideways-reply.png");
}

// Executed on a phone held sideways, the reply's Result bar comes into view with the reply, its
// Table button within reach, on the plain phone and beside the notch alike, and so does an
// asynchronous reply once "Ok" shows it.
TEST_F(QueryStudioTest, ExecutedOnAPhoneHeldSidewaysTheResultBarShowsAndItsTableButtonTaps) {
    for (const auto& [device, async] : {std::pair{"iphone", false}, std::pair{"iphone-notch", false}, std::pair{"iphone", true},
                                        std::pair{"iphone-notch", true}}) {
        SCOPED_TRACE(std::string(device) + (async ? ", asynchronous" : ""));
        auto studio = replyReadSideways(device, async);
        ASSERT_TRUE(studio);
        EXPECT_TRUE(shownWhole(*studio, tab(*studio).tableButton().get(), driver->window()));
        UIScrollView& page = *tab(*studio).scrollView();
        EXPECT_TRUE(CGRectIntersectsRect(tab(*studio).result()->frame(), page.bounds())) << "the reply in view";
        driver->snap(std::string("query-studio-executed-sideways-") + device + (async ? "-async" : "") + ".png");
        ASSERT_TRUE(driver->tapView(tab(*studio).tableButton().get()));
        EXPECT_NE(navigation->topViewController(), studio) << "the reply's tables open";
    }
}

// Whether the line of the editor's caret shows whole to a person: on the window within the
// editor's part of the page on screen, and above the keys.
::testing::AssertionResult caretLineShown(QueryStudioViewController& studio, UIWindow& window) {
    UITextView& editor = *studio.contentController()->query();
    UIScrollView& page = *studio.contentController()->scrollView();
    CGRect seen = CGRectIntersection(page.convertRectToView(page.bounds(), nullptr), editor.convertRectToView(editor.bounds(), nullptr));
    if (window.keyboard().isVisible()) seen.size.height = std::max(0.0, CGRectGetMinY(window.keyboard().frame()) - seen.origin.y);
    const CGRect line = editor.convertRectToView(editor.caretRectForPosition(editor.selectedRange().location), nullptr);
    if (!CGRectIsEmpty(seen) && CGRectEqualToRect(CGRectIntersection(seen, line), line)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the caret's line at " << NSStringFromCGRect(line) << ", the editor shows "
                                         << NSStringFromCGRect(seen) << " (page offset " << page.contentOffset().y << ")";
}

// Whether a control of the current tab shows to a person whole or not at all: the page never
// cuts one at the strip or at the keys.
::testing::AssertionResult wholeOrHidden(QueryStudioViewController& studio, UIView* view, UIWindow& window) {
    UIScrollView& page = *studio.contentController()->scrollView();
    CGRect seen = page.convertRectToView(page.bounds(), nullptr);
    if (window.keyboard().isVisible()) seen.size.height = std::max(0.0, CGRectGetMinY(window.keyboard().frame()) - seen.origin.y);
    const CGRect shown = view->convertRectToView(view->bounds(), nullptr);
    const CGRect part = CGRectIntersection(seen, shown);
    if (CGRectIsEmpty(part) || CGRectEqualToRect(part, shown)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << view->description() << " at " << NSStringFromCGRect(shown) << " is cut: the page shows "
                                         << NSStringFromCGRect(seen) << " (offset " << page.contentOffset().y << ")";
}

// A query typed line by line, on the keys or the keyword pad, upright or sideways, opened so
// or turned: at every line Back, Clear, Execute and the switches show whole above the editor or
// are scrolled wholly out of sight, never cut under the strip, and the line being typed shows.
TEST_F(QueryStudioTest, TheButtonsAndSwitchesAreNeverCutUnderTheStrip) {
    struct Case {
        const char* device;
        const char* openedIn;  // nullptr: as the device starts
        const char* turn;      // after the first line; nullptr: none
        bool keywordPad;
    };
    const Case cases[] = {
        {"iphone", "rotate landscape", nullptr, true},
        {"iphone", nullptr, "rotate landscape", true},
        {"iphone", "rotate landscape", nullptr, false},
        {"iphone-notch", "rotate landscape", nullptr, false},
        {"iphone-notch", "rotate landscape", nullptr, true},
        {"iphone-notch", nullptr, "rotate landscape", false},
        {"iphone-notch", nullptr, nullptr, true},
        {"iphone", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.openedIn ? std::string(", opened ") + c.openedIn : "") +
                     (c.turn ? std::string(", ") + c.turn : "") + (c.keywordPad ? ", keyword pad" : ""));
        auto studio = openStudioAfresh(c.device, c.openedIn);
        ASSERT_TRUE(studio);
        typeQuery(*studio, "SELECT 1");
        if (c.keywordPad) {
            ASSERT_TRUE(driver->tap("SQL"));
        }
        if (c.turn) {
            ASSERT_TRUE(driver->runScript(c.turn));
        }
        for (const char* line : {"", "\nFROM t", "\nWHERE a = 1", "\nORDER BY a", "\nLIMIT 5"}) {
            SCOPED_TRACE(std::string("typed on: ") + line);
            ASSERT_TRUE(driver->type(line));
            later();
            QueryStudioContentViewController& page = tab(*studio);
            for (UIView* control : std::initializer_list<UIView*>{page.backButton().get(), page.clearButton().get(),
                                                                  page.executeButton().get(), page.nonQuery().get(), page.async().get()})
                EXPECT_TRUE(wholeOrHidden(*studio, control, driver->window()));
            EXPECT_TRUE(caretLineShown(*studio, driver->window()));
        }
        if (std::string(c.device) == "iphone-notch" && c.openedIn && !c.keywordPad) driver->snap("query-studio-typed-sideways-notch.png");
    }
}

// A query being typed when the device turns: the editor keeps the keyboard (or the keyword pad
// it was showing), its text and its caret, and the next keys go into it where the caret stood.
TEST_F(QueryStudioTest, TheEditorKeepsItsKeyboardTextAndCaretThroughATurn) {
    struct Case {
        const char* device;
        const char* turn;
        bool keywordPad;
    };
    const Case cases[] = {
        {"ipad", "rotate portrait", false},
        {"iphone", "rotate landscape", false},
        {"iphone", "rotate landscape", true},
        {"iphone-notch", "rotate landscape", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ", " + c.turn + (c.keywordPad ? ", keyword pad" : ""));
        auto studio = openStudioAfresh(c.device);
        ASSERT_TRUE(studio);
        UITextView& editor = *tab(*studio).query();
        ASSERT_TRUE(driver->tapView(&editor));
        ASSERT_TRUE(driver->type("SELECT 1 FROM t"));
        editor.setSelectedRange({8, 0});
        if (c.keywordPad) {
            ASSERT_TRUE(driver->tap("SQL"));
        }
        ASSERT_TRUE(driver->runScript(c.turn));
        later();
        EXPECT_TRUE(editor.isFirstResponder());
        EXPECT_TRUE(driver->window().keyboard().isVisible());
        EXPECT_EQ(editor.text(), "SELECT 1 FROM t");
        EXPECT_EQ(editor.selectedRange(), (NSRange{8, 0}));
        EXPECT_EQ(bool(editor.inputView()), c.keywordPad);
        EXPECT_TRUE(caretLineShown(*studio, driver->window()));
        if (c.keywordPad) {
            ASSERT_TRUE(driver->tap("WHERE"));
            EXPECT_EQ(editor.text(), "SELECT 1WHERE  FROM t");
        } else {
            ASSERT_TRUE(driver->type(" AS one"));
            EXPECT_EQ(editor.text(), "SELECT 1 AS one FROM t");
        }
        EXPECT_TRUE(caretLineShown(*studio, driver->window()));
        if (std::string(c.device) == "iphone")
            driver->snap(std::string("query-studio-typing-turned") + (c.keywordPad ? "-keywords" : "") + ".png");
    }
}

// A query of eight lines typed, upright or sideways, on the keys or with the keyword pad, then
// the device turned and the typing gone on: the line being typed stays whole between the strip
// and the keys at every step, also once the studio has laid its pages out again after the turn.
// On the pad, where it shows already, the page does not move.
TEST_F(QueryStudioTest, TheLineBeingTypedStaysWhollyAboveTheKeysThroughTurns) {
    struct Case {
        const char* device;
        const char* openedIn;  // nullptr: as the device starts
        const char* turn;      // nullptr: none
        bool keywordPad;
    };
    const Case cases[] = {
        {"iphone", nullptr, "rotate landscape", false},
        {"iphone", nullptr, "rotate landscape", true},
        {"iphone", "rotate landscape", nullptr, false},
        {"iphone", "rotate landscape", "rotate portrait", true},
        {"iphone-notch", nullptr, "rotate landscape", false},
        {"iphone-notch", "rotate landscape", nullptr, true},
        {"ipad", nullptr, "rotate portrait", false},
    };
    const std::string query = "SELECT id,\n  name,\n  amount,\n  created\nFROM orders\nWHERE amount > 10\n  AND name <> ''\nORDER BY created";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.openedIn ? std::string(", opened ") + c.openedIn : "") +
                     (c.turn ? std::string(", ") + c.turn : "") + (c.keywordPad ? ", keyword pad" : ""));
        auto studio = openStudioAfresh(c.device, c.openedIn);
        ASSERT_TRUE(studio);
        UITextView& editor = *tab(*studio).query();
        UIScrollView& page = *tab(*studio).scrollView();
        ASSERT_TRUE(driver->tapView(&editor));
        ASSERT_TRUE(driver->type(query));
        if (c.keywordPad) {
            ASSERT_TRUE(driver->tap("SQL"));
        }
        EXPECT_TRUE(caretLineShown(*studio, driver->window())) << "typed";
        if (std::string(c.device) == "ipad") {
            EXPECT_EQ(page.contentOffset().y, 0) << "in view already";
        }
        if (c.turn) {
            ASSERT_TRUE(driver->runScript(c.turn));
            EXPECT_TRUE(caretLineShown(*studio, driver->window())) << "turned";
            later();
            EXPECT_TRUE(caretLineShown(*studio, driver->window())) << "laid out again";
        }
        if (c.keywordPad) {
            ASSERT_TRUE(driver->tap("DISTINCT"));
        } else {
            ASSERT_TRUE(driver->type(" DESC"));
        }
        EXPECT_TRUE(editor.text().ends_with(c.keywordPad ? "DISTINCT " : " DESC"));
        EXPECT_TRUE(caretLineShown(*studio, driver->window())) << "typed on";
        later();
        EXPECT_TRUE(caretLineShown(*studio, driver->window())) << "settled";
        if (std::string(c.device) == "ipad") {
            EXPECT_EQ(page.contentOffset().y, 0) << "in view already";
        }
    }
}

// A plain screen listing its text fields gets the default bar without doing anything more.
class ListedFieldsScreen : public BaseViewController {
public:
    std::shared_ptr<UITextField> name = std::make_shared<UITextField>(CGRectMake(10, 60, 300, 30));
    std::shared_ptr<UITextField> owner = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    void viewDidLoad() override {
        view()->addSubview(name);
        view()->addSubview(owner);
        BaseViewController::viewDidLoad();
    }
    std::vector<UIViewPtr> getTextFields() const override { return {name, owner}; }
};

TEST_F(QueryStudioTest, AScreenListingTextFieldsGetsTheDefaultBar) {
    registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
    driver = std::make_unique<UIDriver>("ipad");
    installTheme();
    auto screen = std::make_shared<ListedFieldsScreen>();
    driver->setRoot(std::make_shared<UINavigationController>(screen));
    driver->settle();
    auto bar = std::dynamic_pointer_cast<KeyboardBar>(screen->keyboardBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->toolbar()->tag(), KeyboardBar::defaultVariantTag);
    EXPECT_EQ(screen->name->inputAccessoryView(), bar);
    ASSERT_TRUE(driver->tapView(screen->name.get()));
    ASSERT_TRUE(driver->tap("Next"));
    EXPECT_TRUE(screen->owner->isFirstResponder());
    EXPECT_FALSE(bar->segmentedPreviousNext()->isEnabledForSegmentAtIndex(1));

    // A screen without fields has none.
    auto plain = std::make_shared<BaseViewController>();
    plain->view();
    EXPECT_FALSE(plain->keyboardBar());
}

}  // namespace

namespace {

class QueryStudioPath : public QueryStudioTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(QueryStudioPath, APersonRunsQueriesOnTheTablesOfADatabase) {
    registerClass(Class<Object>::of<ReplyRows>("ReplyRows"));
    registry->makers["SCREEN_QUERY_RESULT"] = [](const ParentPtr&) -> ScreenDataPtr {
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = "SCREEN_QUERY_RESULT";
        screen->title = "Result";
        screen->dataController = Class<BaseDataController>::named("ReplyRows");
        return screen;
    };
    {
        const std::string device = GetParam();
        showTables(device);
        // The query button of the tables screen.
        grid->data()->query(Value());
        later();
        auto studio = std::dynamic_pointer_cast<QueryStudioViewController>(navigation->topViewController());
        ASSERT_TRUE(studio);
        ASSERT_TRUE(driver->tapView(tab(*studio).query().get()));
        ASSERT_TRUE(driver->type("* FROM orders"));
        tab(*studio).query()->setSelectedRange({0, 0});
        ASSERT_TRUE(driver->tap("SQL"));
        ASSERT_TRUE(driver->tap("SELECT"));
        EXPECT_EQ(tab(*studio).query()->text(), "SELECT * FROM orders");
        driver->snap("query-studio-pad-" + device + ".png");
        ASSERT_TRUE(driver->tap("Done"));
        execute(*studio);
        ASSERT_TRUE(runUntil([&] { return !tab(*studio).result()->text().empty(); }));
        later();
        EXPECT_EQ(tab(*studio).result()->text(), "1 row(s) returned.");
        driver->snap("query-studio-" + device + ".png");

        // A second tab, asynchronously; its result opened as a table.
        ASSERT_TRUE(driver->tapView(studio->multiTab()->addImageButton().get()));
        later();
        typeQuery(*studio, "SELECT 1", true);
        ASSERT_TRUE(driver->tap("Done"));
        execute(*studio);
        ASSERT_TRUE(waitForRequests(2));
        ASSERT_TRUE(runUntil([&] { return driver->alert() != nullptr; }));
        later();
        driver->snap("query-studio-async-" + device + ".png");
        ASSERT_TRUE(driver->pressAlertButton("Ok"));
        ASSERT_TRUE(driver->tapView(tab(*studio).tableButton().get()));
        auto results = std::dynamic_pointer_cast<TestGrid>(navigation->topViewController());
        ASSERT_TRUE(results);
        results->dataController()->loadData(results->parent());
        results->afterLoad();
        driver->settle();
        EXPECT_EQ(results->lines(), std::vector<std::string>{"1"});
        driver->snap("query-studio-result-grid-" + device + ".png");
        driver->back();
        ASSERT_EQ(navigation->topViewController(), studio);

        // Saved under the name it proposes.
        std::dynamic_pointer_cast<QueryDataController>(studio->dataController())->saveTouched(Value());
        driver->settle();
        auto dialog = dialogOf(*studio);
        if (device != "ipad") dialog = std::dynamic_pointer_cast<RecordingDialog>(navigation->topViewController());
        ASSERT_TRUE(dialog);
        studio->fileBrowseCompleted(documentsFile(dialog->defaultFileName()), *dialog);
        ASSERT_TRUE(driver->pressAlertButton("OK"));
        EXPECT_EQ(studio->fromTab()->title(), "Query.sql");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, QueryStudioPath, ::testing::Values("ipad", "iphone", "iphone-notch"));

}  // namespace
