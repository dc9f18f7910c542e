// The in-app browser on pages of a local site: history, the title, reload and stop, the bar
// items on each device, and the action sheet's entries and what each does.

#include <gtest/gtest.h>

#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/NSException.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/web/HTMLDocument.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/toolkit/ToolkitScreenTest.h"
#include "toolkit/ModalWebBrowserController.h"
#include "toolkit/WebBrowserController.h"

namespace {

// The title goes into the markup as it is, so it must not hold HTML characters. The zero margin
// puts the body's first element at the web view's top left corner, and the link test's tap point
// relies on that.
std::string page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body style='margin:0;font-size:20px'>" + body + "</body></html>";
}

// The items read back as words, spaces included.
std::vector<std::string> describe(WebBrowserController& browser, const std::vector<UIBarButtonItemPtr>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        // Spaces are sorted out first, since they are told by their kind, while the buttons are
        // told by being the very object the browser hands out. An item that is neither reads as
        // "?", so a stray one shows up in the failed comparison instead of going missing.
        if (item->isFlexibleSpace()) out.push_back("flexible");
        else if (item->isFixedSpace()) out.push_back("fixed");
        else if (item == browser.backBarButtonItem()) out.push_back("back");
        else if (item == browser.forwardBarButtonItem()) out.push_back("forward");
        else if (item == browser.refreshBarButtonItem()) out.push_back("refresh");
        else if (item == browser.stopBarButtonItem()) out.push_back("stop");
        else if (item == browser.actionBarButtonItem()) out.push_back("action");
        else out.push_back("?");
    }
    return out;
}

class WebBrowserTest : public ToolkitScreenTest {
protected:
    // The composed mails are static and outlast a test, so they are cleared here; without that,
    // the count of one mail and the check for no mail would depend on which tests ran before. The
    // slow page is served like the others: its delay comes from the override its own test sets.
    void SetUp() override {
        ToolkitScreenTest::SetUp();
        MFMailComposeViewController::clearComposedMails();
        server.serve("/one.html", "text/html",
                     page("First page", "<a href='two.html' style='display:block;height:200px'>to the second page</a>"));
        server.serve("/two.html", "text/html", page("Second page", "<p>The end of the road.</p>"));
        server.serve("/slow.html", "text/html", page("Slow page", "<p>Worth the wait.</p>"));
    }
    // One test turns mail off for the whole process, so it is turned on again here, even when that
    // test stopped early at a failed ASSERT.
    void TearDown() override {
        MFMailComposeViewController::setCanSendMail(true);
        ToolkitScreenTest::TearDown();
    }
    // The browser pushed on a screen's navigation controller, as the help menu does.
    void start(const std::string& device, const std::string& path = "/one.html") { startAt(device, server.baseURL() + path); }
    // Each call builds a new driver, navigation controller and browser, so a test can run through
    // several devices in one loop. The "Bridges" screen lies at the root so that the browser is a
    // pushed screen that can be popped.
    void startAt(const std::string& device, const std::string& address) {
        startDriver(device);
        auto screen = std::make_shared<UIViewController>();
        screen->setTitle("Bridges");
        navigation = std::make_shared<UINavigationController>(screen);
        driver->setRoot(navigation);
        browser = WebBrowserController::initWithAddress(address);
        navigation->pushViewController(browser, true);
        driver->settle();
    }
    // Both conditions are needed: a page may have stopped loading with the wrong title, and a
    // title may be right while the page still loads. The result is taken before the bars settle,
    // and callers assert it because their next steps read or tap the loaded page.
    bool waitForTitle(const std::string& title) {
        bool done = runUntil([&] { return !browser->mainWebView()->isLoading() && browser->navigationItem()->title() == title; });
        driver->settle();
        return done;
    }
    // The items of the browser's bar on this device.
    std::vector<std::string> items() {
        bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
        return describe(*browser, pad ? browser->navigationItem()->rightBarButtonItems() : browser->toolbarItems());
    }
    // Where the item's button stands once the bars are laid out (a layout may make the bar's
    // buttons afresh, so the button is found after it).
    bool tapItem(const UIBarButtonItemPtr& item) {
        driver->window().layoutIfNeeded();
        // The pointer is used only within this call, because a later layout may replace the
        // button. An item without a view gives false, which fails the caller's ASSERT.
        UIView* button = item->view();
        if (!button) return false;
        // A null target view means window coordinates, as in UIKit, which is what the tap takes.
        const CGRect frame = button->convertRectToView(button->bounds(), nullptr);
        return driver->tapAt(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    // Dark pixels (text) the web view shows.
    int inkInPage() {
        // The whole window is drawn and only the web view's rectangle is counted. View coordinates
        // serve directly as pixel positions, so this needs a bitmap with one pixel per point and a
        // web view lying inside the window.
        Bitmap shown = driver->window().renderBitmap();
        const CGRect page = browser->mainWebView()->convertRectToView(browser->mainWebView()->bounds(), nullptr);
        int ink = 0;
        for (int y = int(CGRectGetMinY(page)); y < int(CGRectGetMaxY(page)); ++y)
            for (int x = int(CGRectGetMinX(page)); x < int(CGRectGetMaxX(page)); ++x)
                if (shown.pixel(x, y).r < 160) ++ink;
        return ink;
    }
    // Reads the sheet opened last, its Cancel button included. With no sheet open the list is
    // empty, so a comparison fails cleanly instead of reaching into an empty vector.
    std::vector<std::string> sheetEntries() {
        std::vector<std::string> out;
        auto sheets = UIActionSheet::visibleSheets();
        if (sheets.empty()) return out;
        for (std::int64_t i = 0; i < sheets.back()->numberOfButtons(); ++i) out.push_back(sheets.back()->buttonTitleAtIndex(i));
        return out;
    }

    FakeBridge server;
    // Stays null in the modal test, which has no navigation controller of its own making.
    std::shared_ptr<UINavigationController> navigation;
    // The helpers use this without a check, so it must be set before the first waitForTitle, items
    // or inkInPage.
    WebBrowserControllerPtr browser;
};

TEST_F(WebBrowserTest, ALinkBackAndForwardFollowTheHistoryAndThePageTitleBecomesTheScreenTitle) {
    for (const char* device : {"ipad", "iphone"}) {
        start(device);
        ASSERT_TRUE(waitForTitle("First page")) << device;
        EXPECT_FALSE(browser->backBarButtonItem()->isEnabled());
        driver->snap(std::string("browser-") + device + ".png");

        // The point is in the web view's own coordinates. The link is a block 200px high starting
        // at the page's top left, so (40, 20) lies well inside it wherever the bars put the web
        // view.
        const CGPoint link = browser->mainWebView()->convertPointToView({40, 20}, nullptr);
        ASSERT_TRUE(driver->tapAt(link.x, link.y));
        ASSERT_TRUE(waitForTitle("Second page")) << device;
        EXPECT_TRUE(browser->backBarButtonItem()->isEnabled());
        EXPECT_FALSE(browser->forwardBarButtonItem()->isEnabled());

        ASSERT_TRUE(tapItem(browser->backBarButtonItem()));
        ASSERT_TRUE(waitForTitle("First page")) << device;
        // Going back must keep the second page in the history, or the forward tap that follows
        // would have nowhere to go.
        EXPECT_TRUE(browser->forwardBarButtonItem()->isEnabled());
        ASSERT_TRUE(tapItem(browser->forwardBarButtonItem()));
        ASSERT_TRUE(waitForTitle("Second page")) << device;
        EXPECT_EQ(browser->mainWebView()->URL()->absoluteString(), server.baseURL() + "/two.html");
        EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    }
}

TEST_F(WebBrowserTest, APageThatCannotLoadSaysWhyUnderATitleAndReloadTriesTheAddressAgain) {
    // Nobody listens at port 1: the connection is refused, as by a site that is down.
    const std::string unreachable = "http://127.0.0.1:1/Products/Stelvane/QuickStart.aspx";
    for (const char* device : {"ipad", "iphone"}) {
        startAt(device, unreachable);
        // The title is looked up through the browser's own localization, so the check does not
        // depend on the language the tests run in.
        ASSERT_TRUE(waitForTitle(WebBrowserController::localized("Cannot Open Page"))) << device;
        EXPECT_GT(inkInPage(), 500) << "the error is written in the page";
        EXPECT_EQ(browser->mainWebView()->URL()->absoluteString(), unreachable) << "the address stays the one asked for";
        EXPECT_FALSE(browser->backBarButtonItem()->isEnabled()) << "the error page is no page of its own";
        // One sentence says why, then the address: the transfer library's own words for the
        // same failure are not added.
        ASSERT_TRUE(browser->mainWebView()->document());
        EXPECT_EQ(browser->mainWebView()->document()->elementRects("p").size(), 2u) << device;
        driver->snap(std::string("browser-error-") + device + ".png");
    }

    // A page whose connection drops once: the error takes its place, and reload loads it.
    server.setOverride(FakeBridge::Override{.closeConnection = true, .times = 1});
    start("ipad");
    ASSERT_TRUE(waitForTitle(WebBrowserController::localized("Cannot Open Page")));
    browser->reloadClicked();
    ASSERT_TRUE(waitForTitle("First page"));
    EXPECT_EQ(browser->mainWebView()->URL()->absoluteString(), server.baseURL() + "/one.html");
    // The failed attempt and the reload are the same address: neither the error page nor the first
    // try may remain as a step back.
    EXPECT_TRUE(browser->mainWebView()->backForwardList().backList().empty());
}

TEST_F(WebBrowserTest, StopStandsInForRefreshWhileAPageLoads) {
    // One request is held without an answer, which keeps the page loading for as long as the
    // checks below need.
    server.setOverride(FakeBridge::Override{.held = true, .times = 1});
    {
        // The browser settles with its page still loading.
        PendingWork::Scope pageNotWaitedFor(false);
        start("iphone", "/slow.html");
    }
    EXPECT_TRUE(browser->mainWebView()->isLoading());
    EXPECT_EQ(items(), (std::vector<std::string>{"fixed", "back", "flexible", "forward", "flexible", "stop", "flexible", "action", "fixed"}));
    EXPECT_FALSE(browser->actionBarButtonItem()->isEnabled());
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(navigation->isToolbarHidden()) << "a phone's browser shows the toolbar";
    driver->snap("browser-loading-iphone.png");
    ASSERT_TRUE(tapItem(browser->stopBarButtonItem()));
    EXPECT_FALSE(browser->mainWebView()->isLoading());
    // Index 5 is where "stop" stood in the list above: fixed 0, back 1, flexible 2, forward 3,
    // flexible 4. The two buttons trade places there without moving the others.
    EXPECT_EQ(items()[5], "refresh");
    EXPECT_TRUE(browser->actionBarButtonItem()->isEnabled());
    // Released only after the stop, so the page cannot have finished by itself before the button
    // was tapped.
    server.releaseHeld();

    // Refresh loads the page again, this time at once.
    browser->reloadClicked();
    // This load starts right behind the reload, without waiting for it. The network indicator must
    // still be off at the end, so the starts and ends of both loads have to balance.
    browser->loadURL(*NSURL::URLWithString(server.baseURL() + "/slow.html"));
    ASSERT_TRUE(waitForTitle("Slow page"));
    EXPECT_EQ(items()[5], "refresh");
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

TEST_F(WebBrowserTest, TheBarsHoldTheirItemsInOrderOnEachDevice) {
    // A value of 0 for actions removes the action item, and the spaces around the remaining items
    // change with it, so each device has one list with the item and one without.
    struct Case {
        const char* device;
        std::uint64_t actions;
        std::vector<std::string> expected;
    };
    // UIKit lays out right bar items from the right edge inwards, so the iPad lists read from
    // right to left: "forward" comes before "back" here though it stands to the right of it. The
    // toolbar lists read from left to right.
    const std::vector<Case> cases{
        {"ipad", 11, {"fixed", "action", "fixed", "forward", "flexible", "back", "flexible", "refresh", "flexible"}},
        {"ipad", 0, {"fixed", "forward", "fixed", "back", "flexible", "refresh", "flexible"}},
        {"iphone", 11, {"fixed", "back", "flexible", "forward", "flexible", "refresh", "flexible", "action", "fixed"}},
        {"iphone", 0, {"flexible", "back", "flexible", "forward", "flexible", "refresh", "flexible"}},
    };
    for (const Case& c : cases) {
        start(c.device);
        ASSERT_TRUE(waitForTitle("First page"));
        // Set after the page has loaded, so that the bar holds "refresh" and not "stop". The items
        // are read straight afterwards, so the change has to rebuild them at once.
        browser->setAvailableActions(c.actions);
        EXPECT_EQ(items(), c.expected) << c.device << " " << c.actions;
    }
    // Leaving the phone's browser hides the toolbar again.
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_TRUE(navigation->isToolbarHidden());
}

TEST_F(WebBrowserTest, OnAPadTheBottomBarOfTheScreenBelowGivesWayAndComesBack) {
    // The shared start is not used here because the root screen needs its own toolbar items, with
    // the bar already showing, before the browser is pushed over it.
    startDriver("ipad");
    auto screen = std::make_shared<UIViewController>();
    screen->setToolbarItems({UIBarButtonItem::initWithTitle("Help", UIBarButtonItemStyle::Plain, {})});
    navigation = std::make_shared<UINavigationController>(screen);
    navigation->setToolbarHidden(false);
    driver->setRoot(navigation);
    driver->settle();
    browser = WebBrowserController::initWithAddress(server.baseURL() + "/one.html");
    navigation->pushViewController(browser, true);
    ASSERT_TRUE(waitForTitle("First page"));
    EXPECT_TRUE(navigation->isToolbarHidden()) << "the buttons stand in the navigation bar: no empty bar below";
    EXPECT_EQ(items(), (std::vector<std::string>{"fixed", "action", "fixed", "forward", "flexible", "back", "flexible", "refresh", "flexible"}));
    driver->snap("browser-pad-over-toolbar.png");
    navigation->popViewControllerAnimated(true);
    driver->settle();
    EXPECT_FALSE(navigation->isToolbarHidden()) << "the screen below has its bar back";
    EXPECT_TRUE(driver->viewWithText("Help"));
}

TEST_F(WebBrowserTest, TheSheetOffersWhatTheDeviceCanDoAndOpensOnlyOnce) {
    // Mail is off before the sheet is opened, so the sheet must leave out its mail entry.
    MFMailComposeViewController::setCanSendMail(false);
    start("iphone");
    ASSERT_TRUE(waitForTitle("First page"));
    ASSERT_TRUE(tapItem(browser->actionBarButtonItem()));
    EXPECT_EQ(sheetEntries(), (std::vector<std::string>{"Open in Safari", "Cancel"}));
    EXPECT_EQ(UIActionSheet::visibleSheets().back()->title(), server.baseURL() + "/one.html");
    driver->snap("browser-sheet-iphone.png");
    // Called directly so that the handler itself is tested for refusing a second sheet, whatever
    // the open sheet does with taps on the bar.
    browser->actionButtonClicked();
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1u) << "no second sheet while one is open";
    ASSERT_TRUE(driver->tap("Cancel"));
    // Cancel must neither open an address nor compose a mail.
    EXPECT_TRUE(UIApplication::sharedApplication().openedURLs().empty());
    EXPECT_TRUE(MFMailComposeViewController::composedMails().empty());

    MFMailComposeViewController::setCanSendMail(true);
    // Mail, the openable schemes and the allowed actions are all widened before the sheet is built
    // again, and only then do all four entries appear above Cancel.
    UIApplication::sharedApplication().setOpenableSchemes({"http", "https", "googlechrome", "googlechromes"});
    browser->setAvailableActions(15);
    ASSERT_TRUE(tapItem(browser->actionBarButtonItem()));
    EXPECT_EQ(sheetEntries(), (std::vector<std::string>{"Copy Link", "Open in Safari", "Open in Chrome", "Mail Link to this Page", "Cancel"}));
    ASSERT_TRUE(driver->tap("Cancel"));
}

TEST_F(WebBrowserTest, EachEntryActsOnTheCurrentAddress) {
    start("ipad");
    ASSERT_TRUE(waitForTitle("First page"));
    UIApplication::sharedApplication().setOpenableSchemes({"http", "https", "googlechrome", "googlechromes"});
    browser->setAvailableActions(15);
    const std::string address = server.baseURL() + "/one.html";
    // Every entry closes the sheet, so each pass opens a new one. Mail comes last because its
    // composer stays over the browser until Cancel is tapped further down.
    for (const char* entry : {"Open in Safari", "Open in Chrome", "Copy Link", "Mail Link to this Page"}) {
        ASSERT_TRUE(tapItem(browser->actionBarButtonItem()));
        ASSERT_TRUE(driver->tap(entry)) << entry;
    }
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs(),
              (std::vector<std::string>{address, "googlechrome" + address.substr(address.find(':'))}));
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), address);
    ASSERT_EQ(MFMailComposeViewController::composedMails().size(), 1u);
    EXPECT_EQ(MFMailComposeViewController::composedMails()[0].subject, "First page");
    EXPECT_EQ(MFMailComposeViewController::composedMails()[0].body, address);
    driver->snap("browser-mail-ipad.png");
    ASSERT_TRUE(driver->tap("Cancel"));
    EXPECT_FALSE(browser->presentedViewController()) << "the composer closes whatever the result";

    // An https page opens in Chrome under "googlechromes"; another scheme opens nothing.
    browser->mainWebView()->loadHTMLString(page("Secure", ""), NSURL::URLWithString("https://example.com/guide?page=2"));
    ASSERT_TRUE(waitForTitle("Secure"));
    ASSERT_TRUE(tapItem(browser->actionBarButtonItem()));
    ASSERT_TRUE(driver->tap("Open in Chrome"));
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs().back(), "googlechromes://example.com/guide?page=2");
    browser->mainWebView()->loadHTMLString(page("Local", ""), NSURL::URLWithString("ftp://example.com/file"));
    ASSERT_TRUE(waitForTitle("Local"));
    ASSERT_TRUE(tapItem(browser->actionBarButtonItem()));
    ASSERT_TRUE(driver->tap("Open in Chrome"));
    // Safari and Chrome from the loop and the https page make three. The entry is still offered on
    // the ftp page, but choosing it adds nothing.
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs().size(), 3u);
}

TEST_F(WebBrowserTest, TheModalWrapperClosesWithDoneAndABrowserOutsideANavigationControllerIsAMistake) {
    startDriver("iphone");
    auto screen = std::make_shared<UIViewController>();
    driver->setRoot(screen);
    auto modal = ModalWebBrowserController::initWithAddress(server.baseURL() + "/one.html");
    // Colour and actions are set before the wrapper is presented, and must reach the bar and the
    // inner browser that appear later.
    modal->setBarsTintColor(UIColor::colorWithRed(0.8, 0.2, 0.2, 1));
    modal->setAvailableActions(0);
    screen->presentViewController(modal, true);
    // The inner browser takes the fixture's place for it, so that waitForTitle works here as well.
    browser = modal->webViewController();
    ASSERT_TRUE(waitForTitle("First page"));
    EXPECT_EQ(modal->navigationBar()->barTintColor(), UIColor::colorWithRed(0.8, 0.2, 0.2, 1));
    EXPECT_EQ(browser->availableActions(), 0u);
    driver->snap("browser-modal-iphone.png");
    ASSERT_TRUE(driver->tap("Done"));
    EXPECT_FALSE(screen->presentedViewController());

    auto lone = WebBrowserController::initWithAddress(server.baseURL() + "/one.html");
    // The exception is caught by hand because its reason is compared too. Without the ADD_FAILURE,
    // a call that raised nothing would pass unnoticed.
    try {
        lone->viewWillAppear(false);
        ADD_FAILURE() << "nothing raised";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "WebBrowserController needs to be contained in a UINavigationController. If you are presenting "
                              "WebBrowserController modally, use ModalWebBrowserController instead.");
    }
    // An address that is not a URL loads nothing.
    auto nowhere = WebBrowserController::initWithAddress("not an address");
    EXPECT_FALSE(nowhere->URL());
    // Asking for the view makes the controller load it, the moment at which a valid address would
    // start loading.
    nowhere->view();
    EXPECT_FALSE(nowhere->mainWebView()->isLoading());
}

}  // namespace
