// The grid screen: the first screen, the child screen of every segue, the filter and sort
// screens, paging, the pager and add/edit/delete menus, the table picker, forms and the list
// chooser.

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/NSManagedObjectContext+Operations.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UINavigationItem.h"
#include "screens/AddEditDeleteProtocol.h"
#include "screens/ListSelectViewController.h"
#include "screens/PagingProtocol.h"
#include "screens/ScreenFactory.h"
#include "screens/VerticalMenuViewController.h"
#include "tests/screens/GridTesting.h"
#include "tests/support/fakebridge/ReusedConnectionDropper.h"

namespace {

// A grid reached through "Menus1", to tell which segue was taken.
class Menus1Grid : public MainCollectionViewController {
public:
    // top() returns the common base type, so this name is what tells a test that the segue's own
    // class was built.
    std::string className() const override { return "Menus1Grid"; }
};

// A grid that counts the nodes it builds for children and each time its busy indicator
// comes and goes.
class CountingGrid : public MainCollectionViewController {
public:
    std::string className() const override { return "CountingGrid"; }
    // Counts and then hands on the base's node, so the grid under test behaves as it would without
    // the counter.
    ParentPtr createParent() override {
        ++nodesBuilt;
        return MainCollectionViewController::createParent();
    }
    void requestStarted(const std::shared_ptr<BridgeRequest>& request) override {
        // Read before the base call, which changes the count. Only a step from idle to a visible
        // indicator counts; a request that starts while another is running adds nothing.
        const bool idle = hudCount() == 0;
        MainCollectionViewController::requestStarted(request);
        if (idle && HUD()) ++indicatorsShown;
    }
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override {
        // The mirror of requestStarted(): the indicator counts as hidden only when this reply
        // brings the count from above zero to zero, not when one of several overlapping requests
        // ends.
        const bool busy = hudCount() > 0;
        MainCollectionViewController::requestCompleted(response);
        if (busy && hudCount() == 0) ++indicatorsHidden;
    }

    int nodesBuilt = 0;
    int indicatorsShown = 0;
    int indicatorsHidden = 0;
};

// The registry's makers stand in for the screen descriptions, so a test can tell which child was
// opened by its id and how often its description was asked for.
class GridScreen : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        // The segue has to be known to the storyboard before a test performs it; a test may
        // register one again with a class of its own, as the phone filter test does.
        UIStoryboard::mainStoryboard()->registerSegue(SEGUE_QUERY, "MainCollectionViewController");
        for (const char* id : {"SCREEN_ALPHA", "SCREEN_BETA", SCREEN_BRIDGE})
            registry->makers[id] = [id](const ParentPtr&) {
                auto screen = tileScreen();
                screen->id = id;
                // The id is a character pointer, so one side of each comparison is made a
                // std::string; otherwise == would compare addresses and not text.
                screen->title = id == std::string("SCREEN_ALPHA") ? "Alpha" : id == std::string("SCREEN_BETA") ? "Beta" : "Bridges";
                return screen;
            };
    }
    // The registry's list grows through the whole test, so a caller that wants the requests of one
    // step has to compare the count before and after it.
    std::size_t asked(const std::string& screenId) const {
        const std::vector<std::string> ids = registry->askedIds();
        return std::size_t(std::count(ids.begin(), ids.end(), screenId));
    }
    // Null when the stack is empty or when its top screen is not a grid. The pointer does not own
    // the screen, so it may be used only while the screen stays on the stack.
    MainCollectionViewController* top(UIDriver& driver) {
        auto stack = driver.navigationStack();
        return stack.empty() ? nullptr : dynamic_cast<MainCollectionViewController*>(stack.back());
    }
};

// Without a record the grid asks the registry for the bridge list, with no parent node. A grid
// that already has a record asks nothing, which is why the registry still counts one request after
// the push.
TEST_F(GridScreen, TheFirstScreenWithoutARecordIsTheBridgeList) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(1);
    auto grid = showMain(driver, nullptr);
    ASSERT_TRUE(grid->screen());
    EXPECT_EQ(grid->screen()->id, SCREEN_BRIDGE);
    EXPECT_EQ(registry->askedIds().front(), SCREEN_BRIDGE);
    EXPECT_EQ(registry->asked.front().second, nullptr);
    EXPECT_EQ(grid->title(), "Bridges");

    // One pushed with a record keeps it.
    auto child = std::make_shared<MainCollectionViewController>();
    child->setScreen(tileScreen());
    navigation->pushViewController(child, false);
    driver.settle();
    EXPECT_EQ(child->screen()->id, "SCREEN_TILES");
    EXPECT_EQ(registry->askedIds().size(), 1u);
}

// The record names "SCREEN_ALPHA" as its child, yet tapping the second tile opens "SCREEN_BETA":
// the tile's entry in childScreens wins for the time of the segue. Afterwards childscreen must
// hold its old value, or the next segue from this record would start from the wrong child.
TEST_F(GridScreen, AMenuOpensTheTappedTilesScreen) {
    TestClock clock;
    UIDriver driver("ipad");
    auto menu = tileScreen();
    menu->id = "SCREEN_MENU";
    menu->dataController = Class<BaseDataController>::named("TableDataController");
    menu->contentismenu = true;
    menu->childScreens = {"SCREEN_ALPHA", "SCREEN_BETA"};
    menu->childscreen = "SCREEN_ALPHA";
    menu->toSegue = SEGUE_MENUS1;
    auto grid = showMain(driver, menu);
    EXPECT_TRUE(driver.viewWithText("Beta"));
    driver.snap("menu-tiles-ipad.png");

    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Beta\""));
    ASSERT_EQ(driver.navigationStack().size(), 2u);
    auto* child = top(driver);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->screen()->id, "SCREEN_BETA");
    // The node carries the tapped tile and the menu's data controller.
    auto tile = child->parent()->data().asObjectOf<MenuGridData>();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Menu, "Beta");
    // The pointers are compared, so the child's node has to share the menu's data controller and
    // not hold a second one.
    EXPECT_EQ(child->parent()->dataController(), grid->dataController());
    EXPECT_EQ(child->callingViewController(), grid);
    // The record's fields are back as they were.
    EXPECT_EQ(menu->childscreen, "SCREEN_ALPHA");

    // A pushed screen goes back with the bar's back button.
    ASSERT_TRUE(driver.back());
    EXPECT_EQ(driver.navigationStack().size(), 1u);
}

// The data controller builds the child's node and description to see whether the child
// opens at all; the segue hands the same ones over instead of building them again.
TEST_F(GridScreen, OpeningAChildBuildsItsNodeAndItsScreenOnce) {
    TestClock clock;
    UIDriver driver("ipad");
    struct Case {
        const char* name;
        bool menu;
    };
    // The two cases get their rows in different ways: a menu makes its tiles from childScreens,
    // while the bridge rows come in a reply. Both have to hand the child over through the same
    // single build.
    for (const Case& test : {Case{"a menu's tile", true}, Case{"a bridge row", false}}) {
        SCOPED_TRACE(test.name);
        BridgeScreenDataPtr screen;
        if (test.menu) {
            screen = tileScreen();
            screen->id = "SCREEN_MENU";
            screen->dataController = Class<BaseDataController>::named("TableDataController");
            screen->contentismenu = true;
            screen->childScreens = {"SCREEN_ALPHA", "SCREEN_BETA"};
            screen->toSegue = SEGUE_MENUS1;
        } else {
            screen = tablesScreen();
            screen->rowView = Class<RowViewContoller>::named("ColumnsRowViewController");
            screen->childscreen = "SCREEN_BETA";
        }
        auto grid = showMain<CountingGrid>(driver, screen, test.menu ? nullptr : databasesNode());
        // Row 1 is opened below, so at least two rows are needed, and a zero count shows that the
        // load is over and will not disturb the counters.
        ASSERT_TRUE(runUntil([&] { return grid->dataController()->count() >= 2 && grid->hudCount() == 0; }));
        driver.settle();
        // Loading may have built nodes of its own; from here on only the opening counts.
        grid->nodesBuilt = 0;
        // The registry is shared by both rounds, so the check below is for one request more than
        // now and not for a fixed number.
        const std::size_t before = asked("SCREEN_BETA");

        grid->selectRow(1);
        grid->tapOnDisclosure(1);
        driver.settle();
        ASSERT_EQ(driver.navigationStack().size(), 2u);
        auto* child = top(driver);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->screen()->id, "SCREEN_BETA");
        EXPECT_EQ(grid->nodesBuilt, 1);
        EXPECT_EQ(asked("SCREEN_BETA"), before + 1);
        ASSERT_TRUE(child->parent()->data().isObject());
        // This compares the object itself, so a copy of the row with equal values would not pass.
        EXPECT_EQ(child->parent()->data().asObject(), grid->dataController()->getRowData(1).asObject()) << "the node holds the tapped row";
        EXPECT_EQ(child->callingViewController(), grid);
    }
}

// From the grid's load to the page's reply the indicator stays up: shown once, hidden once.
TEST_F(GridScreen, APageLoadShowsTheBusyIndicatorOnce) {
    UIDriver driver("ipad");
    auto grid = showMain<CountingGrid>(driver, tablesScreen(), databasesNode());
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->table() && grid->hudCount() == 0; }));
    driver.settle();
    EXPECT_EQ(bridge.requests().size(), 1u);
    // A count of two would mean that the busy count fell to zero between the load and the page's
    // request, so that the indicator went away and came back.
    EXPECT_EQ(grid->indicatorsShown, 1);
    EXPECT_EQ(grid->indicatorsHidden, 1);
    EXPECT_FALSE(grid->HUD());

    // A menu loads at once: its indicator comes and goes within the load.
    auto menu = tileScreen();
    menu->dataController = Class<BaseDataController>::named("TableDataController");
    menu->contentismenu = true;
    menu->childScreens = {"SCREEN_ALPHA"};
    auto tiles = showMain<CountingGrid>(driver, menu);
    EXPECT_EQ(tiles->dataController()->count(), 1u);
    // Nothing is waited for here: the menu needs no reply, so the indicator has been shown and
    // hidden by the time showMain() returns. One of each still has to be counted, which shows that
    // the load itself marks the grid as busy.
    EXPECT_EQ(tiles->indicatorsShown, 1);
    EXPECT_EQ(tiles->indicatorsHidden, 1);
    EXPECT_EQ(tiles->hudCount(), 0u);
}

TEST_F(GridScreen, SeguesByPurposeOpenTheirOwnScreens) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto screen = tileScreen();
    screen->childscreen = "SCREEN_ALPHA";
    auto grid = showMain(driver, screen);
    // The record's childscreen is "SCREEN_ALPHA", but the query segue opens its own screen and
    // leaves that field out of account.
    grid->performSegueWithIdentifier(SEGUE_QUERY, Value(grid));
    driver.settle();
    ASSERT_TRUE(top(driver));
    EXPECT_EQ(top(driver)->screen()->id, SCREEN_QUERY_DATABASE);

    // showScreen opens any screen as a child, and leaves the record as it was.
    grid->showScreen("SCREEN_BETA", SEGUE_MENU);
    driver.settle();
    EXPECT_EQ(top(driver)->screen()->id, "SCREEN_BETA");
    // The screen's id and the menu flag that showScreen() may need for the segue must not stay in
    // the record, because the grid goes on using it for its own tiles.
    EXPECT_EQ(screen->childscreen, "SCREEN_ALPHA");
    EXPECT_FALSE(screen->contentismenu);
}

// The screen above and the grid's own record name different segues. Only the one of the screen
// above is bound to Menus1Grid here, so the class of the opened screen tells which of the two was
// taken.
TEST_F(GridScreen, FilterOnAPhoneIsAChildScreenThroughTheParentsSegue) {
    UIDriver driver("iphone");
    UIStoryboard::mainStoryboard()->registerSegue(SEGUE_MENUS1, [] { return std::make_shared<Menus1Grid>(); });
    TileData::tiles = numberedTiles(2);
    auto above = tileScreen();
    above->toSegue = SEGUE_MENUS1;
    // The node carries the record of the screen above; through it the grid finds the segue to use.
    auto node = std::make_shared<Parent>();
    node->setScreen(above);
    auto screen = tileScreen();
    screen->childscreen = "SCREEN_ALPHA";
    screen->toSegue = SEGUE_MENU;
    auto grid = showMain(driver, screen, node);

    grid->showPopup(POPUP_INQUERY);
    driver.settle();
    ASSERT_EQ(driver.navigationStack().size(), 2u);
    EXPECT_EQ(top(driver)->className(), "Menus1Grid");
    EXPECT_EQ(top(driver)->screen()->id, SCREEN_INQUERY_GENERAL);
    // The filter screen is opened as a child, yet the record must still name its own child
    // afterwards, and no popup may be left over from the way a pad shows it.
    EXPECT_EQ(screen->childscreen, "SCREEN_ALPHA");
    EXPECT_FALSE(grid->simplepopupController());
}

TEST_F(GridScreen, FilterAndSortOnAPadArePopups) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    // The first popup is not closed between the rounds, so the second showPopup() has to replace
    // it; the id of the inner screen proves that the new one is in place.
    for (const auto& [kind, screenId] : {std::pair{POPUP_INQUERY, SCREEN_INQUERY_GENERAL}, std::pair{POPUP_SORT, SCREEN_SORT_GENERA}}) {
        SCOPED_TRACE(kind);
        grid->showPopup(kind);
        driver.settle();
        ASSERT_TRUE(grid->simplepopupController());
        EXPECT_EQ(grid->simplepopupController()->contentSize(), (CGSize{500, 500}));
        // The popup holds a navigation controller and not the grid itself, so the inner grid is
        // the first controller of that stack.
        auto* wrapper = dynamic_cast<UINavigationController*>(grid->simplepopupController()->viewController());
        ASSERT_TRUE(wrapper);
        auto* inner = dynamic_cast<MainCollectionViewController*>(wrapper->viewControllers().front().get());
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->screen()->id, screenId);
        EXPECT_EQ(inner->callingViewController(), grid);
        // The inner grid's node points at the screen to be filtered or sorted, while the main
        // stack stays at one screen.
        EXPECT_EQ(inner->parent()->screen(), grid->screen());
        EXPECT_EQ(driver.navigationStack().size(), 1u);
    }
}

TEST_F(GridScreen, NextOnAnUnchangedOnePageTableAsksNothing) {
    UIDriver driver("ipad");
    auto screen = tablesScreen();
    screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->table() != nullptr; }));
    driver.settle();
    // With more than one page "next" would have a reason to ask, and the unchanged request count
    // below would prove nothing.
    ASSERT_EQ(grid->dataController()->table()->TotalPages, 1u);
    const std::size_t sent = bridge.requests().size();

    grid->navigatePage(PAGE_NEXT);
    driver.settle();
    EXPECT_EQ(bridge.requests().size(), sent);

    // After a filter was saved the page loads again, with nothing selected.
    grid->setSelectedRow(1);
    // The changed query is what makes the same step load again, although the table still has one
    // page.
    grid->dataController()->setQueryChanged(true);
    grid->navigatePage(PAGE_NEXT);
    ASSERT_TRUE(runUntil([&] { return bridge.requests().size() > sent; }));
    // The filtered page may hold other rows at the same index, so the old selection 1 must not
    // survive.
    EXPECT_EQ(grid->selectedRow(), -1);
}

// The first page never came: the grid stays empty, without a header or a piece of one.
TEST_F(GridScreen, AGridWhoseFirstPageWasLostShowsNoHeader) {
    UIDriver driver("ipad");
    // The bridge closes the connection instead of replying, so the grid never gets a table and
    // knows no columns to draw a header from.
    bridge.setOverride(FakeBridge::Override{.closeConnection = true});
    auto screen = tablesScreen();
    screen->disclosure = true;
    screen->rowView = Class<RowViewContoller>::named("ColumnsRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    // Both conditions are needed: the alert tells that the failure arrived, and the zero count
    // that the grid is done with the request.
    ASSERT_TRUE(runUntil([&] { return !alerts().empty() && grid->hudCount() == 0; }));
    // The alert is dismissed before the picture and the pixels are taken, so that it does not
    // cover the grid.
    ASSERT_TRUE(driver.pressAlertButton(0));
    driver.settle();
    EXPECT_FALSE(grid->dataController()->table());
    driver.snap("grid-lost-first-page.png");
    // Where the disclosure column's caption would stand, the grid's own background shows.
    UICollectionView& rows = *grid->gridCollectionView();
    const CGRect frame = rows.convertRectToView(rows.bounds(), nullptr);
    // Both points are 15 in from the left edge, one 15 down and one 215 down. The upper one lies
    // where the caption would be and the lower one in the empty rows, so equal colours mean that
    // no piece of a header was drawn.
    EXPECT_EQ(driver.pixelAt(frame.origin.x + 15, frame.origin.y + 15), driver.pixelAt(frame.origin.x + 15, frame.origin.y + 215));
}

// The relay sits between the grid and a bridge that keeps connections open. Once it drops, it has
// read the request before closing, so the client cannot know whether the call was carried out;
// sending it again could run it twice. It therefore has to end as an error.
TEST_F(GridScreen, APageTheBridgeReadOnAReusedConnectionIsAskedOnceAndEndsInTheTransportError) {
    FakeBridge keptAlive(FakeBridge::Options{.keepAlive = true});
    ReusedConnectionDropper relay(keptAlive.port());
    // The address is changed before the grid is shown, so that the first page already goes through
    // the relay and leaves a connection to reuse.
    pointAt(relay.port());
    UIDriver driver("ipad");
    auto grid = showMain(driver, tablesScreen(), databasesNode());
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->table() != nullptr; }));
    driver.settle();
    ASSERT_EQ(relay.requestsSeen(), 1u);

    // The bridge closes the page's connection once it has read the next call on it.
    relay.setDropping(true);
    // Without a changed query "next" on a table with a single page would ask nothing, and no
    // request would meet the dropped connection.
    grid->dataController()->setQueryChanged(true);
    grid->navigatePage(PAGE_NEXT);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    EXPECT_EQ(relay.requestsDropped(), 1u) << "the page was asked on the first page's connection";
    // The relay sees the first page and this one, so 2; a repeated request would make it 3. The
    // bridge behind it still counts 1, because the dropped request is not passed on.
    EXPECT_EQ(relay.requestsSeen(), 2u) << "one request for the page";
    EXPECT_EQ(keptAlive.requestCount(), 1u);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_EQ(alerts()[0].message, "The network connection was lost.");
    EXPECT_EQ(grid->hudCount(), 0u);
}

// Each menu reaches the grid through the role it plays: paging, or adding, editing and deleting.
TEST_F(GridScreen, ThePagerAndAddEditDeleteMenus) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(3);
    auto screen = tileScreen();
    screen->buttonBits = BitManager::createButtonVector({7, 30, 4});
    auto grid = showMain(driver, screen);
    auto data = tileData(grid);
    // Taken before the menu opens, at a point beside it, so that the same pixel can show
    // afterwards that the screen was neither dimmed nor covered there.
    const RGBA8 aside = driver.pixelAt(900, 400);
    // The menus are opened through these two interfaces, so the calls below rest on the role alone
    // and not on the grid's full type.
    PagingProtocol& pager = *grid;
    AddEditDeleteProtocol& editor = *grid;

    pager.showPagerPopup();
    driver.settle();
    // The screen stays in sight around the menu.
    EXPECT_EQ(driver.pixelAt(900, 400), aside);
    ASSERT_TRUE(grid->popupController());
    auto* menu = dynamic_cast<VerticalMenuViewController*>(grid->popupController()->viewController());
    ASSERT_TRUE(menu);
    std::vector<std::string> texts, images;
    for (const MenuItemPtr& item : menu->menuItems()) {
        texts.push_back(item->text);
        images.push_back(item->image);
    }
    // The order is part of the check: the entries run from "Last" to "Filter", and the images are
    // compared in the same order, so an image on the wrong entry fails too.
    EXPECT_EQ(texts, (std::vector<std::string>{"Last", "Next", "Previous", "First", "Sort", "Filter"}));
    EXPECT_EQ(images, (std::vector<std::string>{"last", "next", "prev", "first", "sort", "filter"}));
    // The popup is 30 wider and 10 higher than the menu inside it.
    EXPECT_EQ(grid->popupController()->contentSize(), (CGSize{menu->menuSize().width + 30, menu->menuSize().height + 10}));
    EXPECT_EQ(menu->bgColor(), delegate()->currentStyle()->toolbarColor());
    driver.snap("pager-menu-ipad.png");

    // Delete from the add/edit/delete menu: the menu closes and the data controller removes.
    editor.showAddEditDeletePopup();
    driver.settle();
    // The popup has to be gone right after the tap, and the data controller has recorded one
    // removal.
    ASSERT_TRUE(driver.tap("Delete"));
    EXPECT_FALSE(grid->popupController());
    EXPECT_EQ(data->removed.size(), 1u);
    // Two actions are sent and one add is expected in all, so a number that the menu does not use
    // must not count as another add.
    editor.AddEditDeleteAction(1);
    editor.AddEditDeleteAction(7);
    EXPECT_EQ(data->adds, 1);
}

// The narrow screen has to show the same pager menu; the entry checked is one from the middle of
// the list.
TEST_F(GridScreen, ThePagerMenuOnAPhone) {
    UIDriver driver("iphone");
    TileData::tiles = numberedTiles(3);
    auto screen = tileScreen();
    screen->buttonBits = BitManager::createButtonVector({7, 4});
    auto grid = showMain(driver, screen);
    grid->showPagerPopup();
    driver.settle();
    EXPECT_TRUE(driver.viewWithText("Previous"));
    driver.snap("pager-menu-iphone.png");
}

TEST_F(GridScreen, AnotherResultTableClearsTheSelectionAndRebuildsTheGrid) {
    UIDriver driver("ipad");
    // The %@ is filled with the table's name, so one text serves for both tables; they differ in
    // name only, and the switch can be told by that alone.
    const std::string table = R"({"Name":"%@","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"Name","Order":1,"Hide":"N"}],)"
                              R"("Rows":[{"Order":1,"Columns":[{"Column":1,"Value":"a"}]},{"Order":2,"Columns":[{"Column":1,"Value":"b"}]}]})";
    auto named = [&](const char* name) { return stringWithFormat(table.c_str(), {Value(name)}); };
    bridge.setOverride(FakeBridge::Override{.body = R"({"Success":true,"Tables":[)" + named("One") + "," + named("Two") + "]}"});
    auto screen = tablesScreen();
    screen->buttonBits = BitManager::createButtonVector({4});
    screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    // The table picker appears once the reply with two tables has been read, so waiting for it
    // also waits for the load.
    ASSERT_TRUE(runUntil([&] { return grid->pickerView() != nullptr; }));
    EXPECT_EQ(grid->pickerView()->frame().size, (CGSize{100, 25}));
    EXPECT_EQ(grid->pickerView()->itemCount(), 2);
    // The picker's captions are made from the position, counted from 1, and not from the table's
    // name: item 1 is "T2", though the table is called "Two".
    EXPECT_EQ(grid->titleForItem(*grid->pickerView(), 1), "T2");

    grid->setSelectedRow(1);
    // Both are kept from before the switch, so that the new ones can be told from them and the old
    // grid can still be asked for its superview.
    const RowViewContollerPtr before = grid->rowViewContoller();
    const UICollectionViewPtr oldGrid = grid->gridCollectionView();
    grid->didSelectItem(*grid->pickerView(), 1);
    EXPECT_EQ(grid->selectedRow(), -1);
    EXPECT_EQ(*grid->dataController()->table()->Name, "Two");
    EXPECT_NE(grid->rowViewContoller(), before);
    EXPECT_NE(grid->gridCollectionView(), oldGrid);
    // The old grid has to leave the view when the new one enters, or the rows of both tables would
    // lie on top of each other.
    EXPECT_FALSE(oldGrid->superview());
    EXPECT_EQ(grid->gridCollectionView()->superview(), grid->view());
}

TEST_F(GridScreen, ARowsDetailIsTitledWithItsFirstKeyField) {
    UIDriver driver("ipad");
    std::vector<std::string> titles;
    // The maker is set on the class and not on one grid, and it holds references to this test's
    // locals. It is therefore taken off again before the checks, so that no later grid calls into
    // a list that is gone.
    MainCollectionViewController::setRowDetailMaker(
        [&](const std::string& title, const std::vector<ResponseColumnPtr>& columns, const ResponseRowPtr&,
            const MainCollectionViewControllerPtr&) -> UIViewControllerPtr {
            // The title and the column count are joined into one text, so a single comparison
            // covers both arguments of each call.
            titles.push_back(title + " " + std::to_string(columns.size()));
            auto form = std::make_shared<UIViewController>();
            form->setTitle(title);
            return form;
        });
    auto screen = tablesScreen();
    screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->count() > 0; }));
    driver.settle();
    const ResponseTablePtr table = grid->dataController()->table();
    auto row = grid->dataController()->getRowData(0).asObjectOf<ResponseRow>();
    ASSERT_TRUE(row);
    // The expected title is read from the row itself and does not depend on the order or wording
    // of the bridge's sample rows.
    const std::string name = row->GetColumnValue("Name", table->Columns).stringValue();

    grid->setSelectedRow(0);
    grid->ShowRowDetail(row);
    driver.settle();
    // Without a selection the title is "Detail".
    grid->setSelectedRow(-1);
    // The same row is passed a second time, so the change of title can only come from the
    // selection.
    grid->ShowRowDetail(row);
    driver.settle();
    MainCollectionViewController::setRowDetailMaker(nullptr);
    const std::string columns = std::to_string(table->Columns.size());
    EXPECT_EQ(titles, (std::vector<std::string>{name + " " + columns, "Detail " + columns}));
    // The grid and the two forms: each call pushed a screen of its own, the second one while the
    // first form was still open.
    EXPECT_EQ(driver.navigationStack().size(), 3u);
}

TEST_F(GridScreen, ShowDetailWithoutAFormDoesNothing) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    // An empty value gives the grid no form to build, and the call has to end there: no popup, no
    // pushed screen and no alert.
    grid->ShowDetail(Value());
    driver.settle();
    EXPECT_FALSE(grid->popupController());
    EXPECT_EQ(driver.navigationStack().size(), 1u);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(GridScreen, ClosingAnAddFormWithDoneKeepsNothing) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    // The popover is not shown; it only serves as the argument that the close handler expects.
    auto popover = PopoverController::initWithViewController(std::make_shared<UIViewController>(), true);
    // Buttons 1 and 2 stand for a form whose new record is thrown away when it closes. Button 4 is
    // the counterpart: the pending record must survive the close.
    for (std::uint64_t button : {1u, 2u, 4u}) {
        SCOPED_TRACE(button);
        auto record = addEntity("Bridge");
        ASSERT_TRUE(record);
        insertEntity(record);
        // Checked first because a context without changes would let the cases for 1 and 2 pass
        // without the handler doing anything.
        ASSERT_TRUE(currentContext()->hasChanges());
        grid->dataController()->setLastClickedButton(button);
        grid->closebuttonClicked(*popover);
        EXPECT_EQ(currentContext()->hasChanges(), button == 4);
        // Button 4 leaves its record pending, so the context is rolled back after each round to
        // keep it out of later ones.
        rollback();
    }
}

TEST_F(GridScreen, TheListChooserHandsOverTheChosenRowAndItsIndex) {
    TestClock clock;
    UIDriver driver("iphone");
    // The chooser's screen comes from the real factory here and not from a maker of the fixture,
    // so its own description is what gets tested.
    registry->makers[SCREEN_LIST_SELECT] = [](const ParentPtr& parent) { return ScreenFactory().GetScreen(SCREEN_LIST_SELECT, parent); };
    std::vector<std::pair<std::string, std::int64_t>> chosen;
    auto chooser = ListSelectViewController::initWithNibName("anything");
    ASSERT_TRUE(chooser);
    chooser->rows = {Value("Tables"), Value("Views"), Value("Routines")};
    chooser->image = "add";
    chooser->listSelectHandler = [&](const Value& row, std::int64_t index) {
        // The rows go in as plain strings but come back wrapped as menu tiles. A row of any other
        // type is noted as "?", which makes the comparison at the end fail with a readable value.
        auto tile = row.asObjectOf<MenuGridData>();
        chosen.emplace_back(tile ? tile->Menu : std::string("?"), index);
    };
    // The record is set before the chooser becomes the root, because a grid that appears without
    // one asks for the bridge list instead.
    chooser->setScreen(delegate()->GetScreen(SCREEN_LIST_SELECT, nullptr));
    navigation = std::make_shared<UINavigationController>(chooser);
    driver.setRoot(navigation);
    driver.settle();
    EXPECT_EQ(chooser->pageSize(), -1);
    driver.snap("list-chooser-iphone.png");

    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Views\""));
    // One tap gives one call, with the index counted from 0: "Views" is the second row, so 1.
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, std::int64_t>>{{"Views", 1}}));
}

}  // namespace
