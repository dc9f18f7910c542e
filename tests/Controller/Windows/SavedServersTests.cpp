// The saved Windows machines and TFS servers: what a save refuses (every broken rule in one
// alert, nothing in the store file), what it stores, and the log-on a tap starts, against the
// fake bridge's log-on fixtures.

#include <gtest/gtest.h>

#include "Controller/TFS/TFSDataController.h"
#include "Controller/Windows/WindowsDataController.h"
#include "tests/Controller/ModuleChainTesting.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Seeds saved servers into a store, shows one of the two saved-server lists on a driven iPad
// screen, and judges the list's data controller by the alerts it raises, the rows in the store
// file and the navigation stack. Type 6 marks a Windows machine and type 7 a TFS server, and each
// list shows its own type. Records are saved before showList, because that call loads the grid. It
// also puts the navigation controller in a shared member, which the log-on test reads to see
// whether a menu was pushed.
class ModuleServers : public ModuleChainTest {
protected:
    // The saved-server list of the id on screen, loaded as the grid host loads it.
    ChainGridPtr showList(UIDriver& driver, const std::string& listId) {
        // The grid gets its screen before it goes into a navigation controller and onto the
        // driver, and its data is loaded only once the driver has settled.
        auto grid = std::make_shared<ChainGrid>();
        grid->setScreen(delegate()->GetScreen(listId, nullptr));
        navigation = std::make_shared<UINavigationController>(grid);
        driver.setRoot(navigation);
        driver.settle();
        grid->data()->loadData(nullptr);
        grid->afterLoad();
        return grid;
    }
    // Fills in every field the lists insist on and writes the record straight through the model,
    // not through the controller's saveRow. The password goes in encrypted, as the log-on test
    // starts from records made here.
    ServerPtr saved(std::int64_t type, const std::string& name) {
        ServerPtr server = Server::Add();
        server->setType(type);
        server->setName(name);
        server->setServer("win.example.com");
        server->setUser("administrator");
        server->setPassword(CryptoHelper::encrypt("wn-s3cret!"));
        server->setDomain("EXAMPLE");
        EXPECT_TRUE(server->Save());
        return server;
    }
    // The tiles' texts, in row order.
    static std::vector<std::string> tiles(const ChainGridPtr& list) {
        // Read afresh from the controller on each call, so one list can be compared before and
        // after a search.
        std::vector<std::string> texts;
        auto data = list->data();
        for (std::uint64_t i = 0; i < data->count(); ++i) texts.push_back(data->getMenuGridData(i)->Menu);
        return texts;
    }
    // What the sqlite3 tool reads from the store file.
    std::string stored(const std::string& sql) const {
        // The tool opens the file itself, so it sees what has been saved, not records that are
        // merely added. Its output ends in a newline, hence expected texts such as "2\n".
        return StoreHome::sqlite3Tool(home() + "/Library/Private Documents/Stelvane.sqlite", sql);
    }
};

TEST_F(ModuleServers, RefusalListsEveryMessage) {
    struct Case {
        const char* list;
        std::function<void(Server&)> fill;
        std::uint64_t button;  // the list's last toolbar action: 1 add, 2 edit
        const char* refusal;   // nullptr: saved
    };
    // Builds a filler for a complete machine record, so a case differs only in the name it gives
    // or the fields it blanks. The pointer is captured by value, which holds because the names
    // passed are string literals.
    const auto machine = [](const char* name) {
        return [name](Server& s) {
            s.setName(name); s.setServer("web02"); s.setUser("ops"); s.setPassword("c2VjcmV0"); s.setDomain("CORP");
        };
    };
    // Messages come in a fixed field order: the third case empties the domain and then the user,
    // yet expects User before Domain. BUILD01 is refused while build01 is saved, so the duplicate
    // check tells upper from lower case. A TFS server may take a name already in use.
    const std::vector<Case> cases = {
        {SCREEN_WINOWS_SERVER, [](Server&) {}, 1,
         "Name is invalid.\r\nMachine is invalid.\r\nUser is invalid.\r\nPassword is invalid.\r\nDomain is invalid."},
        {SCREEN_TFS_SERVER, [](Server&) {}, 1, "Name is invalid.\r\nTFS Url is invalid.\r\nUser is invalid.\r\nPassword is invalid."},
        // An empty text is no value either.
        {SCREEN_WINOWS_SERVER, [machine](Server& s) { machine("web02")(s); s.setDomain(""); s.setUser(""); }, 1,
         "User is invalid.\r\nDomain is invalid."},
        {SCREEN_WINOWS_SERVER, machine("BUILD01"), 1, "Duplicate Entry."},
        {SCREEN_WINOWS_SERVER, machine("BUILD01"), 2, "Duplicate Entry."},
        {SCREEN_WINOWS_SERVER, machine("build01"), 1, nullptr},
        {SCREEN_WINOWS_SERVER, machine("web02"), 1, nullptr},
        // Any URL text; a name that is taken.
        {SCREEN_TFS_SERVER, [](Server& s) { s.setName("BUILD01"); s.setServer("not a url"); s.setUser("u"); s.setPassword("cA=="); },
         1, nullptr},
    };
    for (const Case& c : cases) {
        // A std::string cannot be built from a null pointer, so a case without a refusal is traced
        // as "saved".
        SCOPED_TRACE(std::string(c.list) + " " + (c.refusal ? c.refusal : "saved"));
        UIDriver driver("ipad");
        // The alerts are compared as a whole list below, so one left from an earlier case would
        // fail this one.
        MessageHelper::recorder().clear();
        // One record of each type, both named BUILD01, gives the cases a taken name and the count
        // of 2 that a refusal must leave unchanged.
        saved(6, "BUILD01");
        saved(7, "BUILD01");
        ChainGridPtr list = showList(driver, c.list);
        auto servers = list->data<ModuleServersDataController>();
        ASSERT_TRUE(servers);
        servers->setLastClickedButton(c.button);
        ServerPtr record = Server::Add();
        c.fill(*record);
        // From here to the end of the loop body this flag hides the fixture's saved(), so the
        // seeding calls have to stay above it.
        const bool saved = servers->saveRow(Value(record));
        // One side is made a std::string so that the texts are compared, not the addresses of two
        // char pointers.
        const std::string type = c.list == std::string(SCREEN_WINOWS_SERVER) ? "6" : "7";
        if (c.refusal) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(messages(), std::vector<std::string>{std::string("Information: ") + c.refusal});
            EXPECT_EQ(stored("SELECT count(*) FROM Server"), "2\n") << "nothing stored";
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(messages().empty());
            // Looked up by id, since a name can match a seeded row: the TFS case saves a second
            // BUILD01.
            EXPECT_EQ(stored("SELECT type FROM Server WHERE id = " + std::to_string(*record->id())), type + "\n");
        }
        // The next case starts from an empty store.
        delegate()->managedObjectContext()->rollback();
        // Rollback covers a refused record, which was added but never saved. The seeded rows are
        // already in the store, so they are deleted type by type.
        for (std::int64_t t : {6, 7})
            for (const ServerPtr& server : Server::GetServer(t)) Server::Delete(server);
    }
}

TEST_F(ModuleServers, AnEditedMachineKeepsItsOwnName) {
    UIDriver driver("ipad");
    saved(6, "BUILD01");
    saved(6, "WEB02");
    ChainGridPtr list = showList(driver, SCREEN_WINOWS_SERVER);
    auto servers = list->data<ModuleServersDataController>();
    servers->setLastClickedButton(2);
    // Row 0 is BUILD01, the same record that is then edited. With its name kept, the save must not
    // take the record for its own duplicate; renamed to WEB02, it collides with the other row.
    list->selected = 0;
    ServerPtr build = servers->getRowData(0).asObjectOf<Server>();
    ASSERT_TRUE(build);
    build->setUser("deploy");
    EXPECT_TRUE(servers->saveRow(Value(build)));
    EXPECT_EQ(stored("SELECT user FROM Server WHERE name = 'BUILD01'"), "deploy\n");
    build->setName("WEB02");
    EXPECT_FALSE(servers->saveRow(Value(build)));
    // One alert in all, so the first save raised none.
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: Duplicate Entry."});
}

TEST_F(ModuleServers, ColumnsTilesAndSearch) {
    UIDriver driver("ipad");
    saved(6, "Büild01");
    saved(6, "WEB02");
    saved(7, "Collections");
    ChainGridPtr machines = showList(driver, SCREEN_WINOWS_SERVER);
    auto windows = machines->data<WindowsDataController>();
    ASSERT_TRUE(windows);
    EXPECT_EQ(tiles(machines), (std::vector<std::string>{"Büild01", "WEB02"}));
    EXPECT_EQ(windows->getMenuGridData(1)->Image, "windows");
    EXPECT_EQ(windows->columnHeaders(), (std::vector<std::string>{"Name", "Machine", "User", "Domain"}));
    EXPECT_EQ(windows->columnWidths(), (std::vector<double>{100, 100, 100, 100}));
    // Values follow the order of the headers, and the password appears in neither.
    EXPECT_EQ(windows->columnValues(1), (Array{"WEB02", "win.example.com", "administrator", "EXAMPLE"}));
    // The search ignores case and accents: BUILD finds Büild01 and drops WEB02. An empty text
    // brings both rows back.
    windows->searchData("BUILD");
    EXPECT_EQ(tiles(machines), std::vector<std::string>{"Büild01"});
    windows->searchData("");
    EXPECT_EQ(tiles(machines).size(), 2u);

    ChainGridPtr tfs = showList(driver, SCREEN_TFS_SERVER);
    auto servers = tfs->data<TFSDataController>();
    ASSERT_TRUE(servers);
    EXPECT_EQ(tiles(tfs), std::vector<std::string>{"Collections"});
    EXPECT_EQ(servers->getMenuGridData(0)->Image, "tfs");
    EXPECT_EQ(servers->columnHeaders(), (std::vector<std::string>{"Name", "TFS Url", "User"}));
    EXPECT_EQ(servers->columnWidths(), (std::vector<double>{100, 200, 100}));
}

TEST_F(ModuleServers, ATapLogsOnAndOpensTheMachinesMenuOnlyWhenTheBridgeAgrees) {
    UIDriver driver("ipad");
    saved(6, "BUILD01");
    ServerPtr wrong = saved(6, "WEB02");
    // Replaces the password and saves again, so that WEB02 is the machine whose log-on the bridge
    // refuses.
    wrong->setPassword(CryptoHelper::encrypt("not it"));
    wrong->Save();
    ChainGridPtr list = showList(driver, SCREEN_WINOWS_SERVER);

    // Refused: the bridge's message, the token of before, the list stays.
    list->selected = 1;
    list->data()->tapOnDisclosure(1);
    // The answer arrives later, so the test waits for the alert and then settles, which gives a
    // wrongly pushed menu time to show in the count below.
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: The user name or password is incorrect."});
    // Checked before the log-on that works, because that one replaces the token.
    EXPECT_EQ(BridgeCaller::AppToken(), kAppToken);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    list->selected = 0;
    list->data()->tapOnDisclosure(0);
    // A log-on that succeeds pushes the machine's menu on top of the list, taking the stack from
    // one controller to two.
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_EQ(BridgeCaller::AppToken(), "09d6f1b3-7e2a-4c58-a0b9-6f3e8d2c1a47");
    ChainGridPtr home = top();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->screen()->id, "SCREEN_WIN_HOME_ID");
    EXPECT_EQ(home->title(), "BUILD01");
}

}  // namespace
