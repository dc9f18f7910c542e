// The file previewer (local and iCloud files, the caller's flag and busy indicator), the video
// player's size and page, and the plain web page screen.

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/Preferences.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/graphics/PDFContext.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/toolkit/ToolkitScreenTest.h"
#include "toolkit/CloudDocumentSource.h"
#include "toolkit/PopoverController.h"
#include "toolkit/QuorPreviewCaller.h"
#include "toolkit/QuorPreviewController.h"
#include "toolkit/WebViewController.h"
#include "toolkit/YoutubeViewController.h"

namespace {

// A grid screen as the previewer sees it: the flag and the busy indicator's count.
class CallingScreen : public UIViewController, public QuorPreviewCaller {
public:
    void setPopFromQuorPreview(bool flag) override { popFromQuorPreview = flag; }
    // Both calls go into one list, so a test can check their order as well as their number.
    void showHud() override { events.push_back("show hud"); }
    void hideHud() override { events.push_back("hide hud"); }
    bool popFromQuorPreview = false;
    std::vector<std::string> events;
};

// A cloud folder on disk whose fetch answers on a later turn: the file, or nothing.
class FolderSource : public CloudDocumentSource {
public:
    explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}
    // Always answers with a folder, which stands for a cloud account being present.
    std::optional<NSURL> ubiquitousDocumentsDirectoryURL() override { return NSURL::fileURLWithPath(folder_, true); }
    void retrieveDocuemnt(const std::string& name, Handler handler) override {
        std::optional<NSURL> found;
        if (std::filesystem::exists(folder_ + "/" + name)) found = NSURL::fileURLWithPath(folder_ + "/" + name);
        // The answer is queued and not given at once, so the caller's code after the request runs
        // first. Handler and result are captured by value, because both locals are gone when the
        // queue gets to them.
        DispatchQueue::main()->async([handler, found] { handler(found); });
    }

private:
    std::string folder_;
};

void writePDF(const std::string& path) {
    auto data = std::make_shared<Bytes>();
    {
        // The inner block ends the PDF context before the bytes are written out, so the file holds
        // the finished document.
        PDFContext pdf(data, CGRectMake(0, 0, 612, 792));
        pdf.beginPage();
        pdf.context().setFillColor({0.1, 0.4, 0.8, 1});
        pdf.context().fillRect(CGRectMake(50, 50, 500, 200));
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the function returns. Binary mode keeps line-end translation from altering the bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
}

class ViewerTest : public ToolkitScreenTest {
protected:
    void SetUp() override {
        ToolkitScreenTest::SetUp();
        // The list of previewed addresses belongs to the class and outlives a test, so it is
        // emptied before each one.
        QLPreviewController::clearPreviewedURLs();
        writePDF(folder.string() + "/guide.pdf");
    }
    void TearDown() override {
        // The registered source is shared by the whole program. Taking it out here keeps a later
        // test from reading a folder that has been removed.
        CloudDocumentSource::registerSource(nullptr);
        ToolkitScreenTest::TearDown();
    }
    // Each call makes a new application and a new calling screen, so flags and events from the
    // previous device do not carry over. With inNavigation false the screen is itself the root and
    // has nothing to push on.
    void start(const std::string& device, bool inNavigation = true) {
        startDriver(device);
        screen = std::make_shared<CallingScreen>();
        screen->setTitle("Files");
        if (inNavigation) driver->setRoot(std::make_shared<UINavigationController>(screen));
        else driver->setRoot(screen);
        driver->settle();
    }
    // Gives the previewer only if it is on top of the navigation stack, and null when the stack is
    // empty or another screen is on top.
    QuorPreviewController* shown() {
        auto stack = driver->navigationStack();
        return stack.empty() ? nullptr : dynamic_cast<QuorPreviewController*>(stack.back());
    }

    TemporaryDirectory folder;
    std::shared_ptr<CallingScreen> screen;
};

TEST_F(ViewerTest, ALocalPDFIsPushedOnTheCallersNavigationControllerAndTheCallerIsFlagged) {
    for (const char* device : {"ipad", "iphone"}) {
        start(device);
        auto previewer = QuorPreviewController::createPreviewController(folder.string() + "/guide.pdf", false, screen);
        driver->settle();
        EXPECT_TRUE(screen->popFromQuorPreview);
        ASSERT_EQ(shown(), previewer.get()) << device;
        EXPECT_EQ(previewer->previewKind(), QLPreviewController::PreviewKind::PDF);
        EXPECT_EQ(previewer->view()->backgroundColor(), delegate()->currentStyle()->BackColor());
        EXPECT_EQ(QLPreviewController::previewedURLs(), std::vector<std::string>{NSURL::fileURLWithPath(folder.string() + "/guide.pdf").absoluteString()});
        // The previewer has one item and gives its address for whatever index it is asked, even 3,
        // which lies beyond the count of 1.
        for (long index : {0L, 3L}) EXPECT_EQ(previewer->previewControllerPreviewItemAtIndex(*previewer, index), previewer->url());
        EXPECT_EQ(previewer->numberOfPreviewItemsInPreviewController(*previewer), 1);
        driver->snap(std::string("preview-pdf-") + device + ".png");
        // Cleared for the next device, whose check expects a list with exactly one address.
        QLPreviewController::clearPreviewedURLs();
    }
}

// The caller's bar would stay below the pages as an empty band of the theme's colour: the
// previewer has no buttons for it, so the bar goes while the pages show.
TEST_F(ViewerTest, ThePagesShowWithoutTheCallersEmptyBar) {
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        start(device);
        UINavigationController* navigation = screen->navigationController();
        // The caller's bar gets a button and is made visible first. The assertion that it shows
        // makes the later check of its absence mean something.
        screen->setToolbarItems({UIBarButtonItem::initWithTitle("Help", UIBarButtonItemStyle::Plain, {})});
        navigation->setToolbarHidden(false);
        driver->settle();
        ASSERT_FALSE(navigation->toolbar()->isHidden());
        auto previewer = QuorPreviewController::createPreviewController(folder.string() + "/guide.pdf", false, screen);
        driver->settle();
        ASSERT_EQ(shown(), previewer.get());
        // Checks both the controller's own state and the bar view, as the two could disagree.
        EXPECT_TRUE(navigation->isToolbarHidden());
        EXPECT_TRUE(navigation->toolbar()->isHidden());
        EXPECT_EQ(CGRectGetMaxY(previewer->view()->frame()), navigation->view()->bounds().size.height) << "the pages reach the bottom";
        driver->snap(std::string("preview-no-bar-") + device + ".png");
    }
}

TEST_F(ViewerTest, WithoutANavigationControllerNothingShowsButTheFlagIsSet) {
    start("iphone", false);
    auto previewer = QuorPreviewController::createPreviewController(NSURL::fileURLWithPath(folder.string() + "/guide.pdf"), screen);
    driver->settle();
    ASSERT_TRUE(previewer);
    EXPECT_TRUE(screen->popFromQuorPreview);
    // The previewer is still returned to the caller, but its view was never asked for, so no
    // address is recorded as previewed either.
    EXPECT_FALSE(previewer->isViewLoaded());
    EXPECT_TRUE(QLPreviewController::previewedURLs().empty());
}

TEST_F(ViewerTest, ACloudPreviewHidesTheBusyIndicatorWhateverTheFetchAnswers) {
    start("ipad");
    // No cloud account: the default source answers at once, so the indicator goes.
    auto none = QuorPreviewController::createPreviewController("guide.pdf", true, screen);
    EXPECT_EQ(screen->events, std::vector<std::string>{"show hud"}) << "shown before the fetch";
    // The indicator goes on a later turn of the run loop, so the test keeps the loop running until
    // the second event is there.
    ASSERT_TRUE(runUntil([&] { return screen->events.size() == 2; }));
    EXPECT_EQ(screen->events.back(), "hide hud");
    EXPECT_TRUE(screen->popFromQuorPreview);
    // The one screen on the stack is the caller: the previewer was not pushed.
    EXPECT_EQ(driver->navigationStack().size(), 1u);

    // A registered cloud folder: pushed once fetched; a missing file shows nothing more.
    CloudDocumentSource::registerSource(std::make_shared<FolderSource>(folder.string()));
    auto missing = QuorPreviewController::createPreviewController("absent.pdf", true, screen);
    auto found = QuorPreviewController::createPreviewController("guide.pdf", true, screen);
    EXPECT_EQ(driver->navigationStack().size(), 1u) << "answered before the fetch";
    // Two events came from the first preview, and two more from each of these, which makes six.
    ASSERT_TRUE(runUntil([&] { return screen->events.size() == 6; }));
    driver->settle();
    // Both requests return before the queue runs, so their two "show hud" entries come together,
    // followed by the two "hide hud" entries. The missing file hides the indicator just like the
    // one that was found.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"show hud", "hide hud", "show hud", "show hud", "hide hud", "hide hud"}));
    EXPECT_EQ(shown(), found.get());
    EXPECT_EQ(found->url()->filePath(), folder.string() + "/guide.pdf");
    EXPECT_EQ(found->previewKind(), QLPreviewController::PreviewKind::PDF);
}

TEST_F(ViewerTest, ThePreviewerHidesTheStatusBarUnlessThePreferenceShowsIt) {
    auto preferences = std::make_shared<Preferences>();
    delegate()->setCurrentPreferences(preferences);
    // No file is needed, since only the answer about the status bar is tested. The same previewer
    // is asked after each change, so it has to read the preference anew every time.
    auto previewer = QuorPreviewController::initWithFile(std::nullopt);
    preferences->setStatusbar(false);
    EXPECT_TRUE(previewer->prefersStatusBarHidden());
    preferences->setStatusbar(true);
    EXPECT_FALSE(previewer->prefersStatusBarHidden());
}

TEST_F(ViewerTest, ThePlayerIsSixteenByNineThirtyPointsInFromEachSide) {
    struct Case {
        // The size stays in portrait form for the landscape cases too. The orientation decides
        // which side counts as the width.
        CGSize screen;  // in portrait
        UIInterfaceOrientation orientation;
        CGSize expected;
        std::string width, height;
    };
    // The width is the screen's less 60, and the height is nine sixteenths of it. 320 gives 260
    // and 146.25. In landscape 667 gives 607 and 341.4375, and 1024 gives 964 and 542.25. The page
    // prints both without decimals, so 177.1875 becomes 177.
    const std::vector<Case> cases{
        {{320, 568}, UIInterfaceOrientation::Portrait, {260, 146.25}, "260", "146"},
        {{375, 667}, UIInterfaceOrientation::Portrait, {315, 177.1875}, "315", "177"},
        {{375, 667}, UIInterfaceOrientation::LandscapeLeft, {607, 341.4375}, "607", "341"},
        {{768, 1024}, UIInterfaceOrientation::LandscapeLeft, {964, 542.25}, "964", "542"},
    };
    for (const Case& c : cases) {
        DeviceProfile profile = *DeviceProfile::named(c.screen.width == 768 ? "ipad" : "iphone");
        // Changes a copy of the named profile, which takes effect only when it is set on the
        // current device.
        profile.portraitSize = c.screen;
        profile.orientation = c.orientation;
        UIDevice::currentDevice().setProfile(profile);
        const CGSize size = YoutubeViewController::getHDSize();
        EXPECT_EQ(size, c.expected) << c.screen.width;
        const std::string page = *YoutubeViewController::playerPage("https://www.youtube.com/embed/abc", size);
        EXPECT_NE(page.find("<iframe width=\"" + c.width + "\" height=\"" + c.height + "\" src=\"https://www.youtube.com/embed/abc\""),
                  std::string::npos)
            << page;
    }
    // The current device is shared, so it gets a plain profile back after the altered ones.
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
}

TEST_F(ViewerTest, ThePlayerPageTakesOnlyWebAddressesAndKeepsThemInTheirAttribute) {
    // These print as 260 and 146, three characters each, which is what the two threes in the
    // length sum below stand for. The 12 taken off are the fields themselves: twice five
    // characters and once two.
    const CGSize size{260, 146.25};
    // The quote in this address would end the src attribute if it went in as it is, and the rest
    // would become markup of the page.
    const std::string page = *YoutubeViewController::playerPage("https://www.youtube.com/embed/x\"><script>alert(1)</script>", size);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("src=\"https://www.youtube.com/embed/x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""), std::string::npos);
    // The 264 characters of the format, its three fields ("%0.0f" twice and "%@") filled.
    EXPECT_EQ(page.size(), 264u - 12 + 3 + 3 + std::string("https://www.youtube.com/embed/x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;").size());
    // Covers three schemes other than web ones, an address with no scheme and an empty one. For
    // each the result is empty and not a page without a video.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "www.youtube.com/embed/x", ""})
        EXPECT_FALSE(YoutubeViewController::playerPage(refused, size)) << refused;
    // The scheme is compared without regard to case, and plain http is accepted as well as https.
    EXPECT_TRUE(YoutubeViewController::playerPage("HTTP://example.com/v", size));

    // A refused address leaves the player's web view empty.
    auto player = YoutubeViewController::initWithUrl("javascript:alert(1)", "Stelvane", size);
    // Asking for the view is what loads it. Without this call the checks below would say nothing
    // about how the address was handled.
    player->view();
    EXPECT_FALSE(player->webView()->isLoading());
    EXPECT_FALSE(player->webView()->URL());
}

TEST_F(ViewerTest, TheVideoPlayerShowsInAPopoverOfThePlayersSize) {
    for (const char* device : {"ipad", "iphone"}) {
        start(device);
        // Taken after start, because the size depends on the device that start has just set up.
        const CGSize size = YoutubeViewController::getHDSize();
        auto player = YoutubeViewController::initWithUrl("https://www.youtube.com/embed/help", "Stelvane", size);
        EXPECT_EQ(player->view()->frame().size, size) << "the web view is the player's size";
        auto popover = PopoverController::initWithViewController(player, false);
        popover->setContentSize({size.width + 20, size.height + 51});
        popover->presentPopoverFromPoint({driver->window().bounds().size.width / 2, 60});
        // The document is tested first: before loading begins, the web view is not loading either,
        // and the wait would end too early.
        ASSERT_TRUE(runUntil([&] { return player->webView()->document() && !player->webView()->isLoading(); }));
        driver->settle();
        // The player's page is built as text and given to the web view, so the view's own address
        // is blank and not that of the video.
        EXPECT_EQ(player->webView()->URL()->absoluteString(), "about:blank");
        driver->snap(std::string("video-") + device + ".png");
        popover->dismissPopover();
        driver->settle();
    }
}

TEST_F(ViewerTest, AWebPageScreenLoadsItsAddressWithoutTheToolbar) {
    FakeBridge server;
    server.serve("/news.html", "text/html", "<html><head><title>News</title></head><body><h1>What is new</h1></body></html>");
    start("iphone");
    auto navigation = screen->navigationController();
    // Shown first, so that finding the bar hidden at the end is the work of the page screen.
    navigation->setToolbarHidden(false);
    auto page = WebViewController::initWithWebUrl(server.baseURL() + "/news.html", "News");
    navigation->pushViewController(page, false);
    // The title comes from the served page, so waiting for it proves that this page arrived and
    // not just that loading stopped.
    ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "News" && !page->webView()->isLoading(); }));
    driver->settle();
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(page->title(), "News");
    driver->snap("web-page-iphone.png");

    auto nowhere = WebViewController::initWithWebUrl("not an address", "Nowhere");
    // Loads the view with text that is no address: no request may start, and the web view keeps no
    // address.
    nowhere->view();
    EXPECT_FALSE(nowhere->webView()->isLoading());
    EXPECT_FALSE(nowhere->webView()->URL());
}

}  // namespace
