// Broken and hostile bridge replies through the screens a person reaches them by: the bridge
// list's log-on, a saved server's log-on, the pages of a list and a table's rows drawn in
// columns. Each reply is a good one spoiled in one place (HostileReplies.h); the screen either
// takes it without a word or refuses it with one alert, is never left busy, and the next good
// reply still works.

#include <gtest/gtest.h>

#include "foundation/NSString+MD5.h"
#include "foundation/Preferences.h"
#include "platform/dispatch/TestClock.h"
#include "foundation/ShownText.h"
#include "screens/BridgeDataController.h"
#include "tests/Controller/DatabaseServerTesting.h"
#include "tests/Controller/HostileReplyTesting.h"
#include "toolkit/HorizontalPickerView.h"

namespace {

constexpr const char* kAuthentication = "DuzoRiriva.Service.Authentication, DuzoRiriva.Service";
constexpr const char* kMySqlConnection = "Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql";

constexpr const char* kLogOnReply = R"({"Success":true,"Message":null,"Rows":["4c1f7e0a-9d55-4d8e-8a43-2f0b1c6e9a11"]})";

// Page 2 of 3 of the tables list: two columns, and two rows whose cells come in either order.
constexpr const char* kPageReply =
    R"({"Success":true,"Message":null,"Id":"r-2","Tables":[{"Name":"Tables","CurrentPage":2,"TotalPages":3,)"
    R"("Columns":[{"Name":"Name","Header":"Name","Type":"String","Length":64,"Order":1,"Hide":"N"},)"
    R"({"Name":"TABLE_ROWS","Header":"Rows","Type":"Int64","Length":10,"Order":2,"Hide":"N"}],)"
    R"("Rows":[{"Order":11,"Columns":[{"Column":1,"Value":"orders"},{"Column":2,"Value":12}]},)"
    R"({"Order":12,"Columns":[{"Column":2,"Value":7},{"Column":1,"Value":"lines"}]}]}]})";

class HostileReplies : public DatabaseServerTest {
protected:
    void SetUp() override {
        DatabaseServerTest::SetUp();
        registerClass(Class<Object>::of<RecordingForm>("BridgeDetailViewController"));
        // Pages of ten rows or tiles, so that the list has pages to pick.
        auto preferences = std::make_shared<Preferences>();
        preferences->setRows(Value(10));
        preferences->setTiles(Value(10));
        delegate()->setCurrentPreferences(preferences);
        // Animations and delays run out at once.
        clock_.emplace();
    }
    void TearDown() override {
        clock_.reset();
        DatabaseServerTest::TearDown();
    }

    std::optional<TestClock> clock_;

    BaseViewController* top() const { return dynamic_cast<BaseViewController*>(navigation->topViewController().get()); }

    // Taps the row and waits until its call has come back to the list.
    void open(UIDriver& driver, const MainCollectionViewControllerPtr& list, const std::string& name) {
        const std::size_t before = bridge.requestCount();
        ASSERT_TRUE(driver.runScript("tap view 2000 in text \"" + name + "\""));
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() > before && bridge.answeredAll() && list->hudCount() == 0; }));
        driver.settle();
    }
    // The list is the screen shown again, not busy; a screen a log-on opened is closed.
    void backTo(UIDriver& driver, const MainCollectionViewControllerPtr& list) {
        if (top() != list.get()) navigation->popToRootViewControllerAnimated(false);
        driver.settle();
        EXPECT_EQ(top(), list.get());
        EXPECT_EQ(list->hudCount(), 0u);
        EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());
    }

    // The tables list of "sales" with its rows drawn by that row view, page 1 loaded.
    MainCollectionViewControllerPtr showTables(UIDriver& driver, const char* rowView) {
        auto screen = tablesScreen();
        screen->rowView = Class<RowViewContoller>::named(rowView);
        auto grid = showMain(driver, screen, databasesNode());
        EXPECT_TRUE(runUntil([&] { return grid->dataController()->table() && grid->hudCount() == 0; }));
        driver.settle();
        return grid;
    }
    // Waits until the grid's call has come back.
    bool answered(UIDriver& driver, const MainCollectionViewControllerPtr& grid, std::size_t before) {
        const bool done = runUntil([&] { return bridge.requestCount() > before && bridge.answeredAll() && grid->hudCount() == 0; });
        driver.settle();
        return done;
    }
    static std::vector<std::string> firstCells(const MainCollectionViewControllerPtr& grid) {
        std::vector<std::string> names;
        const BaseDataControllerPtr& data = grid->dataController();
        for (std::uint64_t i = 0; i < data->count(); ++i)
            if (auto row = data->getRowData(i).asObjectOf<ResponseRow>())
                names.push_back(row->GetColumnValue("Name", data->table()->Columns).stringValue().substr(0, 20));
        return names;
    }
};

TEST_F(HostileReplies, TheBridgeListsLogOnTakesAReplyOrShowsOneAlertAndStays) {
    UIDriver driver("ipad");
    BridgePtr saved = Bridge::Add();
    saved->setServer("127.0.0.1");
    saved->setPort(bridge.port());
    saved->setUserid("admin");
    saved->setPassword(MD5("secret"));
    saved->setTimeout(FakeBridge::answerTimeOut());
    ASSERT_TRUE(saved->Save());
    auto list = showList(driver, SCREEN_BRIDGE);
    const std::size_t refused = eachHostileReply(bridge, kAuthentication, "GetToken", kLogOnReply,
                                                 {.call = [&] { open(driver, list, "127.0.0.1"); },
                                                  .taken = [&] { return top() != list.get(); },
                                                  .after = [&] { backTo(driver, list); }});
    EXPECT_GT(refused, 20u);
    // The fixture's own reply still logs on.
    MessageHelper::recorder().clear();
    open(driver, list, "127.0.0.1");
    EXPECT_NE(top(), list.get());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(HostileReplies, AServersLogOnTakesAReplyOrShowsOneAlertAndKeepsTheTokenBefore) {
    UIDriver driver("ipad");
    savedServer("Stock", 1, [](Server& s) {
        s.setServer("mysql.example.com");
        s.setPort(3306);
        s.setUser("root");
        s.setDatabase("latin1");
        s.setPassword(CryptoHelper::encrypt("my-s3cret!"));
    });
    auto list = showList(driver, SCREEN_MYSQL_SERVER);
    const std::string before = BridgeCaller::AppToken().value_or("");
    const std::size_t refused = eachHostileReply(
        bridge, kMySqlConnection, "GetToken", kLogOnReply,
        {.call = [&] { open(driver, list, "Stock"); },
         .taken = [&] { return top() != list.get(); },
         .after = [&] {
             if (top() == list.get()) {
                 EXPECT_EQ(BridgeCaller::AppToken().value_or(""), before) << "a refused log-on keeps the token";
             }
             BridgeCaller::setAppToken(before);
             backTo(driver, list);
         }});
    EXPECT_GT(refused, 20u);
    open(driver, list, "Stock");
    EXPECT_EQ(BridgeCaller::AppToken(), "3f6b2e1d-8c47-4a90-b1d5-7e2a9c0f4b68");
}

// The next page asked for through the page picker, as a swipe on it does.
TEST_F(HostileReplies, ANextPageThatIsRefusedLeavesTheRowsAndThePickerOnThePageShown) {
    UIDriver driver("ipad");
    auto grid = showTables(driver, "GenericRowViewController");
    ASSERT_TRUE(grid->pagePicker());
    const std::vector<std::string> pageOne = firstCells(grid);
    ASSERT_FALSE(pageOne.empty());
    ASSERT_GT(grid->dataController()->table()->TotalPages, 1u) << "a picker to pick the next page with";
    ResponseTablePtr shown;
    MatrixResponsePtr lastAnswer;
    const std::size_t refused = eachHostileReply(
        bridge, kTablesType, "Execute", kPageReply,
        {.call =
             [&] {
                 shown = grid->dataController()->table();
                 lastAnswer = grid->dataController()->matrixResponse();
                 const std::size_t before = bridge.requestCount();
                 HorizontalPickerView& picker = *grid->pagePicker();
                 const CGPoint middle = picker.convertPointToView(CGPoint{30, 12}, nullptr);
                 ASSERT_TRUE(driver.drag(middle, CGPoint{middle.x - 45, middle.y}));
                 ASSERT_TRUE(answered(driver, grid, before));
             },
         .taken = [&] { return grid->dataController()->matrixResponse() != lastAnswer; },
         .after =
             [&] {
                 const ResponseTablePtr& table = grid->dataController()->table();
                 ASSERT_TRUE(table);
                 if (table == shown) {
                     EXPECT_EQ(firstCells(grid), pageOne) << "the rows of the page shown stay";
                 }
                 // The picker shows the page whose rows are shown.
                 if (table->CurrentPage >= 1 && table->CurrentPage <= table->TotalPages) {
                     ASSERT_TRUE(grid->pagePicker());
                     EXPECT_EQ(grid->pagePicker()->selectedItem(), std::int64_t(table->CurrentPage) - 1);
                 }
                 EXPECT_EQ(grid->hudCount(), 0u);
                 // Back to page 1 for the next reply.
                 if (table != shown) {
                     const std::size_t before = bridge.requestCount();
                     grid->dataController()->navigatePage(PAGE_FIRST);
                     ASSERT_TRUE(answered(driver, grid, before));
                     ASSERT_EQ(firstCells(grid), pageOne);
                 }
             }});
    EXPECT_GT(refused, 50u);
}

// A table's rows drawn in columns: huge and shared column numbers, long texts and cells of
// every kind are drawn or refused; the headers and cells never take more than their text's
// first shownTextLimit characters.
TEST_F(HostileReplies, RowsDrawnInColumnsTakeAReplyOrShowOneAlert) {
    UIDriver driver("ipad");
    auto grid = showTables(driver, "ColumnsRowViewController");
    MatrixResponsePtr lastAnswer;
    const std::size_t refused = eachHostileReply(bridge, kTablesType, "Execute", kPageReply,
                                                 {.call =
                                                      [&] {
                                                          lastAnswer = grid->dataController()->matrixResponse();
                                                          const std::size_t before = bridge.requestCount();
                                                          ASSERT_TRUE(driver.runScript("tap view 4"));
                                                          ASSERT_TRUE(answered(driver, grid, before));
                                                      },
                                                  .taken = [&] { return grid->dataController()->matrixResponse() != lastAnswer; },
                                                  .after =
                                                      [&] {
                                                          for (UILabel* label : driver.viewsOfClass<UILabel>())
                                                              EXPECT_LE(label->text().size(), 4 * shownTextLimit + 3);
                                                          EXPECT_EQ(grid->hudCount(), 0u);
                                                      }});
    EXPECT_GT(refused, 50u);
}

}  // namespace
