/*
 * Exercises the image, property list and XML request operations, the image view loader, and the
 * property list reader and XML parser beneath them. The network cases serve known bytes from a
 * FakeBridge, start an operation and turn the run loop with runUntil until a callback has filled a
 * local variable, which is then checked. The reader and parser cases skip the network and pass
 * bytes straight in. The image view cases share one picture cache, so they empty it before their
 * first load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "bridge/HTTPClient.h"
#include "bridge/ImageRequestOperation.h"
#include "bridge/PropertyListRequestOperation.h"
#include "bridge/PropertyListSerialization.h"
#include "bridge/UIImageView+NetClient.h"
#include "bridge/XMLRequestOperation.h"
#include "platform/ui/UIColor.h"
#include "tests/support/Python.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

// The picture is one flat colour, so the tests tell served pictures apart by their size alone.
// That is why paths compared within a test are given different dimensions.
std::string png(double width, double height) {
    const auto bytes = UIImagePNGRepresentation(UIImage::imageWithColor(CGColor{0.2, 0.4, 0.6, 1}, CGSize{width, height}));
    return std::string(bytes->begin(), bytes->end());
}

// Leaving accept out sets no Accept header at all, so the choice of operation then rests on the
// URL's extension. The URL must parse, because its pointer is dereferenced at once.
NSURLRequest get(const std::string& url, std::optional<std::string> accept = std::nullopt) {
    NSURLRequest request(*NSURL::URLWithString(url));
    if (accept) request.setValue(*accept, "Accept");
    return request;
}

// Records the parser's events as text.
class EventLog : public XMLParserDelegate {
public:
    // Attribute values are written without quotes, in the order in which XMLAttributes iterates,
    // so id="1" in a document becomes id=1 in the log.
    void didStartElement(XMLParser&, const std::string& name, const XMLAttributes& attributes) override {
        text += "<" + name;
        for (const auto& [key, value] : attributes) text += " " + key + "=" + value;
        text += ">";
    }
    // An empty element is logged like any other: <b/> in a document becomes <b></b> here.
    void didEndElement(XMLParser&, const std::string& name) override { text += "</" + name + ">"; }
    // Pieces are joined with nothing between them, so "A & B" reads the same whether the parser
    // reports it in one call or several.
    void foundCharacters(XMLParser&, const std::string& characters) override { text += characters; }
    std::string text;
};

// Every request is put to all three classes, so a row also proves that the classes not expected to
// take it refuse it.
TEST(ResponseOperations, EachOperationClassPicksRequestsByExtensionOrAcceptHeader) {
    struct Case {
        const char* url;
        std::optional<std::string> accept;
        bool image, propertyList, xml;
    };
    // The extension is matched with its case, so logo.PNG is refused. Either sign is enough:
    // icon.cur is taken although its header asks for text/html, and logo.svg is taken once its
    // header lists image/png. Parameters such as q=0.5 or charset=utf-8 do not spoil a match.
    const std::vector<Case> cases = {
        {"http://h/logo.png", std::nullopt, true, false, false},
        {"http://h/logo.PNG", std::nullopt, false, false, false},
        {"http://h/icon.cur", "text/html", true, false, false},
        {"http://h/logo.svg", std::nullopt, false, false, false},
        {"http://h/logo.svg", "image/png, */*;q=0.5", true, false, false},
        {"http://h/settings.plist", std::nullopt, false, true, false},
        {"http://h/settings", "application/x-plist", false, true, false},
        {"http://h/feed.xml", std::nullopt, false, false, true},
        {"http://h/feed", "text/xml; charset=utf-8", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto request = get(c.url, c.accept);
        EXPECT_EQ(ImageRequestOperation::canProcessRequest(request), c.image);
        EXPECT_EQ(PropertyListRequestOperation::canProcessRequest(request), c.propertyList);
        EXPECT_EQ(XMLRequestOperation::canProcessRequest(request), c.xml);
    }
}

// Registering a class changes what the client's factory builds, yet each request must still be one
// that class can process: /logo.png gives an image operation and /feed.xml from the same client
// does not.
TEST(ResponseOperations, AClientWithTheImageClassRegisteredMakesImageOperations) {
    FakeBridge bridge;
    bridge.serve("/logo.png", "image/png", png(4, 4));
    auto client = HTTPClient::clientWithBaseURL(NSURL::URLWithString(bridge.baseURL()));
    ASSERT_TRUE(client->registerHTTPOperationClass(HTTPOperationClass::of<ImageRequestOperation>("ImageRequestOperation")));
    // Starts as nil and so doubles as the sign that the success block has run.
    Value received;
    auto operation = client->HTTPRequestOperationWithRequest(
        client->requestWithMethod("GET", "/logo.png", Value()), [&](const HTTPRequestOperationPtr&, const Value& image) { received = image; },
        nullptr);
    // The class is settled when the operation is made, from the request alone; nothing has been
    // started yet.
    ASSERT_TRUE(std::dynamic_pointer_cast<ImageRequestOperation>(operation));
    operation->start();
    // There is no failure block, so a failed request shows up as this wait not coming true.
    ASSERT_TRUE(runUntil([&] { return !received.isNil(); }));
    ASSERT_TRUE(received.asObjectOf<UIImage>());
    EXPECT_EQ(received.asObjectOf<UIImage>()->bitmap().width(), 4);
    // This operation is built for its class only and is not started, so /feed.xml need not be
    // served.
    EXPECT_FALSE(std::dynamic_pointer_cast<ImageRequestOperation>(
        client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "/feed.xml", Value()), nullptr, nullptr)));
}

// Separates two kinds of bad reply. Bytes that do not decode under an accepted media type still
// count as success, with a null picture; a media type that is not accepted is a failure with an
// error, even though the path ends in .png.
TEST(ResponseOperations, ImageRepliesDecodeOrFailAsTheirTypeSays) {
    FakeBridge bridge;
    bridge.serve("/logo.png", "image/png", png(3, 2));
    bridge.serve("/broken.png", "image/png", "not a picture");
    bridge.serve("/page.png", "text/html", "<html></html>");
    struct Case {
        const char* path;
        bool succeeds;
        bool hasImage;
        long code;
    };
    // A code of 0 means that no error is looked for.
    for (const Case& c : std::vector<Case>{{"/logo.png", true, true, 0}, {"/broken.png", true, false, 0}, {"/page.png", false, false, -1016}}) {
        SCOPED_TRACE(c.path);
        bool done = false, succeeded = false;
        UIImagePtr image;
        std::optional<NSError> error;
        auto operation = std::make_shared<ImageRequestOperation>(get(bridge.baseURL() + c.path));
        operation->setImageScale(2);
        operation->setCompletionBlockWithSuccess(
            ImageRequestOperation::ImageSuccess([&](const ImageRequestOperationPtr&, const UIImagePtr& received) {
                // The wait needs its own flag, since success may bring a null picture: for
                // /broken.png, waiting on the image would not end.
                done = succeeded = true;
                image = received;
            }),
            [&](const HTTPRequestOperationPtr&, const NSError& received) {
                done = true;
                error = received;
            });
        operation->start();
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(succeeded, c.succeeds);
        EXPECT_EQ(image != nullptr, c.hasImage);
        if (image) {
            EXPECT_EQ(image->scale(), 2);
            // The served picture is 3 pixels wide, and at scale 2 that makes 3 / 2 = 1.5 points.
            EXPECT_EQ(image->size().width, 1.5);
            // The scale can still change after the reply: the operation then gives 3 / 1 = 3
            // points for the same bytes.
            operation->setImageScale(1);
            EXPECT_EQ(operation->responseImage()->size().width, 3);
        }
        if (c.code) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
        }
    }

    // A processing block runs before success sees the picture.
    UIImagePtr processed;
    bool processedOnMain = false;
    // The processing block ignores its input and returns a 7x7 picture, so a width of 7 proves
    // that success got the block's result and not the 3x2 picture that was served.
    auto operation = ImageRequestOperation::imageRequestOperationWithRequest(
        get(bridge.baseURL() + "/logo.png"), [](const UIImagePtr& image) { return UIImage::imageWithColor(CGColor{1, 0, 0, 1}, CGSize{7, 7}); },
        [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const UIImagePtr& image) {
            processed = image;
            // Noted inside the callback, because the thread can only be told while it runs.
            processedOnMain = DispatchQueue::isMainThread();
        },
        nullptr);
    operation->start();
    ASSERT_TRUE(runUntil([&] { return processed != nullptr; }));
    EXPECT_EQ(processed->size().width, 7);
    EXPECT_TRUE(processedOnMain);
}

// Loads two pictures into one view in quick succession, then reads the second back from the cache,
// then forces it to be fetched again. The later steps depend on the cache that the first step
// filled.
TEST(ResponseOperations, AnImageViewShowsOnlyItsLatestPictureAndCachesWhatArrived) {
    FakeBridge bridge;
    bridge.serve("/first.png", "image/png", png(2, 2));
    bridge.serve("/second.png", "image/png", png(5, 5));
    // The delay keeps both replies outstanding while the cancellation and the placeholder are
    // checked.
    bridge.setOverride(FakeBridge::Override{.delaySeconds = 0.2});
    // A picture left by an earlier load could be shown at once, with no operation to cancel.
    af_sharedImageCache().removeAllObjects();
    auto view = std::make_shared<UIImageView>();
    // Also the marker for the wait below, which ends when the view holds anything other than this
    // picture.
    const auto placeholder = UIImage::imageWithColor(CGColor{0, 0, 0, 1}, CGSize{1, 1});

    setImageWithURL(view, *NSURL::URLWithString(bridge.baseURL() + "/first.png"), placeholder);
    // Has to be fetched before the second load, which puts its own operation in this place.
    auto first = af_imageRequestOperation(*view);
    setImageWithURL(view, *NSURL::URLWithString(bridge.baseURL() + "/second.png"), placeholder);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->size().width, 5);
    // Waited for separately, because the view may show the picture before it has let go of the
    // operation.
    ASSERT_TRUE(runUntil([&] { return af_imageRequestOperation(*view) == nullptr; }));
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));  // the first picture's late reply too
    // Still 5 after both replies are out; a 2 would mean that the cancelled load had reached the
    // view.
    EXPECT_EQ(view->image()->size().width, 5);
    // The test passed a bare URL, so this header was added by the loader.
    EXPECT_EQ(bridge.requests().back().header("Accept"), "image/*");

    // Cached: shown at once, no request, no operation.
    bridge.setOverride(std::nullopt);
    const std::size_t requestsBefore = bridge.requestCount();
    // A new view has no earlier picture, so what it shows can only come from this call. The checks
    // follow without turning the run loop, which proves that a cached picture is set before the
    // call returns.
    auto other = std::make_shared<UIImageView>();
    setImageWithURL(other, *NSURL::URLWithString(bridge.baseURL() + "/second.png"));
    ASSERT_TRUE(other->image());
    EXPECT_EQ(other->image()->size().width, 5);
    EXPECT_FALSE(af_imageRequestOperation(*other));
    EXPECT_EQ(bridge.requestCount(), requestsBefore);

    // A reload policy passes the cache by; the result is still cached afterwards.
    UIImagePtr reloaded;
    NSURLRequest request(*NSURL::URLWithString(bridge.baseURL() + "/second.png"));
    setImageWithURLRequest(other, request, nullptr,
                           [&](const NSURLRequest&, const NSHTTPURLResponsePtr& response, const UIImagePtr& image) {
                               EXPECT_TRUE(response);
                               reloaded = image;
                           },
                           nullptr, NSURLRequestReloadIgnoringLocalCacheData);
    // The view was showing the cached 5x5 picture; starting a load with a null placeholder clears
    // it straight away.
    EXPECT_FALSE(other->image());
    ASSERT_TRUE(runUntil([&] { return reloaded != nullptr; }));
    // Exactly one more request, although this URL was answered from the cache a moment ago.
    EXPECT_EQ(bridge.requestCount(), requestsBefore + 1);
    EXPECT_FALSE(other->image());  // a success block takes the picture instead of the view
}

// Pillow writes a 16x8 picture, red on the left and blue on the right, in every format the
// operation accepts (and a JPEG whose EXIF turns it a quarter clockwise); the server sends each
// with its media type, and the image view must show it as a person would see it.
TEST(ResponseOperations, AnImageViewShowsAPictureOfEveryAcceptedType) {
    TemporaryDirectory folder;
    // The folder reaches the script as sys.argv[1]. The cursor is the icon's own bytes with the
    // one at index 2 changed, so both hold the same picture. The JPEGs are saved at quality 100
    // without chroma subsampling, to keep red and blue from bleeding into each other.
    const PythonRun made = runPython({"-c", R"(
import os, sys
from PIL import Image
folder = sys.argv[1]
picture = Image.new('RGB', (16, 8), (255, 0, 0))
picture.paste((0, 0, 255), (8, 0, 16, 8))
path = lambda name: os.path.join(folder, name)
for name in ('picture.tif', 'picture.gif', 'picture.png', 'picture.bmp'):
    picture.save(path(name))
picture.save(path('picture.jpg'), quality=100, subsampling=0)
picture.convert('RGBA').save(path('picture.ico'), sizes=[(16, 8)], bitmap_format='bmp')
cursor = bytearray(open(path('picture.ico'), 'rb').read())
cursor[2] = 2
open(path('picture.cur'), 'wb').write(cursor)
exif = Image.Exif()
exif[0x0112] = 6
picture.save(path('turned.jpg'), quality=100, subsampling=0, exif=exif)
)",
                                      folder.string()});
    // Stops here with Python's own message, for example when Pillow is not installed, rather than
    // later on files that do not exist.
    ASSERT_EQ(made.status, 0) << made.errors;
    // Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty
    // string.
    auto read = [&](const char* name) {
        std::ifstream in(folder.path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };

    FakeBridge bridge;
    af_sharedImageCache().removeAllObjects();
    // In the 16x8 picture red covers x 0 to 7 and blue x 8 to 15, so (4, 4) and (12, 4) lie inside
    // one colour each. A quarter turn clockwise brings the left side to the top: turned.jpg is
    // 8x16, with red at (4, 4) and blue at (4, 12).
    const struct {
        const char* file;
        const char* type;
        int width, height;
        CGPoint red, blue;  // where each colour shows, in the picture's pixels
    } cases[] = {
        {"picture.tif", "image/tiff", 16, 8, {4, 4}, {12, 4}},  {"picture.jpg", "image/jpeg", 16, 8, {4, 4}, {12, 4}},
        {"picture.gif", "image/gif", 16, 8, {4, 4}, {12, 4}},   {"picture.png", "image/png", 16, 8, {4, 4}, {12, 4}},
        {"picture.ico", "image/x-icon", 16, 8, {4, 4}, {12, 4}}, {"picture.cur", "image/ico", 16, 8, {4, 4}, {12, 4}},
        {"picture.bmp", "image/bmp", 16, 8, {4, 4}, {12, 4}},   {"turned.jpg", "image/jpeg", 8, 16, {4, 4}, {4, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bridge.serve(std::string("/") + c.file, c.type, read(c.file));
        auto view = std::make_shared<UIImageView>();
        setImageWithURL(view, *NSURL::URLWithString(bridge.baseURL() + "/" + c.file));
        // Waits for the operation to go away, not for a picture, so whether one arrived is a
        // separate check on the next line.
        ASSERT_TRUE(runUntil([&] { return af_imageRequestOperation(*view) == nullptr; }));
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->bitmap().width(), c.width);
        EXPECT_EQ(view->image()->bitmap().height(), c.height);

        // Drawn at one point a pixel.
        view->setFrame(CGRectMake(0, 0, c.width, c.height));
        // The bitmap has the same size as the view's frame, so the table's pixel positions can be
        // used unchanged to sample it.
        Bitmap shown(c.width, c.height);
        CGContext context(shown);
        view->renderInContext(context);
        const RGBA8 atRed = shown.pixel(int(c.red.x), int(c.red.y)), atBlue = shown.pixel(int(c.blue.x), int(c.blue.y));
        // JPEG is lossy, so each channel may be up to 15 levels off: red passes from 241 to 255,
        // and green and blue from 0 to 15. Alpha has to be exactly 255.
        EXPECT_TRUE(atRed.r > 240 && atRed.g < 16 && atRed.b < 16 && atRed.a == 255)
            << int(atRed.r) << "," << int(atRed.g) << "," << int(atRed.b) << "," << int(atRed.a);
        EXPECT_TRUE(atBlue.r < 16 && atBlue.g < 16 && atBlue.b > 240 && atBlue.a == 255)
            << int(atBlue.r) << "," << int(atBlue.g) << "," << int(atBlue.b) << "," << int(atBlue.a);
    }
}

// Python's plistlib writes the document; our reader must give the same values back.
TEST(ResponseOperations, APropertyListReplyArrivesAsValues) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/settings.plist";
    const PythonRun written = runPython({"-c",
                                         "import plistlib, datetime, sys; open(sys.argv[1], 'wb').write(plistlib.dumps({"
                                         "'name': 'Caf\\u00e9 <&>', 'port': 8080, 'big': -9000000000, 'ratio': 2.5, "
                                         "'ssl': True, 'off': False, 'tags': ['a', 'b'], 'blob': bytes(range(5)), "
                                         "'when': datetime.datetime(2024, 2, 29, 13, 45, 7), 'nested': {'empty': [], 'x': {}}}))",
                                         path});
    ASSERT_EQ(written.status, 0) << written.errors;
    std::ifstream in(path, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});

    FakeBridge bridge;
    bridge.serve("/settings.plist", "application/x-plist", document);
    bridge.serve("/broken.plist", "application/x-plist", "<plist><dict><key>a</key></dict></plist>");
    bridge.serve("/empty.plist", "application/x-plist", "");
    struct Result {
        bool done = false, succeeded = false;
        Value plist;
        std::optional<NSError> error;
        std::uint64_t format = 0;
    };
    // Makes the asynchronous operation look like a plain call. The blocks write to the local
    // result by reference, so the wait must have ended before it is returned.
    const auto fetch = [&](const std::string& path) {
        Result result;
        auto operation = PropertyListRequestOperation::propertyListRequestOperationWithRequest(
            get(bridge.baseURL() + path),
            [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value& plist) {
                result.done = result.succeeded = true;
                result.plist = plist;
            },
            [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const NSError& error, const Value&) {
                result.done = true;
                result.error = error;
            });
        operation->start();
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this lambda returns a Result.
        EXPECT_TRUE(runUntil([&] { return result.done; }));
        result.format = operation->propertyListFormat();
        return result;
    };

    const Result good = fetch("/settings.plist");
    ASSERT_TRUE(good.succeeded) << (good.error ? good.error->description() : "");
    EXPECT_EQ(good.format, 100u);
    const Value& plist = good.plist;
    EXPECT_EQ(plist["name"], Value("Caf\xc3\xa9 <&>"));
    EXPECT_EQ(plist["port"], Value(8080));
    // Does not fit in 32 bits, so it shows that integers are read at full width.
    EXPECT_EQ(plist["big"], Value(-9000000000LL));
    EXPECT_EQ(plist["ratio"], Value(2.5));
    EXPECT_EQ(plist["ssl"], Value(true));
    EXPECT_EQ(plist["off"], Value(false));
    EXPECT_EQ(plist["tags"], Value::array({"a", "b"}));
    EXPECT_EQ(plist["blob"], Value(Bytes{0, 1, 2, 3, 4}));
    // These are the seconds since 1970 for 2024-02-29 13:45:07 read as UTC: 1709164800 for the
    // start of that day plus 49507. The Python value carries no time zone.
    EXPECT_EQ(plist["when"], Value(Date{1709214307}));
    // Empty containers must come back as empty containers and not as nil.
    EXPECT_EQ(plist["nested"], Value::dictionary({{"empty", Value(Array{})}, {"x", Value(Dictionary{})}}));

    const Result broken = fetch("/broken.plist");
    EXPECT_FALSE(broken.succeeded);
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->code(), 3840);

    // An empty body is not a malformed one: it succeeds with a nil value, while the document with
    // a missing value above fails.
    const Result empty = fetch("/empty.plist");
    EXPECT_TRUE(empty.succeeded);
    EXPECT_TRUE(empty.plist.isNil());
}

// Each document is well-formed XML, so it is the property list rules that must refuse it, with no
// value returned and an error filled in.
TEST(PropertyListSerialization, ValuesOutOfTheirPlaceAreRefusedNotRead) {
    // In order: an element inside a key, inside a string and inside an integer; a key without a
    // value; a value without a key; a key outside a dictionary; and two values at the top.
    const char* documents[] = {
        "<plist><dict><key>a<array/></key><string>x</string></dict></plist>",
        "<plist><dict><key>a</key><string><dict/></string></dict></plist>",
        "<plist><array><integer><array><string>x</string></array></integer></array></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><key>a</key></plist>",
        "<plist><string>a</string><string>b</string></plist>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // New for each document, so a code left by the previous one cannot satisfy the check.
        NSError error;
        const std::string text(document);
        const Value plist = PropertyListSerialization::propertyListWithData(Bytes(text.begin(), text.end()), 0, nullptr, &error);
        EXPECT_TRUE(plist.isNil());
        EXPECT_EQ(error.code(), 3840);
    }
}

// The operation hands over a parser that has not run yet; the receiver sets a delegate and calls
// parse itself.
TEST(ResponseOperations, AnXMLReplyComesAsAParserReadyToRun) {
    FakeBridge bridge;
    bridge.serve("/feed.xml", "text/xml", R"(<?xml version="1.0" encoding="UTF-8"?><feed lang='en'><item id="1">A &amp; B</item></feed>)");
    bridge.serve("/empty.xml", "application/xml", "");
    for (const char* path : {"/feed.xml", "/empty.xml"}) {
        SCOPED_TRACE(path);
        bool done = false;
        XMLParserPtr parser;
        auto operation = XMLRequestOperation::XMLParserRequestOperationWithRequest(
            get(bridge.baseURL() + path),
            [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const XMLParserPtr& received) {
                done = true;
                parser = received;
            },
            nullptr);
        operation->start();
        ASSERT_TRUE(runUntil([&] { return done; }));
        // An empty body still reaches the success block, but with no parser, so there is nothing
        // to run.
        if (std::string(path) == "/empty.xml") {
            EXPECT_FALSE(parser);
            continue;
        }
        ASSERT_TRUE(parser);
        auto log = std::make_shared<EventLog>();
        // Must come before parse, which reports its events while it runs.
        parser->setDelegate(log);
        EXPECT_TRUE(parser->parse());
        // The XML declaration leaves no event, single and double quotes give the same attribute
        // value, and &amp; arrives as &.
        EXPECT_EQ(log->text, "<feed lang=en><item id=1>A & B</item></feed>");
    }
}

TEST(XMLParser, ReportsTheDocumentAsEventsAndRefusesWhatIsNotWellFormed) {
    struct Case {
        const char* document;
        const char* events;  // nullptr: an error
    };
    // In the second row the references &lt; &#65; &#x42; &apos; decode to <AB', while &amp; inside
    // CDATA stays as written; the DOCTYPE and the comment give no text. The third row starts with
    // a byte order mark and has line breaks outside the root, which are not reported either. The
    // refused rows include crossed tags, a second root, an undeclared entity, a repeated
    // attribute, invalid UTF-8, another declared encoding and empty input.
    const std::vector<Case> cases = {
        {"<a>x<b/>y</a>", "<a>x<b></b>y</a>"},
        {"<!DOCTYPE a [<!ENTITY e 'z'>]><!-- c --><a t=\"&lt;&#65;&#x42;&apos;\"><![CDATA[<raw>&amp;]]></a>", "<a t=<AB'><raw>&amp;</a>"},
        {"\xEF\xBB\xBF<?xml version='1.0'?>\n<a>\xc3\xa9</a>\n", "<a>\xc3\xa9</a>"},
        {"<a><b></a></b>", nullptr},
        {"<a></a><b></b>", nullptr},
        {"<a>&e;</a>", nullptr},
        {"<a x='1' x='2'/>", nullptr},
        {"<a x=1/>", nullptr},
        {"<a>\xff</a>", nullptr},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", nullptr},
        {"text<a/>", nullptr},
        {"<a>", nullptr},
        {"", nullptr},
        {"<a>&#0;</a>", nullptr},
        {"<a><!-- unterminated </a>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const std::string document = c.document;
        XMLParser parser(Bytes(document.begin(), document.end()));
        auto log = std::make_shared<EventLog>();
        parser.setDelegate(log);
        const bool parsed = parser.parse();
        EXPECT_EQ(parsed, c.events != nullptr);
        // After a refusal the log is not compared, since events from before the error may already
        // be in it.
        if (c.events) EXPECT_EQ(log->text, c.events);
        else EXPECT_TRUE(parser.parserError());
    }
    // Deep nesting is refused, not followed down.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    XMLParser parser(Bytes(deep.begin(), deep.end()));
    EXPECT_FALSE(parser.parse());
}

}  // namespace
