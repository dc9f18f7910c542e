// Menus: the sizes of a vertical menu, what its cells show (and show again when reused), the
// menu bar that opens child menus under its entries, and the handlers and closing on a choice.

#include <gtest/gtest.h>

#include "foundation/DeviceHelper.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "screens/MenuBarView.h"
#include "screens/VerticalMenuViewController.h"
#include "tests/screens/GridTesting.h"

namespace {

class Menus : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        installTheme();
        // Every text is 50 points wide and 20 high.
        VerticalMenuViewController::setTextMeasure([](const std::string&, const UIFont&) { return CGSize{50, 20}; });
    }
    void TearDown() override {
        VerticalMenuViewController::setTextMeasure(nullptr);
        GridScreenTest::TearDown();
    }
    static std::vector<MenuItemPtr> addEditDelete() {
        return {MenuItem::initWithText("Add", "add"), MenuItem::initWithText("Edit", "edit"),
                MenuItem::initWithText("Delete", "delete")};
    }
    template <class T>
    static std::vector<T*> partsOf(UIView* content) {
        std::vector<T*> found;
        for (const UIViewPtr& view : content->subviews())
            if (auto* part = dynamic_cast<T*>(view.get())) found.push_back(part);
        return found;
    }
    // A plain screen on the window to hold a menu bar.
    UIViewControllerPtr holder(UIDriver& driver) {
        auto screen = std::make_shared<UIViewController>();
        driver.setRoot(std::make_shared<UINavigationController>(screen));
        driver.settle();
        return screen;
    }
};

TEST_F(Menus, AVerticalMenuIsSizedByItsWidestAndTallestEntry) {
    UIDriver driver("ipad");
    auto menu = VerticalMenuViewController::initWithMenuItems(addEditDelete(), nullptr);
    EXPECT_EQ(menu->maxItemSize(), (CGSize{80, 30}));
    EXPECT_EQ(menu->menuSize(), (CGSize{90, 110}));

    // Without images, taller texts: 50 wide, 40 high.
    VerticalMenuViewController::setTextMeasure([](const std::string&, const UIFont&) { return CGSize{50, 40}; });
    auto plain = VerticalMenuViewController::initWithMenuItems(
        {MenuItem::initWithText("One"), MenuItem::initWithText("Two")}, nullptr);
    EXPECT_EQ(plain->maxItemSize(), (CGSize{50, 40}));
    EXPECT_EQ(plain->menuSize(), (CGSize{60, 2 * 40 + 10 + 5}));
    // Nothing to list, nothing to size.
    EXPECT_EQ(VerticalMenuViewController::initWithMenuItems({}, nullptr)->menuSize(), CGSizeZero);
}

TEST_F(Menus, MenuCellsShowImageAndTextAndNothingOfTheLastEntry) {
    UIDriver driver("ipad");
    auto items = addEditDelete();
    auto menu = VerticalMenuViewController::initWithMenuItems(items, nullptr);
    menu->view();
    menu->collectionView()->layoutIfNeeded();
    auto cell = menu->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size, (CGSize{80, 30}));
    EXPECT_EQ(items[0]->view(), cell.get());
    auto images = partsOf<UIImageView>(cell->contentView());
    auto labels = partsOf<UILabel>(cell->contentView());
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(images[0]->frame(), CGRectMake(0, 0, 30, 30));
    // "add" is 26 points: drawn at 20.
    ASSERT_TRUE(images[0]->image());
    EXPECT_EQ(images[0]->image()->size(), (CGSize{20, 20}));
    EXPECT_EQ(labels[0]->frame(), CGRectMake(30, 0, 50, 30));
    EXPECT_EQ(labels[0]->text(), "Add");

    // The same cell for an entry without an image: its text from the left, no picture.
    auto other = MenuItem::initWithText("Plain");
    VerticalMenuViewController::showItem(*cell, *other, menu->maxItemSize(),
                                         {UIFont::systemFontOfSize(14), NSTextAlignment::Left, true, UIColor::blackColor()});
    EXPECT_TRUE(partsOf<UIImageView>(cell->contentView()).empty());
    labels = partsOf<UILabel>(cell->contentView());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text(), "Plain");
    EXPECT_EQ(labels[0]->frame().origin.x, 0);
}

TEST_F(Menus, TheBarOpensChildMenusUnderItsEntriesAndForgetsThemWhenClosed) {
    UIDriver driver("ipad");
    std::vector<std::string> ran;
    auto file = MenuItem::initWithText("File", "add", [&](MenuItem& item) { ran.push_back(item.text); });
    file->addchildWithText("Open", "", [&](MenuItem& item) { ran.push_back(item.text); });
    file->addchildWithText("Save");
    auto help = MenuItem::initWithText("Help", "", [&](MenuItem& item) { ran.push_back(item.text); });
    auto screen = holder(driver);
    auto bar = MenuBarView::initWithViewController(screen, {file, help});
    driver.settle();
    // Under the top safe area, across the screen.
    EXPECT_EQ(bar->frame(), CGRectMake(0, DeviceHelper::safeArea().y, screen->view()->bounds().size.width, 30));
    // The bar draws images as they are.
    auto* fileCell = dynamic_cast<UICollectionViewCell*>(file->view());
    ASSERT_TRUE(fileCell);
    auto barImages = partsOf<UIImageView>(fileCell->contentView());
    ASSERT_EQ(barImages.size(), 1u);
    EXPECT_EQ(barImages[0]->image()->size(), (CGSize{26, 26}));
    EXPECT_EQ(file->view()->frame().size, (CGSize{80, 30}));

    // An entry with children and a handler: its menu opens and its handler runs.
    ASSERT_TRUE(driver.tap("File"));
    EXPECT_EQ(ran, (std::vector<std::string>{"File"}));
    ASSERT_TRUE(bar->popover());
    EXPECT_TRUE(driver.viewWithText("Open"));
    SimplePopupViewControllerPtr opened = bar->popover();

    // A popup the bar did not open says it went: nothing changes.
    auto other = SimplePopupViewController::initWithViewController(std::make_shared<UIViewController>(), {10, 10});
    bar->SimplePopoverControllerDidDismissPopover(*other);
    EXPECT_EQ(bar->popover(), opened);

    // A child's handler runs, then the bar closes its menu and forgets it.
    ASSERT_TRUE(driver.tap("Open"));
    EXPECT_EQ(ran, (std::vector<std::string>{"File", "Open"}));
    EXPECT_FALSE(bar->popover());
    EXPECT_FALSE(driver.viewWithText("Open"));

    // An entry without children only runs its handler.
    ASSERT_TRUE(driver.tap("Help"));
    EXPECT_EQ(ran.back(), "Help");
    EXPECT_FALSE(bar->popover());
}

// A menu that closes on a choice closes itself, not the popover its handler opened.
TEST_F(Menus, AChoiceThatOpensAPopoverLeavesItOpen) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    auto form = std::make_shared<UIViewController>();
    std::weak_ptr<MainCollectionViewController> weak = grid;
    auto opens = MenuItem::initWithText("Open", "add", [weak, form](MenuItem&) {
        if (auto screen = weak.lock()) screen->showPopupController(form, {200, 100}, PopoverArrowDirectionNone, nullptr, true);
    });
    grid->showMenuPopup({opens, MenuItem::initWithText("Nothing", "edit")}, 4, true);
    driver.settle();
    ASSERT_TRUE(driver.tap("Open"));
    driver.settle();
    ASSERT_TRUE(grid->popupController());
    EXPECT_EQ(grid->popupController()->viewController(), form.get());
    EXPECT_FALSE(driver.viewWithText("Nothing")) << "the menu went";

    // A choice that opens nothing closes the menu.
    grid->showMenuPopup({MenuItem::initWithText("Nothing", "edit")}, 4, true);
    driver.settle();
    ASSERT_TRUE(driver.tap("Nothing"));
    driver.settle();
    EXPECT_FALSE(grid->popupController());
    EXPECT_FALSE(driver.viewWithText("Nothing"));
}

TEST_F(Menus, AScreenShowsNoMenuWithoutEntries) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    grid->showMenuPopup({}, 7);
    EXPECT_FALSE(grid->popupController());
    grid->showMenuPopup(addEditDelete(), 4);
    ASSERT_TRUE(grid->popupController());
    EXPECT_EQ(grid->popupController()->contentSize(), (CGSize{120, 120}));
}

// A menu that closes on a choice closes itself once the handler ran, but leaves alone the popup
// the handler opened in its place (the settings menu's entry showing the preferences form).
TEST_F(Menus, AChoiceClosesTheMenuButNotThePopupItsHandlerOpened) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    auto form = std::make_shared<UIViewController>();
    auto opensForm = [&](MenuItem&) { grid->showPopupController(form, {200, 200}, PopoverArrowDirectionNone, nullptr, true); };

    grid->showMenuPopup({MenuItem::initWithText("Plain", "add"), MenuItem::initWithText("Form", "edit", opensForm)}, 4, true);
    driver.settle();
    ASSERT_TRUE(driver.tap("Form"));
    driver.settle();
    ASSERT_TRUE(grid->popupController());
    EXPECT_EQ(grid->popupController()->viewController(), form.get());

    grid->showMenuPopup({MenuItem::initWithText("Plain", "add"), MenuItem::initWithText("Form", "edit", opensForm)}, 4, true);
    driver.settle();
    ASSERT_TRUE(driver.tap("Plain"));
    driver.settle();
    EXPECT_FALSE(grid->popupController());
    EXPECT_FALSE(driver.viewWithText("Form"));
}

// A menu opened from a toolbar button stays beside that button while the pad turns (the
// toolbar lays out its buttons anew for the turned width), on the screen, and a tap on one of
// its entries after the turn reaches the entry.
TEST_F(Menus, AMenuFromAToolbarButtonFollowsItsButtonWhenThePadTurns) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(2);
    auto grid = showMain(driver, tileScreen());
    std::vector<std::string> chosen;
    auto choice = [&](const std::string& text) {
        return MenuItem::initWithText(text, "add", [&chosen, text](MenuItem&) { chosen.push_back(text); });
    };
    grid->showMenuPopup({choice("First"), choice("Last")}, 4, true);
    driver.settle();
    for (UIInterfaceOrientation turn : {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeRight,
                                        UIInterfaceOrientation::Portrait}) {
        UIDevice::currentDevice().setOrientation(turn);
        driver.settle();
        SCOPED_TRACE(UIInterfaceOrientationIsLandscape(turn) ? "landscape" : "portrait");
        ASSERT_TRUE(grid->popupController());
        UIView* button = grid->viewForButton(4);
        ASSERT_TRUE(button && button->window());
        const CGRect anchor = button->convertRectToView(button->bounds(), nullptr);
        PopoverView* box = grid->popupController()->contentView();
        const CGRect menu = box->convertRectToView(box->bounds(), nullptr);
        const CGRect screen = driver.window().bounds();
        EXPECT_EQ(CGRectIntersection(screen, menu), menu) << NSStringFromCGRect(menu) << " on " << NSStringFromCGRect(screen);
        EXPECT_LE(menu.origin.x, CGRectGetMidX(anchor));
        EXPECT_GE(CGRectGetMaxX(menu), CGRectGetMidX(anchor)) << "over its button";
        EXPECT_NEAR(CGRectGetMaxY(menu), CGRectGetMinY(anchor), 1) << "just above the toolbar";
    }
    driver.snap("menu-turned-portrait.png");
    ASSERT_TRUE(driver.tap("Last"));
    driver.settle();
    EXPECT_EQ(chosen, std::vector<std::string>{"Last"});
    EXPECT_FALSE(grid->popupController()) << "closed by the choice";
}

}  // namespace

namespace {

// Where the entry's cell is on screen.
CGRect onScreen(const MenuItemPtr& item) { return item->view()->convertRectToView(item->view()->bounds(), nullptr); }

// A phone held upright showed the workspace's last entry cut to its first letter, and nothing
// told a person the bar slides: the end beyond which entries lie shows a sign over the cut
// entry, and a tap on it slides the bar that way instead of choosing the entry beneath; a bar
// whose entries all show has no sign.
TEST_F(Menus, ABarWiderThanTheScreenSaysSoAtTheEndItSlidesTowards) {
    struct Case {
        const char* device;
        bool slides;
    } cases[] = {{"iphone", true}, {"ipad", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        UIDriver driver(c.device);
        std::vector<std::string> ran;
        std::vector<MenuItemPtr> items;
        // Six entries of 50 points with 20 between: 410 points in all.
        for (const char* text : {"Solution", "View", "Project", "Build", "Debug", "Test"})
            items.push_back(MenuItem::initWithText(text, "", [&](MenuItem& item) { ran.push_back(item.text); }));
        auto screen = holder(driver);
        auto bar = MenuBarView::initWithViewController(screen, items);
        driver.settle();
        const CGRect shown = bar->convertRectToView(bar->bounds(), nullptr);
        const double middle = CGRectGetMidY(shown);

        // Nothing beyond the start: its end is the first entry itself.
        ASSERT_TRUE(driver.tapAt(CGRectGetMinX(shown) + 8, middle));
        EXPECT_EQ(ran, (std::vector<std::string>{"Solution"}));
        ran.clear();
        if (!c.slides) {
            ASSERT_TRUE(driver.tapAt(CGRectGetMinX(onScreen(items.back())) + 8, middle));
            EXPECT_EQ(ran, (std::vector<std::string>{"Test"}));
            EXPECT_EQ(bar->contentOffset().x, 0);
            driver.snap("menu-bar-all-shown-ipad.png");
            continue;
        }
        // The last entry runs past the screen's edge; the sign over it slides the bar, choosing
        // nothing, until that entry shows whole.
        EXPECT_GT(CGRectGetMaxX(onScreen(items.back())), CGRectGetMaxX(shown));
        driver.snap("menu-bar-more-after-iphone.png");
        ASSERT_TRUE(driver.tapAt(CGRectGetMaxX(shown) - 8, middle));
        driver.settle();
        EXPECT_EQ(ran, std::vector<std::string>{});
        EXPECT_FALSE(bar->popover());
        EXPECT_LE(CGRectGetMaxX(onScreen(items.back())), CGRectGetMaxX(shown));
        // Now the first entry lies beyond the start, and its sign slides the bar back.
        EXPECT_LT(CGRectGetMinX(onScreen(items.front())), CGRectGetMinX(shown));
        driver.snap("menu-bar-more-before-iphone.png");
        ASSERT_TRUE(driver.tapAt(CGRectGetMinX(shown) + 8, middle));
        driver.settle();
        EXPECT_EQ(ran, std::vector<std::string>{});
        EXPECT_EQ(CGRectGetMinX(onScreen(items.front())), CGRectGetMinX(shown) + 5);
        // Slid by a finger to the end, the entry at the far end is chosen as before.
        bar->setContentOffset(bar->maximumContentOffset());
        driver.settle();
        ASSERT_TRUE(driver.tapAt(CGRectGetMinX(onScreen(items.back())) + 8, middle));
        EXPECT_EQ(ran, (std::vector<std::string>{"Test"}));
    }
}

// Held sideways, a notched phone stands its screens in from the window's edges by the notch's
// strip; a bar's child menu opened 44 points left of its entry there, placed as if the screen
// began at the window's edge. It opens just under its entry on every device and turn, and
// under an entry the bar was slid to.
TEST_F(Menus, AChildMenuOpensUnderItsEntryWhereverTheScreenStands) {
    struct Case {
        const char* device;
        bool sideways, slid;
    } cases[] = {{"iphone", false, false}, {"iphone", false, true}, {"iphone-notch", false, false},
                 {"iphone-notch", true, false}, {"ipad", true, false}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.device) + (c.sideways ? "-sideways" : "") + (c.slid ? "-slid" : "");
        SCOPED_TRACE(name);
        UIDriver driver(c.device);
        std::vector<MenuItemPtr> items;
        for (const char* text : {"Solution", "View", "Project", "Build", "Debug", "Test"}) {
            items.push_back(MenuItem::initWithText(text));
            items.back()->addchildWithText(std::string("In ") + text);
        }
        // As the workspace holds its bar: the navigation bar hidden, the screen from the top.
        auto screen = holder(driver);
        screen->navigationController()->setNavigationBarHidden(true);
        driver.settle();
        auto bar = MenuBarView::initWithViewController(screen, items);
        if (c.sideways) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver.settle();
            bar->resetFrame();
        }
        driver.settle();
        if (c.slid) {
            bar->setContentOffset(bar->maximumContentOffset());
            driver.settle();
            ASSERT_GT(bar->contentOffset().x, 0);
        }
        const MenuItemPtr& entry = items[c.slid ? 4 : 1];
        ASSERT_TRUE(driver.tap(entry->text));
        driver.settle();
        ASSERT_TRUE(bar->popover());
        UIView* content = bar->popover()->contentView();
        const CGRect menu = content->convertRectToView(content->bounds(), nullptr);
        const CGRect under = onScreen(entry);
        EXPECT_EQ(menu.origin, (CGPoint{CGRectGetMinX(under), CGRectGetMaxY(under)}))
            << NSStringFromCGRect(menu) << " under " << NSStringFromCGRect(under);
        driver.snap("menu-under-entry-" + name + ".png");
    }
}

}  // namespace
