// The tab strip: adding, selecting and closing tabs the way a screen and a person do, the
// sizes of the tabs, their colours, and what the holding screen hears.

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "screens/MultiTabView.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// A screen holding a strip: it closes a tab when asked, adds a tab on the add button and
// records what it hears.
class TabHost : public UIViewController, public MultiTabProtocol {
public:
    MultiTabViewPtr strip;
    std::vector<std::string> heard;

    void newTab() override {
        heard.push_back("new");
        strip->addPage(std::make_shared<UIViewController>(), "Added");
    }
    void deleteTab(const TabPagePtr& page) override {
        heard.push_back("delete " + page->title());
        strip->deletePage(page->index());
    }
    void tabSelected(const TabPagePtr& page) override { heard.push_back("selected " + page->title()); }
    void tabClosed(const TabPagePtr& page) override { heard.push_back("closed " + page->title()); }
};

class MultiTabViewTest : public ScreenHome {
protected:
    void start(const std::string& device = "ipad") {
        driver.reset();  // one application at a time
        driver = std::make_unique<UIDriver>(device);
        theme = installTheme();
        host = std::make_shared<TabHost>();
        driver->setRoot(host);
    }
    void TearDown() override {
        driver.reset();
        ScreenHome::TearDown();
    }
    // Tabs titled "T0", "T1", ... each on a controller of its own, the last one selected.
    void makeStrip(int tabs, bool addButton = true, bool sticky = true) {
        host->strip = MultiTabView::initWithParent(host, CGPointZero, addButton, sticky);
        for (int i = 0; i < tabs; ++i) {
            auto page = std::make_shared<UIViewController>();
            pages.push_back(page);
            host->strip->addPage(page, "T" + std::to_string(i));
        }
        pass(0.02);
    }
    // The delayed selections after adding (0.02 s) and closing (0.01 s) fall due.
    void pass(double seconds) {
        clock.advance(seconds);
        driver->settle();
    }
    void select(std::uint64_t index) {
        host->strip->selectTab(NSIndexPath::indexPathForItem(std::int64_t(index), 0));
        driver->settle();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& tab : host->strip->tabPages()) out.push_back(tab->title());
        return out;
    }
    UICollectionViewCell* cell(std::int64_t index) {
        return host->strip->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)).get();
    }
    UILabel* caption(std::int64_t index) { return dynamic_cast<UILabel*>(cell(index)->viewWithTag(MultiTabView::captionTag)); }
    UIView* closeButton(std::int64_t index) { return cell(index)->viewWithTag(MultiTabView::closeButtonTag); }
    // "selected" or "dimmed" per visible tab, read from the cell and its caption.
    std::vector<std::string> colours() {
        std::vector<std::string> out;
        for (std::int64_t i = 0; i < std::int64_t(host->strip->tabPages().size()); ++i) {
            if (!cell(i)) continue;
            bool selected = cell(i)->backgroundColor() == theme->toolbarColor() && caption(i)->textColor() == theme->labelColor();
            bool dimmed = cell(i)->backgroundColor() == theme->dimmedToolbarColor() && caption(i)->textColor() == theme->toolbarColor();
            out.push_back(selected ? "selected" : dimmed ? "dimmed" : "other");
        }
        return out;
    }

    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    ThemePtr theme;
    std::shared_ptr<TabHost> host;
    std::vector<UIViewControllerPtr> pages;
};

TEST_F(MultiTabViewTest, AnAddedTabIsSelectedAMomentLaterAndShowsItsViewBelowTheStrip) {
    start();
    makeStrip(0);
    EXPECT_TRUE(host->strip->isHidden());
    auto page = std::make_shared<UIViewController>();
    host->strip->addPage(page, std::nullopt);
    EXPECT_FALSE(host->strip->isHidden());
    clock.advance(0.019);
    EXPECT_EQ(host->strip->tabPage(), nullptr) << "selected only after 0.02 s";
    pass(0.001);
    ASSERT_EQ(host->strip->currentPage(), page);
    EXPECT_EQ(host->heard, std::vector<std::string>{"selected New"});
    EXPECT_EQ(caption(0)->text(), "New");
    EXPECT_EQ(page->view()->superview(), host->view());
    const CGRect strip = host->strip->frame();
    // A pad has no safe area to keep clear of.
    EXPECT_EQ(strip, CGRectMake(0, 0, 1024 - 30, 30));
    EXPECT_EQ(page->view()->frame(), CGRectMake(0, 30, 1024, 768 - 30));
    EXPECT_EQ(host->strip->addImageButton()->frame(), CGRectMake(1024 - 30, 0, 30, 30));
}

// On a notched phone held sideways a screen inside a navigation controller already stands in
// the safe area: the strip, its add button and the pages take no inset of their own there.
// A screen at the window's edge keeps them clear of the notch and of the far corner.
TEST_F(MultiTabViewTest, OnANotchedPhoneHeldSidewaysTheStripAndPagesStandInTheSafeAreaOnce) {
    struct Case {
        const char* what;
        bool inNavigation;
        bool madeAfterTurning;  // made while the phone is sideways, before the screen is placed
    };
    const Case cases[] = {
        {"a screen at the window's edge", false, false},
        {"a screen in a navigation controller, made upright and turned", true, false},
        {"a screen in a navigation controller, opened sideways", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("iphone-notch");
        if (c.madeAfterTurning) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        if (c.inNavigation) {
            // The strip is made as a screen makes it while loading, before it is placed.
            host = std::make_shared<TabHost>();
            host->strip = MultiTabView::initWithParent(host, CGPointZero, true, true);
            auto navigation = std::make_shared<UINavigationController>(host);
            navigation->setNavigationBarHidden(true);
            driver->setRoot(navigation);
            for (int i = 0; i < 2; ++i) host->strip->addPage(std::make_shared<UIViewController>(), "T" + std::to_string(i));
            pass(0.02);
        } else {
            makeStrip(2);
        }
        if (!c.madeAfterTurning) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        host->strip->resetContentFrame();
        driver->settle();
        ASSERT_EQ(driver->window().bounds().size.width, 812);
        auto onScreen = [](UIView* view) { return view->convertRectToView(view->bounds(), nullptr); };
        const CGRect strip = onScreen(host->strip.get());
        const CGRect add = onScreen(host->strip->addImageButton().get());
        const CGRect page = onScreen(host->strip->currentPage()->view());
        EXPECT_EQ(CGRectGetMinX(strip), 44) << NSStringFromCGRect(strip);
        EXPECT_EQ(CGRectGetMaxX(strip), CGRectGetMinX(add)) << NSStringFromCGRect(strip) << " " << NSStringFromCGRect(add);
        EXPECT_EQ(CGRectGetMaxX(add), 812 - 44) << NSStringFromCGRect(add);
        EXPECT_EQ(CGRectGetMinX(page), 44) << NSStringFromCGRect(page);
        EXPECT_EQ(CGRectGetMaxX(page), 812 - 44) << NSStringFromCGRect(page);
        EXPECT_EQ(CGRectGetMinY(page), CGRectGetMaxY(strip));
        if (c.madeAfterTurning) driver->snap("tabs-notch-opened-sideways.png");
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        pages.clear();
    }
}

// A strip lower on a screen (the workspace's, under its menu bar) on a notched phone held
// sideways: the bands beside it are its colour out to the window's edges, whether the screen was
// made sideways or turned; above it the screen's own background stays.
TEST_F(MultiTabViewTest, OnANotchedPhoneHeldSidewaysTheBandsBesideTheStripAreItsColour) {
    for (bool madeAfterTurning : {true, false}) {
        SCOPED_TRACE(madeAfterTurning ? "made sideways" : "made upright, then turned");
        start("iphone-notch");
        if (madeAfterTurning) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        host = std::make_shared<TabHost>();
        host->view()->setBackgroundColor(UIColor::whiteColor());
        host->strip = MultiTabView::initWithParent(host, CGPointMake(0, 40), false, false);
        auto navigation = std::make_shared<UINavigationController>(host);
        navigation->setNavigationBarHidden(true);
        driver->setRoot(navigation);
        host->strip->addPage(std::make_shared<UIViewController>(), "T0");
        pass(0.02);
        if (!madeAfterTurning) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        host->strip->resetContentFrame();
        driver->settle();
        ASSERT_EQ(driver->window().bounds().size.width, 812);
        const CGRect strip = host->strip->convertRectToView(host->strip->bounds(), nullptr);
        ASSERT_EQ(CGRectGetMinX(strip), 44);
        const RGBA8 stripColour = driver->pixelAt(CGRectGetMidX(strip), CGRectGetMinY(strip) + 1);
        for (double x : {2.0, 42.0, 812 - 42.0, 812 - 2.0}) {
            EXPECT_EQ(driver->pixelAt(x, CGRectGetMidY(strip)), stripColour) << x;
            EXPECT_EQ(driver->pixelAt(x, CGRectGetMinY(strip) - 10), (RGBA8{255, 255, 255, 255})) << x << ": above it";
        }
        if (madeAfterTurning) driver->snap("tabs-notch-bands.png");
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    }
}

TEST_F(MultiTabViewTest, ClosingATabSelectsItsNeighbourOrKeepsTheSelection) {
    struct Case {
        std::uint64_t selected, closed, expected;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {2, 2, 1, {"T0", "T1", "T3"}},  // the selected tab: the one before it
        {0, 0, 0, {"T1", "T2", "T3"}},  // the selected first tab: the new first
        {1, 3, 1, {"T0", "T1", "T2"}},  // another tab: the selection stays
        {3, 1, 2, {"T0", "T2", "T3"}},  // one before the selected: it moves up with its tab
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", closed " + std::to_string(c.closed));
        pages.clear();
        makeStrip(4);
        select(c.selected);
        const std::string expectedTitle = "T" + std::to_string(c.expected + (c.expected >= c.closed ? 1 : 0));
        host->heard.clear();
        host->strip->deletePage(c.closed);
        pass(0.01);
        EXPECT_EQ(titles(), c.left);
        EXPECT_EQ(host->strip->currentIndex(), c.expected);
        ASSERT_TRUE(host->strip->tabPage());
        EXPECT_EQ(host->strip->tabPage()->title(), expectedTitle);
        EXPECT_EQ(host->heard.front(), "closed T" + std::to_string(c.closed));
        EXPECT_EQ(host->heard.back(), "selected " + expectedTitle);
        // Only the selected tab's view is on screen, the closed one's is gone.
        int shown = 0;
        for (const auto& page : pages) shown += page->view()->superview() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(host->strip->currentPage()->view()->superview(), host->view());
        // Every tab's index is where it now stands.
        for (std::size_t i = 0; i < host->strip->tabPages().size(); ++i) EXPECT_EQ(host->strip->tabPages()[i]->index(), i);
        host->strip->removeFromSuperview();
        host->strip->addImageButton()->removeFromSuperview();
        host->strip->resetTabs();
    }
}

TEST_F(MultiTabViewTest, AStickyFirstTabHasNoCloseButtonAndTheLastTabStays) {
    start();
    makeStrip(2);
    EXPECT_TRUE(closeButton(0)->isHidden());
    EXPECT_FALSE(closeButton(1)->isHidden());
    EXPECT_EQ(closeButton(1)->frame(), CGRectMake(0, 0, 15, 15));
    // The first tab can still go by code while another is left; then the last one stays.
    host->strip->deletePage(0);
    pass(0.01);
    EXPECT_EQ(titles(), std::vector<std::string>{"T1"});
    EXPECT_TRUE(closeButton(0)->isHidden()) << "the one left is now first";
    EXPECT_EQ(host->strip->tabPage()->title(), "T1");
    host->strip->deletePage(0);
    pass(0.01);
    EXPECT_EQ(titles(), std::vector<std::string>{"T1"});
    EXPECT_FALSE(host->strip->isHidden());
}

TEST_F(MultiTabViewTest, ClosingTheLastTabOfAnOrdinaryStripHidesItAndItsPage) {
    start();
    makeStrip(1, false, false);
    EXPECT_FALSE(closeButton(0)->isHidden());
    EXPECT_FALSE(host->strip->addImageButton());
    host->strip->deletePage(0);
    driver->settle();
    EXPECT_TRUE(host->strip->tabPages().empty());
    EXPECT_TRUE(host->strip->isHidden());
    EXPECT_EQ(host->strip->currentPage(), nullptr);
    EXPECT_EQ(pages[0]->view()->superview(), nullptr);
}

TEST_F(MultiTabViewTest, IndexesPastTheTabsAreIgnored) {
    start();
    makeStrip(0, false, false);
    host->strip->selectLastTab();
    host->strip->deletePage(0);
    host->strip->loadPage(0);
    host->strip->refreshTitle();
    driver->settle();
    EXPECT_TRUE(host->heard.empty());
    makeStrip(3);
    host->heard.clear();
    host->strip->deletePage(3);
    host->strip->deletePage(std::uint64_t(-1));
    host->strip->selectTab(NSIndexPath::indexPathForItem(7, 0));
    driver->settle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"T0", "T1", "T2"}));
    EXPECT_TRUE(host->heard.empty());
    host->strip->selectLastTab();
    driver->settle();
    EXPECT_EQ(host->strip->tabPage()->title(), "T2");
}

TEST_F(MultiTabViewTest, TabsShareTheStripAtLeastAHundredPointsEachAndScrollBeyond) {
    start();
    makeStrip(2, false);
    host->strip->setFrame(CGRectMake(0, 0, 400, 30));
    host->strip->reloadData();
    host->strip->layoutIfNeeded();
    EXPECT_EQ(cell(1)->frame(), CGRectMake(200, 0, 200, 30));
    EXPECT_EQ(host->strip->contentSize().width, 400);
    for (int i = 2; i < 5; ++i) host->strip->addPage(std::make_shared<UIViewController>(), "T" + std::to_string(i));
    pass(0.02);
    EXPECT_EQ(cell(1)->frame(), CGRectMake(100, 0, 100, 30));
    EXPECT_EQ(host->strip->contentSize().width, 500) << "wider than the strip: it scrolls";
    host->strip->setContentOffset({100, 0});
    driver->settle();
    EXPECT_EQ(host->strip->contentOffset().x, 100);
    // A tab far out of view still knows where it stands after another one closes.
    for (int i = 5; i < 20; ++i) host->strip->addPage(std::make_shared<UIViewController>(), "T" + std::to_string(i));
    pass(0.02);
    select(0);
    host->strip->deletePage(1);
    pass(0.01);
    ASSERT_FALSE(cell(18)) << "no cell so far out";
    EXPECT_EQ(host->strip->tabPages()[18]->title(), "T19");
    EXPECT_EQ(host->strip->tabPages()[18]->index(), 18u);
}

// More tabs than a phone's strip holds: the selected tab is always whole in view, as it is added,
// selected by code or by touch, after its neighbour closed and after a turn; with the add button
// (Query Studio's strip) and without (the Visual Studio workspace's).
TEST_F(MultiTabViewTest, TheStripShowsTheSelectedTab) {
    for (bool addButton : {true, false}) {
        SCOPED_TRACE(addButton ? "with the add button" : "without");
        start("iphone");
        makeStrip(12, addButton, addButton);
        MultiTabView& strip = *host->strip;
        auto shown = [&](std::uint64_t index) -> ::testing::AssertionResult {
            const CGRect tab = strip.layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(std::int64_t(index), 0))->frame();
            if (CGRectEqualToRect(CGRectIntersection(strip.bounds(), tab), tab) && strip.tabPage() == strip.tabPages()[index])
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "tab " << index << " at " << NSStringFromCGRect(tab) << ", the strip shows "
                                                 << NSStringFromCGRect(strip.bounds());
        };
        EXPECT_TRUE(shown(11)) << "the last one added";
        select(0);
        EXPECT_TRUE(shown(0));
        select(7);
        EXPECT_TRUE(shown(7));
        // A tab half in view at the other end, by touch.
        ASSERT_TRUE(driver->tapView(cell(4)));
        EXPECT_TRUE(shown(4));
        select(11);
        host->strip->deletePage(11);
        pass(0.01);
        EXPECT_TRUE(shown(10)) << "its neighbour";
        select(3);
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
        driver->settle();
        strip.resetContentFrame();
        driver->settle();
        EXPECT_TRUE(shown(3)) << "turned";
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        strip.resetContentFrame();
        driver->settle();
        EXPECT_TRUE(shown(3)) << "turned back";
        if (addButton) driver->snap("tabs-twelve-iphone.png");
        pages.clear();
    }
}

TEST_F(MultiTabViewTest, APersonSelectsClosesAndAddsTabsByTouch) {
    start();
    makeStrip(3);
    host->heard.clear();
    ASSERT_TRUE(driver->tap("T0"));
    EXPECT_EQ(host->strip->tabPage()->title(), "T0");
    EXPECT_EQ(colours(), (std::vector<std::string>{"selected", "dimmed", "dimmed"}));
    ASSERT_TRUE(driver->tapView(closeButton(1)));
    pass(0.01);
    EXPECT_EQ(titles(), (std::vector<std::string>{"T0", "T2"}));
    EXPECT_EQ(host->strip->tabPage()->title(), "T0");
    ASSERT_TRUE(driver->tapView(host->strip->addImageButton().get()));
    pass(0.02);
    EXPECT_EQ(titles(), (std::vector<std::string>{"T0", "T2", "Added"}));
    EXPECT_EQ(host->strip->tabPage()->title(), "Added");
    EXPECT_EQ(host->heard, (std::vector<std::string>{"selected T0", "delete T1", "closed T1", "selected T0", "new",
                                                     "selected Added"}));
    host->strip->tabPage()->setTitle("Renamed.sql");
    host->strip->refreshTitle();
    EXPECT_EQ(caption(2)->text(), "Renamed.sql");
}

// A holding screen selects the shown tab again after a turn: its page stays in the window, so
// a field being edited on it keeps the keyboard; another tab's selection still takes it away.
TEST_F(MultiTabViewTest, SelectingTheShownTabAgainKeepsWhatIsBeingEditedOnItsPage) {
    start();
    makeStrip(2);
    auto field = std::make_shared<UITextField>(CGRectMake(20, 20, 300, 30));
    pages[1]->view()->addSubview(field);
    ASSERT_TRUE(driver->tapView(field.get()));
    ASSERT_TRUE(driver->type("draft"));
    host->heard.clear();
    select(1);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(driver->window().keyboard().isVisible());
    EXPECT_EQ(pages[1]->view()->superview(), host->view());
    EXPECT_EQ(host->heard, std::vector<std::string>{"selected T1"});
    EXPECT_EQ(colours(), (std::vector<std::string>{"dimmed", "selected"}));
    ASSERT_TRUE(driver->type(" kept"));
    EXPECT_EQ(field->text(), "draft kept");

    select(0);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(pages[1]->view()->superview(), nullptr);
    EXPECT_EQ(pages[0]->view()->superview(), host->view());
}

TEST_F(MultiTabViewTest, ARotationKeepsTheSelectedColoursAndFitsTheStripToTheNewWidth) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        start(device);
        makeStrip(3);
        select(1);
        EXPECT_EQ(colours(), (std::vector<std::string>{"dimmed", "selected", "dimmed"}));
        driver->snap(std::string("tabs-") + device + ".png");
        // Turned the other way: the pad starts in landscape, the phone in portrait.
        const UIInterfaceOrientation before = UIDevice::currentDevice().interfaceOrientation();
        const double widthBefore = host->view()->bounds().size.width;
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientationIsLandscape(before) ? UIInterfaceOrientation::Portrait
                                                                                          : UIInterfaceOrientation::LandscapeRight);
        driver->settle();
        ASSERT_NE(host->view()->bounds().size.width, widthBefore);
        host->strip->resetContentFrame();
        driver->settle();
        const double width = host->view()->bounds().size.width;
        EXPECT_EQ(host->strip->frame().size.width, width - 30);
        EXPECT_EQ(host->strip->currentPage()->view()->frame().size.width, width);
        EXPECT_EQ(colours(), (std::vector<std::string>{"dimmed", "selected", "dimmed"}));
        driver->snap(std::string("tabs-") + device + "-turned.png");
        UIDevice::currentDevice().setOrientation(before);
        pages.clear();
    }
}

}  // namespace
