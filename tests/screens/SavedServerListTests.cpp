// The lists of saved connections and the product tiles between them: the bridge list (its
// checks before a save, deleting, the help and settings menus, the demonstration servers), a
// server type's list (only its own servers, opening one, deleting the last), and the product
// tiles (their order, their search, and which tiles reset the bridge addresses).

#include <gtest/gtest.h>

#include "foundation/NSString+MD5.h"
#include "foundation/Server.h"
#include "foundation/Util.h"
#include "screens/BridgeDataController.h"
#include "screens/ScreenFactory.h"
#include "tests/foundation/StoreHome.h"
#include "tests/screens/GridTesting.h"
#include "toolkit/QuorPreviewController.h"
#include "toolkit/WebBrowserController.h"

namespace {

// The registry the application has, with a stand-in for the local file browser, which is
// not built yet.
class ApplicationRegistry : public ScreenFactory {
public:
    ScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent) override {
        // Only the file browser's id is answered here; every other id goes on to ScreenFactory, so
        // the tests open the real screen definitions.
        if (screenId != SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID) return ScreenFactory::GetScreen(screenId, parent);
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = screenId;
        screen->title = "Documents";
        screen->dataController = Class<BaseDataController>::named("TileData");
        screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
        return screen;
    }
};

// The MySql list as a module would make it: the stored servers of type 1; a log-on always
// works.
class MySqlDataController : public ServerDataController {
public:
    std::string className() const override { return "MySqlDataController"; }
    void loadData(const ParentPtr&) override {
        Array servers;
        for (const ServerPtr& server : Server::GetServer(1)) servers.emplace_back(server);
        // The rows are replaced as a whole, so loading again after a delete leaves out the server
        // that has gone.
        replaceRows(std::move(servers));
    }
    MenuGridDataPtr getMenuGridData(std::uint64_t row) override {
        auto server = getRowData(row).asObjectOf<Server>();
        // A server without a name gets an empty tile text, since the name is optional.
        auto tile = MenuGridData::initWithMenu(server->name().value_or(""), "mysql");
        // The tile carries the server object itself along with its text.
        tile->Data = Value(server);
        return tile;
    }
    // No log-on is attempted: the argument is ignored and the next screen opens at once, so
    // opening a server needs no network.
    void getToken(const Value&) override { gotoNextScreen(); }
};

// Fixture for lists that run against a real store file. Records are made through Bridge and
// Server, screens come from the delegate's registry, and results are checked on three levels: the
// data controller's rows, the views on screen and the store as the sqlite3 tool reads it.
class SavedServerLists : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        // The screens find these classes by name, so they are registered before any screen is
        // made. The bridge form is replaced by one that records the rows loaded into it, and the
        // other server types get the plain tile controller.
        registerClass(Class<Object>::of<RecordingForm>("BridgeDetailViewController"));
        registerClass(Class<Object>::of<MySqlDataController>("MySqlDataController"));
        for (const char* name : {"SqlServerDataController", "OracleDataController", "PostegreSqlDataController"})
            registerClass(Class<Object>::of<TileData>(name));
        // The delegate's GetScreen is what showScreen calls, so the registry has to be in place
        // before a test shows its first screen.
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(std::make_shared<ApplicationRegistry>());
    }

    MainCollectionViewControllerPtr showScreen(UIDriver& driver, const std::string& id) {
        return showMain(driver, delegate()->GetScreen(id, nullptr));
    }
    static std::shared_ptr<BridgeDataController> bridges(const MainCollectionViewControllerPtr& grid) {
        return std::dynamic_pointer_cast<BridgeDataController>(grid->dataController());
    }
    static BridgePtr savedBridge(const std::string& server) {
        BridgePtr bridge = Bridge::Add();
        bridge->setServer(server);
        bridge->setUserid("admin");
        // Save stores the fields as given, so the password is hashed here.
        bridge->setPassword(MD5("secret"));
        // The expectation does not stop the test, because googletest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(bridge->Save());
        return bridge;
    }
    static ServerPtr savedServer(const std::string& name, std::int64_t type) {
        ServerPtr server = Server::Add();
        // The empty strings go in before the name and type are set, so the filling cannot touch
        // those two.
        Util::initObjectWithEmptyString(*server);
        server->setName(name);
        server->setType(type);
        EXPECT_TRUE(server->Save());
        return server;
    }
    std::string store(const std::string& sql) const {
        // The query reads the file from outside the application's objects, so it sees saved data
        // only, not pending changes. The tool ends each row with a newline and puts a bar between
        // columns, which is why expected texts look like "0\n".
        return StoreHome::sqlite3Tool(home() + "/Library/Private Documents/Stelvane.sqlite", sql);
    }
    static std::vector<std::string> tileTexts(const MainCollectionViewControllerPtr& grid) {
        std::vector<std::string> texts;
        // count() follows an active search, so after searchData this gives only the tiles that
        // were kept.
        for (std::uint64_t i = 0; i < grid->dataController()->count(); ++i)
            texts.push_back(grid->dataController()->getMenuGridData(i)->Menu);
        return texts;
    }
    // The pointer is not owned: it is good only while the navigation stack still holds the
    // controller, so call this again after going back.
    UIViewController* top() const { return navigation->topViewController().get(); }
};

TEST_F(SavedServerLists, ABridgeIsSavedOnlyWhenEveryFieldHoldsAndItsServerIsNew) {
    UIDriver driver("ipad");
    auto grid = showScreen(driver, SCREEN_BRIDGE);
    auto data = bridges(grid);
    const struct {
        const char* name;
        std::function<void(Bridge&)> change;
        std::string message;
    } cases[] = {
        {"every field empty",
         [](Bridge& b) {
             // A new bridge comes with a usable port and timeout, so both have to be cleared to
             // get all five messages. The other cases rely on these defaults and spoil one field
             // only.
             b.setPort(std::nullopt);
             b.setTimeout(std::nullopt);
         },
         "Bridge Server is invalid.\r\nUser is invalid.\r\nPassword is invalid.\r\nPort is invalid.\r\nTimeout invalid."},
        {"port 0",
         [](Bridge& b) {
             b.setServer("alpha");
             b.setUserid("admin");
             b.setPassword("x");
             b.setPort(0);
         },
         "Port is invalid."},
        {"port above 65535",
         [](Bridge& b) {
             b.setServer("alpha");
             b.setUserid("admin");
             b.setPassword("x");
             // One above the highest port number, 65535; the case before it tries 0, just below
             // the lowest.
             b.setPort(65536);
         },
         "Port is invalid."},
        {"timeout 0",
         [](Bridge& b) {
             b.setServer("alpha");
             b.setUserid("admin");
             b.setPassword("x");
             b.setTimeout(0);
         },
         "Timeout invalid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        BridgePtr bridge = Bridge::Add();
        Util::initObjectWithEmptyString(*bridge);
        c.change(*bridge);
        EXPECT_FALSE(data->saveRow(Value(bridge)));
        // All faults of one bridge come in a single alert, one to a line in field order, not in an
        // alert each.
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Information");
        EXPECT_EQ(alerts()[0].message, c.message);
        // Drops the refused bridge, so it is not still pending when the next case adds its own or
        // when the valid bridges are saved below.
        delegate()->rollbackContext();
        EXPECT_EQ(store("SELECT count(*) FROM Bridge"), "0\n");
    }

    // Clears the alert left by the last case, so the three counted at the end are the three
    // duplicates.
    MessageHelper::recorder().clear();
    BridgePtr alpha = savedBridge("alpha");
    BridgePtr beta = savedBridge("beta");
    // Its own server is no duplicate; another bridge's is, whichever of the two comes first.
    EXPECT_TRUE(data->saveRow(Value(alpha)));
    alpha->setServer("beta");
    EXPECT_FALSE(data->saveRow(Value(alpha)));
    // This gives alpha its old name back, which the next check depends on: while alpha was still
    // called "beta", renaming beta to "alpha" would not be a duplicate.
    delegate()->rollbackContext();
    beta->setServer("alpha");
    EXPECT_FALSE(data->saveRow(Value(beta)));
    delegate()->rollbackContext();
    BridgePtr added = Bridge::Add();
    added->setServer("alpha");
    added->setUserid("admin");
    added->setPassword("x");
    EXPECT_FALSE(data->saveRow(Value(added)));
    delegate()->rollbackContext();
    ASSERT_EQ(alerts().size(), 3u);
    for (const MessageAlert& alert : alerts()) EXPECT_EQ(alert.message, "Duplicate Server.");
    // The inner query sorts by id so that the joined names come in a fixed order. Both names are
    // the saved ones: none of the refused changes reached the store.
    EXPECT_EQ(store("SELECT group_concat(server) FROM (SELECT server FROM Bridge ORDER BY id)"), "alpha,beta\n");
}

TEST_F(SavedServerLists, BridgeColumnsOfANewBridgeAndSearchIgnoringCaseAndAccents) {
    UIDriver driver("ipad");
    savedBridge("Zürich-Bridge");
    BridgePtr fresh = Bridge::Add();
    Util::initObjectWithEmptyString(*fresh);
    fresh->setPort(std::nullopt);
    fresh->setSsl(std::nullopt);
    // Save is called on the bridge itself and not through saveRow, whose checks would refuse an
    // empty server and port.
    ASSERT_TRUE(fresh->Save());
    auto grid = showScreen(driver, SCREEN_BRIDGE);
    auto data = bridges(grid);
    ASSERT_EQ(data->count(), 2u);
    // Row 1 is the bridge saved second. Its cleared port stays an empty value, the timeout shows
    // its default of 15, and an SSL setting without a value reads "No".
    EXPECT_EQ(data->columnValues(1), (Array{Value("bridge"), Value(""), Value(), Value(15), Value(""), Value("No")}));
    ASSERT_TRUE(driver.runScript("tap view 35\nwait idle"));
    EXPECT_TRUE(driver.viewWithText("Zürich-Bridge"));
    driver.snap("bridge-columns-new-bridge.png");

    // The search text has neither the umlaut nor the small letters of "Zürich-Bridge" and must
    // still find it.
    data->searchData("ZURICH");
    EXPECT_EQ(tileTexts(grid), std::vector<std::string>{"Zürich-Bridge"});
    data->beforeEdit(Value(fresh));
    // beforeEdit writes false into the bridge where SSL had no value. That change is not saved,
    // and the rollback after it drops it.
    EXPECT_EQ(fresh->ssl(), std::optional<bool>(false));
    delegate()->rollbackContext();
}

TEST_F(SavedServerLists, DeletingABridgeRemovesItFromTheStoreAndTheList) {
    UIDriver driver("ipad");
    savedBridge("alpha");
    savedBridge("beta");
    auto grid = showScreen(driver, SCREEN_BRIDGE);
    // The tap selects the row that "remove:" then works on; the action itself is sent without a
    // row.
    ASSERT_TRUE(driver.tap("beta"));
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    // The deletion waits for this answer. The button is named "Ok" here, while the alert asking
    // for a selection in the last test has "OK", and each text is given as its alert shows it.
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    driver.settle();
    EXPECT_EQ(store("SELECT group_concat(server) FROM Bridge"), "alpha\n");
    EXPECT_EQ(tileTexts(grid), std::vector<std::string>{"alpha"});
    EXPECT_FALSE(driver.viewWithText("beta"));
}

TEST_F(SavedServerLists, HelpAndSettingsMenusOpenTheirPages) {
    UIDriver driver("ipad");
    auto grid = showScreen(driver, SCREEN_BRIDGE);

    ASSERT_TRUE(driver.runScript("tap view 25\nwait idle\ntap text \"Quick Start\"\nwait idle"));
    // The cast gives null when another kind of controller is on top, so this also checks that the
    // page opened at all.
    auto* browser = dynamic_cast<WebBrowserController*>(top());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(browser->URL());
    EXPECT_EQ(browser->URL()->absoluteString(), QuorAppDelegate::getUrl("Products/Stelvane/QuickStart.aspx"));
    // Going back brings the bridge list to the top again, where the next script finds the menu
    // button tagged 25.
    ASSERT_TRUE(driver.back());
    driver.settle();

    ASSERT_TRUE(driver.runScript("tap view 25\nwait idle\ntap text \"User Guide\"\nwait idle"));
    auto* preview = dynamic_cast<QuorPreviewController*>(top());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->url());
    EXPECT_TRUE(preview->url()->path().ends_with("/StelvaneUserGuide.pdf"));
    EXPECT_FALSE(driver.viewWithText("Quick Start")) << "the menu closed";
    ASSERT_TRUE(driver.back());
    driver.settle();

    ASSERT_TRUE(driver.runScript("tap view 28\nwait idle\ntap text \"FIle Browser\"\nwait idle"));
    auto* documents = dynamic_cast<BaseViewController*>(top());
    ASSERT_TRUE(documents);
    // The id shows that the request went through the registry set in SetUp, which makes this
    // screen itself.
    EXPECT_EQ(documents->screen()->id, SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID);
}

TEST_F(SavedServerLists, TheDemonstrationListUpdatesTheSameRecordsWhenSavedAgain) {
    UIDriver driver("ipad");
    auto grid = showScreen(driver, SCREEN_BRIDGE);
    auto data = bridges(grid);
    // Three of the six entries must be passed over without stopping the rest: the number 42, the
    // server without a name and the one without a type. The type "2" is given as text and still
    // counts as 2.
    const Value list = Value::fromJSON(R"([
        {"RType": "B", "server": "demo.example.com", "port": 8080, "ssl": false, "timeout": 20, "userid": "demo", "password": "pw"},
        {"RType": "S", "type": 1, "name": "MySql demo", "server": "db.example.com", "port": 3306, "user": "root", "password": "dbpw"},
        42,
        {"RType": "S", "type": 1},
        {"RType": "S", "name": "no type"},
        {"RType": "S", "type": "2", "name": "Sql Server demo", "server": "sql.example.com"}
    ])");
    // The second round saves the same list again. Were the records added anew, each query would
    // return its lines twice, so equal results in both rounds show that the existing records were
    // updated.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MessageHelper::recorder().clear();
        data->SaveDemoServers(list);
        driver.settle();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Demo Servers added.");
        // The bridge's password is stored as its MD5 hash.
        EXPECT_EQ(store("SELECT server, port, timeout, userid, password FROM Bridge"),
                  "demo.example.com|8080|20|demo|" + MD5("pw") + "\n");
        EXPECT_EQ(store("SELECT name, type, server FROM Server ORDER BY type"),
                  "MySql demo|1|db.example.com\nSql Server demo|2|sql.example.com\n");
        const std::string password = store("SELECT password FROM Server WHERE type = 1");
        // The server's password must not be in the store as plain text. The stored form is left
        // open, so the test only asks that it differs and is more than the closing newline.
        EXPECT_NE(password, "dbpw\n");
        EXPECT_GT(password.size(), 1u);
        // The servers in the list go to the store but not into this grid, which shows bridges
        // only.
        EXPECT_EQ(tileTexts(grid), std::vector<std::string>{"demo.example.com"});
    }

    // An empty array, an object in place of an array, and an array without a single object all
    // count as having no demonstration servers.
    for (const char* empty : {"[]", "{}", "[1, 2]"}) {
        SCOPED_TRACE(empty);
        MessageHelper::recorder().clear();
        data->SaveDemoServers(Value::fromJSON(empty));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "There are no demo servers available.");
    }
}

TEST_F(SavedServerLists, AServerListShowsItsOwnTypeOpensOneAndEmptiesOnDelete) {
    UIDriver driver("ipad");
    savedServer("orders", 1);
    // A server of type 2 lies in the same table. It must not show in the MySql list, and it must
    // still be there after the list's only server is deleted.
    savedServer("payroll", 2);
    auto list = showScreen(driver, SCREEN_MYSQL_SERVER);
    EXPECT_EQ(tileTexts(list), std::vector<std::string>{"orders"});

    // Opening it goes to the module's first screen, the server in its node.
    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"orders\"\nwait idle"));
    auto* first = dynamic_cast<BaseViewController*>(top());
    // The list is itself a BaseViewController, so the cast alone would succeed if nothing had
    // opened; the comparison rules that out.
    ASSERT_TRUE(first && first != list.get());
    EXPECT_EQ(first->screen()->id, "SCREEN_MYSQL_HOME");
    ASSERT_TRUE(first->parent());
    auto server = first->parent()->data().asObjectOf<Server>();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->name(), "orders");
    // Back to the list, because the next tap needs the "orders" tile on screen.
    ASSERT_TRUE(driver.back());
    driver.settle();

    ASSERT_TRUE(driver.tap("orders"));
    performSelector(*list->dataController(), "remove:", Value());
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    driver.settle();
    EXPECT_EQ(list->dataController()->count(), 0u);
    EXPECT_EQ(store("SELECT group_concat(name) FROM Server"), "payroll\n");
}

TEST_F(SavedServerLists, ProductTilesInTheirOrderSearchedAndOnlyTheyResetTheBridgeAddresses) {
    UIDriver driver("ipad");
    auto home = showScreen(driver, SCREEN_HOME);
    EXPECT_EQ(tileTexts(home), (std::vector<std::string>{"MySql", "Sql Server", "Oracle", "PostgreSQL", "DB2", "Access", "Windows",
                                                         "TFS", "Visual Studio"}));
    home->dataController()->searchData("SQL");
    // The search ignores case and keeps the tiles in their order; "MySql" and "Sql Server" match
    // although neither has "SQL" in capitals.
    EXPECT_EQ(tileTexts(home), (std::vector<std::string>{"MySql", "Sql Server", "PostgreSQL"}));
    home->dataController()->searchData("");
    EXPECT_EQ(tileTexts(home).size(), 9u);

    // A text that no address would equal, so that the check after the tap can tell whether the
    // address was set again.
    delegate()->setUrlBridge("stale");
    driver.settle();
    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Oracle\"\nwait idle"));
    EXPECT_EQ(delegate()->urlBridge(), BridgeCaller::UrlBridge());
    EXPECT_EQ(delegate()->urlBridgeMatrix(), BridgeCaller::UrlBridgeMatrix());
    auto* oracle = dynamic_cast<BaseViewController*>(top());
    ASSERT_TRUE(oracle);
    EXPECT_EQ(oracle->screen()->id, SCREEN_ORACLE_SERVER);

    // A module's own menu of screens leaves them alone.
    auto menu = std::make_shared<BridgeScreenData>();
    menu->id = "SCREEN_MYSQL_HOME";
    menu->application = APP_MYSQL;
    menu->title = "MySql";
    menu->dataController = Class<BaseDataController>::named("MetroDataController");
    menu->rowView = Class<RowViewContoller>::named("GenericRowViewController");
    menu->contentismenu = true;
    menu->disclosure = true;
    menu->toSegue = SEGUE_MENUS1;
    // The menu's tiles come from its child screens, so this one has a single tile, "Sql Server".
    menu->childScreens = {SCREEN_SQLSERVER};
    showMain(driver, menu);
    // Opening the Oracle tile has replaced the marker, so it is set again before the second check.
    delegate()->setUrlBridge("stale");
    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Sql Server\"\nwait idle"));
    EXPECT_EQ(delegate()->urlBridge(), "stale");
    // The screen did open, so the unchanged address above is not just the result of a tap that did
    // nothing.
    EXPECT_EQ(dynamic_cast<BaseViewController*>(top())->screen()->id, SCREEN_SQLSERVER);
}

TEST_F(SavedServerLists, AddAndEditOpenTheBridgeFormOnANewOrTheSelectedBridge) {
    UIDriver driver("ipad");
    BridgePtr alpha = savedBridge("alpha");
    // Saved without an SSL value, so that a false found later can only have been put there by the
    // edit action.
    alpha->setSsl(std::nullopt);
    ASSERT_TRUE(alpha->Save());
    auto grid = showScreen(driver, SCREEN_BRIDGE);
    auto formOpened = [&]() -> std::shared_ptr<RecordingForm> {
        std::shared_ptr<DetailForm> opened;
        // The assignment inside the condition keeps the form that ended the wait. The result is
        // null if no form came in time or if it is not a RecordingForm.
        if (!runUntil([&] { return (opened = grid->dataController()->lastDetailViewController()) != nullptr; })) return nullptr;
        driver.settle();
        return std::dynamic_pointer_cast<RecordingForm>(opened);
    };

    // Editing needs a selected row.
    performSelector(*grid->dataController(), "edit:", Value());
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Please select a Row.");
    ASSERT_TRUE(driver.pressAlertButton("OK"));

    ASSERT_TRUE(driver.tap("alpha"));
    performSelector(*grid->dataController(), "edit:", Value());
    auto form = formOpened();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->loadedRows.size(), 1u);
    // The form gets the very object the test holds, not a copy with the same fields.
    EXPECT_EQ(form->loadedRows[0].asObjectOf<Bridge>(), alpha);
    EXPECT_EQ(alpha->ssl(), std::optional<bool>(false)) << "no SSL value becomes NO before the form opens";
    grid->dismissPopup();
    // formOpened waits for this pointer to be set. Left as it was, it would return the old form at
    // once and the add action would go unchecked.
    grid->dataController()->setLastDetailViewController(nullptr);
    driver.settle();

    // A stray unsaved change is dropped before a new bridge is made.
    alpha->setServer("changed but not saved");
    performSelector(*grid->dataController(), "add:", Value());
    form = formOpened();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->loadedRows.size(), 1u);
    auto added = form->loadedRows[0].asObjectOf<Bridge>();
    ASSERT_TRUE(added);
    EXPECT_NE(added, alpha);
    EXPECT_EQ(added->server(), "");
    EXPECT_EQ(added->userid(), "");
    // The text fields of a new bridge start empty, while port and timeout keep their defaults.
    EXPECT_EQ(added->port(), 12345);
    EXPECT_EQ(added->timeout(), 15);
    // The unsaved name is gone from the object in memory too, so saving the new bridge cannot
    // carry it into the store.
    EXPECT_EQ(alpha->server(), "alpha");
}

}  // namespace
