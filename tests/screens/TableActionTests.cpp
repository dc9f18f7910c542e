// The toolbar actions every bridge and menu screen has: the CSV text of the mail button and
// the mail itself, delete with its question (and the other alerts it must leave alone), the
// tile-column chooser, and going back to a module's home screen.

#include <gtest/gtest.h>

#include "platform/services/MFMailComposeViewController.h"
#include "screens/TableCsvText.h"
#include "tests/screens/GridTesting.h"

namespace {

// Tiles whose data controller lists items to put in order.
class OrderedTiles : public TileData {
public:
    static const ActionTable& classActions() {
        // The table extends the one of TileData, so the inherited actions stay reachable by name
        // beside the added one. As a function's static it is built once, at the first call.
        static const ActionTable table = ActionTable::declare<OrderedTiles>(TileData::classActions())
                                             .action("getOrderingData", &OrderedTiles::getOrderingData);
        return table;
    }
    // Without this override a lookup through the instance would get the table of TileData and miss
    // getOrderingData.
    const ActionTable& actions() const override { return classActions(); }
    // An empty dictionary is still an answer: the ordering test expects the form to be loaded with
    // exactly this one value.
    Value getOrderingData() { return Value(Dictionary()); }
};

// Sets columns and rows and leaves the other members of the table at their defaults. Both lists
// are taken by value and moved in, so a caller can pass temporaries.
std::shared_ptr<ResponseTable> tableOf(std::vector<ResponseColumnPtr> columns, std::vector<ResponseRowPtr> rows) {
    auto table = std::make_shared<ResponseTable>();
    table->Columns = std::move(columns);
    table->Rows = std::move(rows);
    return table;
}

// Cells are matched to columns by number, not by position. The second row has no cell 3, so
// nothing stands between its two commas, and its cell 9 fits no column and is dropped. Column 2 is
// an image column and vanishes from the header and from the rows alike.
TEST(TableCsvText, TablesAreWrittenOneAfterTheOtherWithEachValueUnderItsHeader) {
    // Cells in any order, one missing, one of an image column, one naming no column at all.
    auto first = tableOf({responseColumn("Name", "Name", 20, 1), responseColumn("QDGUDP_Image", "", 0, 2),
                          responseColumn("Rows", "Row \"count\"", 10, 3), responseColumn("Collation", "Collation", 20, 4, "Y")},
                         {responseRow({{3, Value(137)}, {2, Value("bridge")}, {1, Value("a\"b")}, {4, Value("utf8")}}),
                          responseRow({{4, Value("latin1")}, {1, Value("t_two")}, {9, Value("stray")}}),
                          responseRow({{1, Value("")}, {3, Value(2.5)}})});
    // Columns without rows: this table, placed between two filled ones, must add no header of its
    // own.
    auto empty = tableOf({responseColumn("X", "X", 5, 1)}, {});
    auto second = tableOf({responseColumn("A", "A", 5, 1), responseColumn("B", "B", 5, 2), responseColumn("C", "C", 5, 3)},
                          {responseRow({{2, Value("b")}})});
    // Double quotes inside a header or a value become single ones, so a"b is written as "a'b". An
    // empty string gives a bare field without quotes. A blank line ends each written table, and a
    // line of bare commas stands before the header of the second one.
    const std::string expected =
        "\"Name\",\"Row 'count'\",\"Collation\"\r\n"
        "\"a'b\",\"137\",\"utf8\"\r\n"
        "\"t_two\",,\"latin1\"\r\n"
        ",\"2.5\",\r\n"
        "\r\n"
        ",,\r\n"
        "\"A\",\"B\",\"C\"\r\n"
        ",\"b\",\r\n"
        "\r\n";
    EXPECT_EQ(TableCsvText(std::vector<ResponseTablePtr>{first, empty, second}).build(), expected);
}

// Without rows even the header is left out. With image columns alone the header and the row shrink
// to bare line breaks, and a third break ends the table. A row without cells under two columns
// still gets its one comma.
TEST(TableCsvText, EdgesOfTheText) {
    const struct {
        const char* name;
        std::vector<ResponseTablePtr> tables;
        std::string text;
    } cases[] = {
        {"no tables", {}, ""},
        {"no rows", {tableOf({responseColumn("A", "A", 5, 1)}, {})}, ""},
        {"only image columns", {tableOf({responseColumn("QDGUDP_Image", "", 0, 1)}, {responseRow({{1, Value("x")}})})}, "\r\n\r\n\r\n"},
        // A null from the database is an empty field, not a word.
        {"a null cell", {tableOf({responseColumn("A", "A", 5, 1)}, {responseRow({{1, Value::null()}})})}, "\"A\"\r\n\r\n\r\n"},
        {"no cells", {tableOf({responseColumn("A", "A", 5, 1), responseColumn("B", "B", 5, 2)}, {responseRow({})})},
         "\"A\",\"B\"\r\n,\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableCsvText(c.tables).build(), c.text);
    }
}

class TableActions : public GridScreenTest {};

TEST_F(TableActions, MailAttachesTheTablesAsCsvOrSaysThereIsNoData) {
    UIDriver driver("ipad");
    // The composed mails are kept by the class, not by an instance, so mails of earlier tests
    // would spoil the count below.
    MFMailComposeViewController::clearComposedMails();
    auto grid = showGrid(driver, tablesScreen(), databasesNode());
    ASSERT_TRUE(loadFirstPage(grid));
    performSelector(*grid->data(), "mail:", Value());
    driver.settle();
    // This is a copy, so the clearing further down does not touch what is checked here.
    const auto mails = MFMailComposeViewController::composedMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "Result");
    ASSERT_EQ(mails[0].attachments.size(), 1u);
    EXPECT_EQ(mails[0].attachments[0].fileName, "data.csv");
    EXPECT_EQ(mails[0].attachments[0].mimeType, "text/csv");
    // The attachment holds bytes; as a string it can be compared and printed on failure. The
    // comparison covers the header and the first four rows and leaves the rest of the page open.
    const std::string text(mails[0].attachments[0].data.begin(), mails[0].attachments[0].data.end());
    // The second row's cells come in reverse order; the fourth has a comment.
    EXPECT_TRUE(text.starts_with("\"Name\",\"Engine\",\"Rows\",\"Collation\",\"Comment\"\r\n"
                                 "\"table_01\",\"InnoDB\",\"137\",\"utf8mb4_general_ci\",\r\n"
                                 "\"table_02\",\"MyISAM\",\"274\",\"utf8mb4_general_ci\",\r\n"
                                 "\"table_03\",\"MEMORY\",\"42\",\"utf8mb4_general_ci\",\r\n"
                                 "\"table_04\",\"InnoDB\",\"548\",\"utf8mb4_general_ci\",\"Imported in 2019\"\r\n"))
        << text;
    EXPECT_TRUE(alerts().empty());

    // A screen without rows.
    MFMailComposeViewController::clearComposedMails();
    // Taking the response away leaves the screen as it is but without tables to write, so the same
    // action has to answer with the message instead of a mail.
    grid->data()->setResponse(nullptr);
    performSelector(*grid->data(), "mail:", Value());
    driver.settle();
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Information");
    EXPECT_EQ(alerts()[0].message, "No data to Email.");
}

// Tiles of texts a test gives; deletes the selected one when allowed.
class StoredTiles : public TableDataController {
public:
    // The same name is used to register the class in SetUp and to find it in showTiles.
    std::string className() const override { return "StoredTiles"; }
    // The settings and counters are static because the screen is given a class, not an instance,
    // so a test can set them before a controller exists. They outlive a test, and SetUp has to
    // reset each of them.
    static inline std::vector<std::string> stored;
    static inline bool deletable = true;
    static inline std::optional<std::string> question;
    static inline int loads = 0;
    static inline std::vector<std::int64_t> otherAlerts;

    // Rows are rebuilt from the stored texts at each load, so a deletion shows up in the grid
    // after a reload and not before.
    void loadData(const ParentPtr&) override {
        ++loads;
        Array rows;
        for (const std::string& text : stored) rows.emplace_back(MenuGridData::initWithMenu(text, ""));
        setRows(std::move(rows));
    }
    bool canDelete() override { return deletable; }
    std::optional<std::string> deleteMessage() override { return question; }
    // The selected row serves as index into the stored texts. That holds because loadData keeps
    // their order, and it needs a selected row: the caller has to check the selection first, as
    // the first deleting test expects.
    bool deleteRow() override {
        auto grid = mainGridViewController();
        stored.erase(stored.begin() + grid->selectedRow());
        return true;
    }
    // Notes the tag and ignores the button, so a test can tell which alerts were passed on instead
    // of being taken for the delete question.
    void otherAlertDismissed(UIAlertView& alertView, std::int64_t) override { otherAlerts.push_back(alertView.tag()); }
};

class Deleting : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        // The class must be registered before showTiles looks it up by name.
        registerClass(Class<Object>::of<StoredTiles>("StoredTiles"));
        StoredTiles::stored = {"alpha", "beta", "gamma"};
        StoredTiles::deletable = true;
        StoredTiles::question = std::nullopt;
        StoredTiles::loads = 0;
        StoredTiles::otherAlerts = {};
    }
    MainCollectionViewControllerPtr showTiles(UIDriver& driver) {
        auto screen = tileScreen(false);
        // Set before the screen is shown, since the grid gets its data controller from this
        // record.
        screen->dataController = Class<BaseDataController>::named("StoredTiles");
        return showMain(driver, screen);
    }
    // Reads the texts from the data controller's rows, not from the views; the views are checked
    // separately through the driver.
    static std::vector<std::string> shown(const MainCollectionViewControllerPtr& grid) {
        std::vector<std::string> texts;
        for (std::uint64_t i = 0; i < grid->dataController()->count(); ++i)
            texts.push_back(grid->dataController()->getRowData(i).asObjectOf<MenuGridData>()->Menu);
        return texts;
    }
};

TEST_F(Deleting, AskedAndConfirmedDeletesTheSelectedRowAndReloads) {
    UIDriver driver("ipad");
    auto grid = showTiles(driver);
    // Nothing selected: the message, no question.
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Please select a Row.");
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "Information");
    // The message has to be closed first, or the next look at the driver's alert could find it
    // instead of the question.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    driver.settle();

    ASSERT_TRUE(driver.tap("beta"));
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    UIAlertView* question = driver.alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Confirmation");
    EXPECT_EQ(question->message(), "Delete Record?");
    // The tag marks the delete question; alerts with other tags go to otherAlertDismissed, as the
    // last deleting test checks.
    EXPECT_EQ(question->tag(), 3);
    ASSERT_EQ(question->numberOfButtons(), 2);
    EXPECT_EQ(question->buttonTitleAtIndex(question->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(question->buttonTitleAtIndex(1), "Ok");

    // Cancel keeps it.
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    driver.settle();
    EXPECT_EQ(StoredTiles::stored, (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // Showing the screen has already loaded the rows, so the reload is measured against this
    // count.
    const int loadsBefore = StoredTiles::loads;
    // No new tap comes before this, so the selection of "beta" has to survive the cancelled
    // question.
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    driver.settle();
    // "beta" was row 1, so the text at index 1 is gone and its neighbours keep their order.
    EXPECT_EQ(StoredTiles::stored, (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_GT(StoredTiles::loads, loadsBefore);
    EXPECT_EQ(shown(grid), (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_TRUE(driver.viewWithText("gamma"));
    EXPECT_FALSE(driver.viewWithText("beta"));
}

TEST_F(Deleting, TheScreensOwnQuestionOrNoneAtAll) {
    UIDriver driver("ipad");
    auto grid = showTiles(driver);
    ASSERT_TRUE(driver.tap("alpha"));
    // Set after the screen is shown: the text has to be asked for when the action runs, not when
    // the controller is made.
    StoredTiles::question = "Drop the table alpha?";
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->message(), "Drop the table alpha?");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    driver.settle();

    // "alpha" is still selected, so a missing question can't be put down to a missing selection;
    // canDelete alone makes the difference.
    StoredTiles::deletable = false;
    performSelector(*grid->dataController(), "remove:", Value());
    driver.settle();
    EXPECT_FALSE(driver.alert());
    // Not even a message is shown: a screen that can't delete ignores the action silently.
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(StoredTiles::stored.size(), 3u);
}

TEST_F(Deleting, OtherAlertsOfTheScreenNeverDelete) {
    UIDriver driver("ipad");
    auto grid = showTiles(driver);
    // With a row selected, an alert mistaken for the delete question would really remove "alpha".
    ASSERT_TRUE(driver.tap("alpha"));
    // The saved-file alert offers "Open" as its second button; a module's job question too.
    for (std::int64_t tag : {BaseViewController::savedLocallyAlertTag, std::int64_t(0), std::int64_t(7)}) {
        SCOPED_TRACE(tag);
        // The data controller is the delegate, as for the delete question. "Open" also has the
        // same index 1 as that question's "Ok", so the button can't tell the alerts apart and the
        // tag has to.
        auto alert = UIAlertView::initWithTitle("Information", "Successfully Saved.", grid->dataController(), "Ok", {"Open"});
        alert->setTag(tag);
        alert->show();
        driver.settle();
        ASSERT_TRUE(driver.pressAlertButton("Open"));
        driver.settle();
    }
    EXPECT_EQ(StoredTiles::stored.size(), 3u);
    // Each alert arrives once and in the order shown, so none is swallowed on the way.
    EXPECT_EQ(StoredTiles::otherAlerts, (std::vector<std::int64_t>{BaseViewController::savedLocallyAlertTag, 0, 7}));
}

TEST_F(TableActions, TheColumnChooserSetsTheTileColumnsOnTileScreensOnly) {
    UIDriver driver("ipad");
    // The tiles are static and have to be in place before the screen is shown and loads them.
    TileData::tiles = numberedTiles(8);
    auto screen = tileScreen();
    screen->buttonBits = BitManager::createButtonVector({37});
    auto grid = showMain(driver, screen);
    performSelector(*grid->dataController(), "columns:", Value());
    driver.settle();
    for (const char* text : {"1 Column", "2 Column", "3 Column", "4 Column"}) EXPECT_TRUE(driver.viewWithText(text)) << text;
    driver.snap("column-chooser-ipad.png");
    ASSERT_TRUE(driver.tap("2 Column"));
    driver.settle();
    EXPECT_EQ(grid->dataController()->ipadColumns(), 2u);
    EXPECT_FALSE(driver.viewWithText("1 Column")) << "choosing closes the menu";
    // Two tiles a line now: the third tile starts the second line.
    EXPECT_GT(content(grid, 2)->superview()->frame().origin.y, content(grid, 1)->superview()->frame().origin.y);

    // The same grid now draws its rows as columns instead of tiles, and the action must open no
    // menu.
    grid->changeRowViewController(Class<RowViewContoller>::named("ModelColumnsRowViewController"));
    performSelector(*grid->dataController(), "columns:", Value());
    driver.settle();
    EXPECT_FALSE(driver.viewWithText("1 Column"));
}

// Each case stacks four screens and goes home from the top one. Two screens left means the home
// screen above the first one; one left means the first alone.
TEST_F(TableActions, HomeGoesBackToTheModulesHomeScreenOrTheFirstScreen) {
    const struct {
        const char* application;
        const char* home;
        // How many screens remain on the navigation stack, which also decides the id expected on
        // top.
        std::size_t left;
    } cases[] = {
        {APP_MYSQL, "SCREEN_MYSQL_HOME", 2},
        {APP_ORACLE, "SCREEN_ORACLE_USER_HOME", 2},
        {APP_TFS, "SCREEN_TFS_COLLECTION_HOME_ID", 2},
        // No home screen of its own: the first screen.
        {APP_VISUALSTUDIO, "SCREEN_VISUALSTUDIO_HOME", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        UIDriver driver("ipad");
        // Each screen of a case carries the case's application, because the module decides which
        // id counts as home.
        auto screenOf = [&](const char* id) {
            auto screen = tileScreen();
            screen->id = id;
            screen->application = c.application;
            return screen;
        };
        auto first = showMain(driver, screenOf("SCREEN_BRIDGE"));
        // In the last case a screen with a home-like id is on the stack too, yet it must be passed
        // over, so the id's wording alone doesn't make a home screen.
        for (const char* id : {c.home, "SCREEN_TABLES", "SCREEN_COLUMNS"}) {
            auto next = std::make_shared<MainCollectionViewController>();
            next->setScreen(screenOf(id));
            navigation->pushViewController(next, false);
            driver.settle();
        }
        auto top = std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController());
        performSelector(*top->dataController(), "home:", Value());
        driver.settle();
        ASSERT_EQ(navigation->viewControllers().size(), c.left);
        EXPECT_EQ(std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController())->screen()->id,
                  c.left == 1 ? "SCREEN_BRIDGE" : c.home);
    }
}

TEST_F(TableActions, QueryOpensQueryStudioAndOrderOpensTheOrderingFormOnlyWithRows) {
    UIDriver driver("ipad");
    // Registers the recording form under the name of the ordering form, so that opening it gives
    // an object that tells what it was loaded with.
    registerClass(Class<Object>::of<RecordingForm>("OrderingDetailViewController"));
    registerClass(Class<Object>::of<OrderedTiles>("OrderedTiles"));
    // The segue needs a destination here, or there would be no controller to push for the query
    // screen.
    UIStoryboard::mainStoryboard()->registerSegue(SEGUE_QUERY_STUDIO, "MainCollectionViewController");
    TileData::tiles = numberedTiles(3);
    // A data controller without ordering items opens nothing.
    auto plain = showMain(driver, tileScreen());
    performSelector(*plain->dataController(), "order:", Value());
    driver.settle();
    EXPECT_FALSE(plain->dataController()->lastDetailViewController());
    auto screen = tileScreen();
    screen->dataController = Class<BaseDataController>::named("OrderedTiles");
    auto grid = showMain(driver, screen);
    auto data = tileData(grid);

    // Kept data that the query action has to clear; the check after the push expects none.
    data->setExtraData(Value("a result kept for a child"));
    performSelector(*data, "query:", Value());
    driver.settle();
    // A plain pointer that doesn't keep the screen alive, so it is used before going back and not
    // after.
    auto* studio = dynamic_cast<BaseViewController*>(navigation->topViewController().get());
    ASSERT_TRUE(studio && studio != grid.get());
    EXPECT_EQ(studio->screen()->id, SCREEN_QUERY_STUDIO);
    EXPECT_TRUE(data->extraData().isNone());
    ASSERT_TRUE(driver.back());
    driver.settle();

    performSelector(*data, "order:", Value());
    std::shared_ptr<DetailForm> opened;
    // The form may open some time after the action, so the condition is polled, and it keeps the
    // form it finds for the checks below.
    ASSERT_TRUE(runUntil([&] { return (opened = data->lastDetailViewController()) != nullptr; }));
    auto form = std::dynamic_pointer_cast<RecordingForm>(opened);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->loadedRows, std::vector<Value>{Value(Dictionary())});
    EXPECT_EQ(form->builtTitle, std::nullopt);
    grid->dismissPopup();
    // Forgets the first form, so that the last check can only see one opened after this point.
    data->setLastDetailViewController(nullptr);
    driver.settle();

    TileData::tiles = {};
    // Emptying the static tiles doesn't change rows already loaded; the refresh brings the grid to
    // no rows.
    grid->refreshView();
    driver.settle();
    // The controller still has getOrderingData, so the lack of rows is what must keep the form
    // closed.
    performSelector(*data, "order:", Value());
    driver.settle();
    EXPECT_FALSE(data->lastDetailViewController());
}

}  // namespace
