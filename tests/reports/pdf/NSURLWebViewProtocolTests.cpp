/*
 * Checks the URL protocol that serves images to report pages through two schemes of their own, one
 * for the app bundle and one for the Documents folder. The first test drives the protocol
 * directly, with a client that records the callbacks, over good, missing, escaping and foreign
 * addresses. The second registers the protocol and follows a picture from a file through an HTML
 * page to a drawn pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/Bitmap.h"
#include "platform/web/HTMLDocument.h"
#include "reports/pdf/NSURLWebViewProtocol.h"
#include "tests/reports/pdf/ReportTesting.h"

namespace {

// Joins the callbacks into one string, so a single comparison checks their order and that none is
// repeated.
class Recorder final : public NSURLProtocolClient {
public:
    void URLProtocolDidReceiveResponse(NSURLProtocol&, const NSURLResponsePtr&, NSURLCacheStoragePolicy policy) override {
        events += "response ";
        cacheable = policy != NSURLCacheStoragePolicy::NotAllowed;
    }
    void URLProtocolDidLoadData(NSURLProtocol&, const Bytes& data) override {
        events += "data ";
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    void URLProtocolDidFinishLoading(NSURLProtocol&) override { events += "finish"; }
    void URLProtocolDidFailWithError(NSURLProtocol&, const NSError&) override { events += "fail"; }
    std::string events;
    Bytes bytes;
    // Starts as true so that the test sees false only if a response arrived and forbade caching.
    bool cacheable = true;
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(NSURLWebViewProtocol, AnswersTheTwoImageSchemesFromTheirFoldersOnly) {
    FreshReportHome home;
    TemporaryDirectory bundle;
    // The main bundle is shared by the whole process; its path is kept here to be put back at the
    // end.
    const std::string resources = NSBundle::mainBundle().resourcePath();
    NSBundle::mainBundle().setResourcePath(bundle.string());
    writeFile(bundle.path() / "images" / "logo.png", "logo bytes");
    writeFile(std::filesystem::path(home.documents()) / "charts" / "sales.png", "sales bytes");
    writeFile(home.directory().path() / "Library" / "secret.png", "private");
    // The name begins with the bundle folder's own, so comparing paths as plain strings would take
    // it for inside: /tmp/b is a prefix of /tmp/b-outside.png.
    writeFile(bundle.path().parent_path() / (bundle.path().filename().string() + "-outside.png"), "outside");

    struct Case {
        const char* address;
        bool claimed;
        const char* bytes;
    };
    // Must outlive the table below, which holds only a pointer to its characters.
    const std::string outside = "bundleimage://../" + bundle.path().filename().string() + "-outside.png";
    const Case cases[] = {
        {"bundleimage://logo.png", true, "logo bytes"},
        {"documentsimage://charts/sales.png", true, "sales bytes"},
        // The scheme is claimed in any case, but only its own spelling is cut from the name.
        {"BUNDLEIMAGE://logo.png", true, ""},
        {"bundleimage://missing.png", true, ""},
        // Names leading out of their folder read nothing.
        {"documentsimage://../Library/secret.png", true, ""},
        {"documentsimage://charts/../../Library/secret.png", true, ""},
        {outside.c_str(), true, ""},
        {"http://example.com/logo.png", false, ""},
        {"file:///etc/passwd", false, ""},
    };
    for (const Case& c : cases) {
        auto url = NSURL::URLWithString(c.address);
        ASSERT_TRUE(url) << c.address;
        NSURLRequest request(*url);
        // The scheme alone decides the claim: names that are missing or lead out of the folder are
        // claimed too, and then answered with no bytes.
        EXPECT_EQ(NSURLWebViewProtocol::canInitWithRequest(request), c.claimed) << c.address;
        if (!c.claimed) continue;
        auto recorder = std::make_shared<Recorder>();
        NSURLWebViewProtocol protocol(request, recorder);
        protocol.startLoading();
        // Read right after startLoading with no run loop between, so loading must be synchronous.
        // An image that cannot be read still gets the full sequence, not a failure.
        EXPECT_EQ(recorder->events, "response data finish") << c.address;
        EXPECT_FALSE(recorder->cacheable);
        EXPECT_EQ(std::string(recorder->bytes.begin(), recorder->bytes.end()), c.bytes) << c.address;
    }

    std::string name, extension, prefix = "kept";
    // The name keeps its folder, the extension loses its dot, and the prefix passed in is
    // overwritten by the scheme. No client is needed for this.
    NSURLWebViewProtocol(NSURLRequest(*NSURL::URLWithString("documentsimage://charts/sales.png")), nullptr)
        .extractFileName(name, extension, prefix);
    EXPECT_EQ(name, "charts/sales");
    EXPECT_EQ(extension, "png");
    EXPECT_EQ(prefix, "documentsimage");
    NSBundle::mainBundle().setResourcePath(resources);
}

// A report page shows a picture from the Documents folder through its scheme.
TEST(NSURLWebViewProtocol, ReportPagesShowDocumentsImages) {
    FreshReportHome home;
    Bitmap red(4, 4);
    {
        // The block ends the drawing context before the bitmap is encoded.
        CGContext paint(red);
        paint.setFillColor({1, 0, 0, 1});
        paint.fillRect(CGRectMake(0, 0, 4, 4));
    }
    const Bytes png = red.encodePNG().value();
    std::ofstream(home.documents() + "/red.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Has to come before the page loads its images, which finds the protocol through this
    // registration.
    NSURLWebViewProtocol::registerProtocol();
    HTMLDocument page("<body style='margin:0'><img src='documentsimage://red.png' width='40' height='40'></body>", std::nullopt);
    EXPECT_EQ(page.loadImagesFromURLProtocols(), 1);
    // Layout follows loading, and drawing follows layout.
    page.layout(100);
    Bitmap drawn(100, 60);
    CGContext context(drawn);
    page.draw(context, CGRectMake(0, 0, 100, 60));
    // Without a margin the picture covers 0 to 40 both ways, so this pixel is at its centre, clear
    // of edges softened by scaling 4 pixels up to 40.
    EXPECT_EQ(drawn.pixel(20, 20), (RGBA8{255, 0, 0, 255}));
}

}  // namespace
