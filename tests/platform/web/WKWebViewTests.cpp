/*
 * Puts a web view through loading, link following, history, refusal, failure, image fetching and
 * printing, then checks the pixels it draws on a simulated iPad. Loads finish on later run loop
 * turns, so a test starts one, spins the loop until a condition holds and only then looks at the
 * view. The fixture tests share a 600 by 400 view and a delegate whose log and running count of
 * finished loads serve as both the wait condition and the evidence. Pages come from strings or
 * from a local fake server, which can hold a reply back or close the connection.
 */
#include <gtest/gtest.h>

#include "platform/web/UIPrintPageRenderer.h"
#include "platform/web/WKWebView.h"
#include "platform/ui/UIGraphicsPDF.h"
#include "tests/platform/web/WebTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/PillowPictures.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/support/ui/UIDriver.h"

#include <fstream>

namespace {

// Records what the web view tells it, in order.
class Recorder final : public WKNavigationDelegate {
public:
    // One string per callback, in call order. Tests compare the whole list, its last entry or its
    // length, so a callback that comes twice, late or out of turn shows up.
    std::vector<std::string> events;
    // The error of the latest failure, provisional or not. It stays empty until one arrives, which
    // lets a test wait on it.
    std::optional<NSError> error;
    bool refuseLinks = false;
    // Counts up over the whole life of the fixture and is not reset between loads.
    int finished = 0;

    // The decision is logged before the answer is given, so a refused link still leaves its
    // "decide" entry.
    WKNavigationActionPolicy webViewDecidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& action) override {
        events.push_back("decide " + action.request.URL().absoluteString());
        return refuseLinks ? WKNavigationActionPolicy::Cancel : WKNavigationActionPolicy::Allow;
    }
    // The suffix samples isLoading() at the moment of the call, so an expected "start loading"
    // also checks that the view already counts as loading when its delegate hears of the start.
    void webViewDidStartProvisionalNavigation(WKWebView& view, const WKNavigationPtr&) override {
        events.push_back(std::string("start") + (view.isLoading() ? " loading" : ""));
    }
    void webViewDidCommitNavigation(WKWebView&, const WKNavigationPtr&) override { events.push_back("commit"); }
    // The title is read inside the callback, so the entry shows that it is already set when the
    // finish is announced.
    void webViewDidFinishNavigation(WKWebView& view, const WKNavigationPtr&) override {
        events.push_back("finish " + view.title());
        ++finished;
    }
    void webViewDidFailNavigation(WKWebView&, const WKNavigationPtr&, const NSError& e) override {
        events.push_back("fail");
        error = e;
    }
    // Logged apart from "fail", so that a test can tell a load that broke before its commit from
    // one that broke after it.
    void webViewDidFailProvisionalNavigation(WKWebView&, const WKNavigationPtr&, const NSError& e) override {
        events.push_back("fail provisional");
        error = e;
    }
};

struct WebViewFixture : ::testing::Test {
    std::shared_ptr<WKWebView> view = std::make_shared<WKWebView>(CGRectMake(0, 0, 600, 400));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    void SetUp() override { view->setNavigationDelegate(recorder); }
    // The count is a total since the fixture was built, not a number of further loads: a test's
    // second load waits for 2. A load that fails does not raise it, so the failure test waits on
    // the events or the error instead.
    bool waitForFinish(int count = 1) {
        return runUntil([&] { return recorder->finished >= count && !view->isLoading(); });
    }
};

// The zero body margin makes sizes predictable: a 900-pixel div gives a content height of exactly
// 900, and a block at the top of the body starts at the origin, where the taps aim. Title and body
// go in unescaped, so the body may be markup.
std::string page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + body + "</body></html>";
}

TEST_F(WebViewFixture, LoadsTextOnALaterTurnAndTellsItsDelegateInOrder) {
    auto navigation = view->loadHTMLString(page("Hello", "<div style='height:900px'>hi</div>"), NSURL::URLWithString("http://base/"));
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(recorder->events.empty()) << "nothing is told from inside the call";
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start loading", "commit", "finish Hello"}));
    EXPECT_EQ(view->title(), "Hello");
    EXPECT_EQ(view->URL()->absoluteString(), "http://base/");
    // The width is the view's own 600; the height is the div's 900, more than the view's 400.
    EXPECT_EQ(view->scrollView()->contentSize(), CGSizeMake(600, 900));
    // Without a base the page's URL is blank.
    view->loadHTMLString("<p>x</p>", std::nullopt);
    // The first load has already brought the count to 1, so the second is awaited as 2.
    ASSERT_TRUE(waitForFinish(2));
    EXPECT_EQ(view->URL()->absoluteString(), "about:blank");
}

// The first two pages open with a link 100 pixels high, so a tap at (20, 20) hits it. Going back,
// going forward and reloading finish like any other load, and therefore the awaited count rises by
// one at each step, from 1 to 8.
TEST_F(WebViewFixture, FollowsLinksAndWalksItsHistoryOverTheNetwork) {
    FakeBridge server;
    server.serve("/one.html", "text/html", page("One", "<a href='two.html' style='display:block;height:100px'>to two</a>"));
    // The title is sent with single 0xE9 bytes, which are valid Latin-1 but not valid UTF-8. It
    // can only come out right if the charset in the reply's header is used to decode the page.
    server.serve("/two.html", "text/html; charset=iso-8859-1",
                 page("Two \xE9t\xE9", "<a href='/three.html' style='display:block;height:100px'>to three</a>"));
    server.serve("/three.html", "text/html", page("Three", "end"));
    view->loadRequest(NSURLRequest(*NSURL::URLWithString(server.baseURL() + "/one.html")));
    ASSERT_TRUE(waitForFinish(1));
    EXPECT_FALSE(view->canGoBack());

    view->tapAt({20, 20});
    ASSERT_TRUE(waitForFinish(2));
    EXPECT_EQ(view->title(), "Two \xC3\xA9t\xC3\xA9") << "Latin-1 named by the reply becomes UTF-8";
    EXPECT_EQ(view->URL()->absoluteString(), server.baseURL() + "/two.html");
    view->tapAt({20, 20});
    ASSERT_TRUE(waitForFinish(3));
    EXPECT_EQ(view->title(), "Three");
    // One and Two lie behind the current page, which is not itself part of the back list.
    EXPECT_EQ(view->backForwardList().backList().size(), 2u);

    // The history is One, Two, Three with Three current. The first step back lands on Two, which
    // has a neighbour on either side; the second lands on One, with nothing behind it.
    view->goBack();
    ASSERT_TRUE(waitForFinish(4));
    EXPECT_EQ(view->URL()->absoluteString(), server.baseURL() + "/two.html");
    EXPECT_TRUE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    view->goBack();
    ASSERT_TRUE(waitForFinish(5));
    EXPECT_EQ(view->title(), "One");
    EXPECT_FALSE(view->canGoBack());
    view->goForward();
    ASSERT_TRUE(waitForFinish(6));
    EXPECT_EQ(view->title(), "Two \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(view->backForwardList().backItem()->title(), "One");

    // A new page from the middle of the history drops what lay ahead.
    view->loadHTMLString(page("Fresh", ""), std::nullopt);
    ASSERT_TRUE(waitForFinish(7));
    EXPECT_FALSE(view->canGoForward());
    // The load started from Two, so One and Two now lie behind Fresh and Three is gone.
    EXPECT_EQ(view->backForwardList().backList().size(), 2u);
    // And a reload shows the same page again without a new entry.
    view->reload();
    ASSERT_TRUE(waitForFinish(8));
    EXPECT_EQ(view->title(), "Fresh");
    // A reload that added an entry would put Fresh behind itself and make this 3.
    EXPECT_EQ(view->backForwardList().backList().size(), 2u);
}

TEST_F(WebViewFixture, ALinkTheDelegateRefusesIsNotFollowed) {
    view->loadHTMLString(page("Here", "<a href='http://elsewhere/' style='display:block;height:50px'>away</a>"), std::nullopt);
    ASSERT_TRUE(waitForFinish());
    // Set only once the page is in place, so that the refusal applies to the tap that follows.
    recorder->refuseLinks = true;
    view->tapAt({10, 10});
    view->tapAt({10, 200});  // not on a link
    // The decision being the last entry proves two things: no "start" followed the refusal, and
    // the second tap, below the 50-pixel link, asked for no decision about another address.
    EXPECT_EQ(recorder->events.back(), "decide http://elsewhere/");
    EXPECT_FALSE(view->isLoading());
}

// Two loads of the same address: one is stopped while the server holds its reply, the other loses
// its connection. The first must end in silence, the second in a provisional failure.
TEST_F(WebViewFixture, StopDropsALoadAndFailuresReachTheDelegate) {
    FakeBridge server;
    server.serve("/slow.html", "text/html", page("Slow", ""));
    FakeBridge::Override slow;
    slow.held = true;
    server.setOverride(slow);
    view->loadRequest(NSURLRequest(*NSURL::URLWithString(server.baseURL() + "/slow.html")));
    // Waits for the start to be told, so that the stop hits a load under way and not one still
    // waiting for its turn.
    ASSERT_TRUE(runUntil([&] { return !recorder->events.empty(); }));
    EXPECT_TRUE(view->isLoading());
    view->stopLoading();
    EXPECT_FALSE(view->isLoading());
    // Not even the reply the server sends later.
    server.releaseHeld();
    // Keeps the loop running until the server has answered, which gives the late reply its chance
    // to reach the view. Checking straight after the release would prove nothing.
    ASSERT_TRUE(runUntilIdle([&] { return server.answeredAll(); }));
    // The one entry is the start: stopping reports neither a finish nor a failure.
    EXPECT_EQ(recorder->events.size(), 1u);

    FakeBridge::Override dropped;
    dropped.closeConnection = true;
    server.setOverride(dropped);
    // Without this the start of the stopped load would still head the list compared below.
    recorder->events.clear();
    view->loadRequest(NSURLRequest(*NSURL::URLWithString(server.baseURL() + "/slow.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->error.has_value(); }));
    // The connection closes before any page arrives, so there is no commit and the failure is the
    // provisional one.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start loading", "fail provisional"}));
    EXPECT_EQ(recorder->error->domain(), "NSURLErrorDomain");
    EXPECT_FALSE(view->isLoading());
}

// Loads the same two pictures from a page with a file base and from a page off the server. The
// server's request count shows who reached the network, and the content heights show which
// pictures took up room.
TEST_F(WebViewFixture, ImagesComeFromURLProtocolsAndOnlyANetworkPageReachesTheNetwork) {
    TestImageProtocol::registerOnce();
    TestImageProtocol::serve("photo.png", solidPNG(50, 70));
    FakeBridge server;
    // The length is passed explicitly because PNG data contains zero bytes. Pointer and length
    // come from two separate temporaries, both alive until the declaration ends, so the two calls
    // must encode to the same number of bytes.
    const std::string png(reinterpret_cast<const char*>(solidPNG(30, 40).data()), solidPNG(30, 40).size());
    server.serve("/remote.png", "image/png", png);
    server.serve("/page.html", "text/html",
                 page("Net", "<div style='font-size:0;line-height:0'><img src='/remote.png'></div>"
                             "<div style='font-size:0;line-height:0'><img src='testimage://photo.png'></div>"));
    // A page from text with a file base: the protocol's image, never the network's.
    const std::string remote = server.baseURL() + "/remote.png";
    // Zero font size and line height keep text spacing out of the wrappers, so that only the
    // pictures add to the page's height.
    view->loadHTMLString(page("Local", "<div style='font-size:0;line-height:0'><img src='" + remote + "'></div>"
                                       "<div style='font-size:0;line-height:0'><img src='testimage://photo.png'></div>"),
                         NSURL::fileURLWithPath("/tmp/bundle", true));
    ASSERT_TRUE(waitForFinish(1));
    EXPECT_TRUE(view->document()->hasImage("testimage://photo.png"));
    EXPECT_EQ(server.requestCount(), 0u);
    const double local = view->scrollView()->contentSize().height;

    view->loadRequest(NSURLRequest(*NSURL::URLWithString(server.baseURL() + "/page.html")));
    ASSERT_TRUE(waitForFinish(2));
    EXPECT_EQ(server.requestCount(), 2u) << "the page and its image";
    // Both pages show the 70-pixel protocol picture, so the difference is the height of
    // remote.png, 40, which only the network page could fetch.
    EXPECT_EQ(view->scrollView()->contentSize().height - local, 40);
}

TEST_F(WebViewFixture, PrintsItsPageIntoPDFPagesWithHeadersAndFooters) {
    view->loadHTMLString(page("Print", "<div style='height:1500px;background:#ccc'>content</div>"), std::nullopt);
    ASSERT_TRUE(waitForFinish());

    // A paper one point high makes one page per point of content.
    struct Measurer : UIPrintPageRenderer {
        // The paper's height of 1 is what turns the page count into a measure of content height:
        // 1500 points make 1500 pages.
        double width = 800;
        CGRect paperRect() const override { return CGRectMake(0, 0, width, 1); }
    } measurer;
    measurer.addPrintFormatter(view->viewPrintFormatter(), 0);
    measurer.prepareForDrawingPages({0, 1});
    EXPECT_EQ(measurer.numberOfPages(), 1500);

    struct Pages : UIPrintPageRenderer {
        // The overrides below draw nothing. They note the page index and the rectangle they are
        // handed, so that the layout can be checked after printing.
        std::vector<std::pair<int, CGRect>> headers, footers;
        CGRect paperRect() const override { return CGRectMake(0, 0, 800, 1000); }
        // An inset of 20 on every side of 800 by 1000 leaves 760 by 960, starting at (20, 20).
        CGRect printableRect() const override { return CGRectInset(paperRect(), 20, 20); }
        void drawHeaderForPageAtIndex(int index, CGRect rect) override { headers.emplace_back(index, rect); }
        void drawFooterForPageAtIndex(int index, CGRect rect) override { footers.emplace_back(index, rect); }
    } renderer;
    renderer.setHeaderHeight(100);
    renderer.setFooterHeight(60);
    renderer.addPrintFormatter(view->viewPrintFormatter(), 0);
    // 960 printable, 800 left for content: 1500 points take two pages.
    EXPECT_EQ(renderer.numberOfPages(), 2);
    auto data = std::make_shared<Bytes>();
    UIGraphicsBeginPDFContextToData(data, CGRectMake(0, 0, 800, 1000));
    EXPECT_EQ(UIGraphicsGetPDFContextBounds(), CGRectMake(0, 0, 800, 1000));
    for (int i = 0; i < renderer.numberOfPages(); ++i) {
        // A page has to be begun before anything is drawn on it, and the context ended before the
        // bytes are used as a finished document.
        UIGraphicsBeginPDFPage();
        renderer.drawPageAtIndex(i, renderer.paperRect());
    }
    UIGraphicsEndPDFContext();
    // Headers start at the top of the printable area and span its 760 points. The footer's top is
    // the printable bottom less its height: 980 - 60 = 920.
    EXPECT_EQ(renderer.headers, (std::vector<std::pair<int, CGRect>>{{0, CGRectMake(20, 20, 760, 100)}, {1, CGRectMake(20, 20, 760, 100)}}));
    EXPECT_EQ(renderer.footers.back(), (std::pair<int, CGRect>{1, CGRectMake(20, 920, 760, 60)}));
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/print.pdf";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before pdfinfo opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    const std::string info = commandOutput("pdfinfo '" + path + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // Finding the word shows that the page was written as text and not as a picture of it.
    EXPECT_NE(commandOutput("pdftotext '" + path + "' -").find("content"), std::string::npos);
}

TEST(WKWebViewOnScreen, DrawsItsPageOnTheDisplayCycleAndScrolls) {
    UIDriver driver("ipad");
    auto controller = std::make_shared<UIViewController>();
    auto view = std::make_shared<WKWebView>(CGRectMake(0, 0, 1024, 768));
    controller->setView(view);
    driver.setRoot(controller);
    std::string rows;
    for (int i = 1; i <= 60; ++i)
        rows += "<tr><td>Row " + std::to_string(i) + "</td><td style='background:" + (i % 2 ? "#eef" : "#fff") +
                "'>value " + std::to_string(i * 17) + "</td></tr>";
    view->loadHTMLString(page("Rows", "<h1 style='background:#cc3333;color:white;margin:0;padding:10px'>Sixty rows</h1>"
                                      "<table border='1' style='border-collapse:collapse;width:100%'>" + rows + "</table>"),
                         std::nullopt);
    // There is no recorder here, so the loading flag is the only signal. It is raised within the
    // load call itself, so this wait cannot end before the load has begun.
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    driver.settle();
    // The heading has no margin and starts at the top, with its words at the left, so (500, 10)
    // falls on plain background: #cc3333 is 204, 51, 51.
    EXPECT_EQ(driver.pixelAt(500, 10), (RGBA8{204, 51, 51, 255}));
    driver.snap("web_view_top.png");
    view->scrollView()->setContentOffset({0, 600});
    driver.settle();
    EXPECT_NE(driver.pixelAt(500, 10), (RGBA8{204, 51, 51, 255})) << "the heading has scrolled away";
    driver.snap("web_view_scrolled.png");
}

// A page from the network holding one picture of each format the decoder reads: each is drawn
// where the page puts it, in its own colour.
TEST(WKWebViewOnScreen, DrawsThePicturesOfEveryFormatThePageHolds) {
    // The colour is written twice, as text for the encoder and as the pixel expected on screen.
    // The two must be changed together.
    const struct {
        const char* format;
        const char* name;
        const char* colour;  // web-safe, so that the GIF's palette keeps it
        RGBA8 drawn;
    } kinds[] = {
        {"PNG", "/a.png", "#cc0000", {204, 0, 0, 255}},   {"GIF", "/b.gif", "#009900", {0, 153, 0, 255}},
        {"BMP", "/c.bmp", "#0000cc", {0, 0, 204, 255}},   {"TIFF", "/d.tiff", "#cccc00", {204, 204, 0, 255}},
        {"JPEG", "/e.jpg", "#009999", {0, 153, 153, 255}},
    };
    std::vector<PillowPicture> wanted;
    for (const auto& kind : kinds) wanted.push_back({kind.format, 60, 40, kind.colour});
    const std::vector<Bytes> files = picturesByPillow(wanted);
    FakeBridge server;
    std::string images;
    // Pictures are matched to kinds by index here and again after drawing, so the order of kinds,
    // files and img elements has to stay the same.
    for (std::size_t i = 0; i < files.size(); ++i) {
        server.serve(kinds[i].name, "", std::string(files[i].begin(), files[i].end()));
        images += std::string("<p style='margin:8px'><img src='") + kinds[i].name + "'></p>";
    }
    server.serve("/pictures.html", "text/html", page("Pictures", images));

    UIDriver driver("ipad");
    auto controller = std::make_shared<UIViewController>();
    auto view = std::make_shared<WKWebView>(CGRectMake(0, 0, 1024, 768));
    controller->setView(view);
    driver.setRoot(controller);
    view->loadRequest(NSURLRequest(*NSURL::URLWithString(server.baseURL() + "/pictures.html")));
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    driver.settle();
    driver.snap("web_view_pictures.png");
    const std::vector<CGRect> drawn = view->document()->elementRects("img");
    // Must stop the test on a mismatch, since the loop below indexes kinds by the number of
    // rectangles found.
    ASSERT_EQ(drawn.size(), std::size(kinds));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(kinds[i].format);
        // Converting to a null view gives window coordinates, which are what the driver reads
        // pixels in.
        const CGRect onScreen = view->convertRectToView(drawn[i], nullptr);
        // The img tags name no size, so 60 by 40 can only come from the decoded picture.
        EXPECT_EQ(onScreen.size.width, 60);
        EXPECT_EQ(onScreen.size.height, 40);
        const RGBA8 middle = driver.pixelAt(CGRectGetMidX(onScreen), CGRectGetMidY(onScreen));
        // JPEG is lossy, so a channel may be off by up to 4. The middle is sampled to stay clear
        // of the edges, and alpha is not compared.
        for (auto [actual, expected] : {std::pair{middle.r, kinds[i].drawn.r}, {middle.g, kinds[i].drawn.g}, {middle.b, kinds[i].drawn.b}})
            EXPECT_NEAR(actual, expected, 4);
    }
}

}  // namespace
