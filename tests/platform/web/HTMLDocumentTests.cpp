#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/HTMLTableCell.h"
#include "tests/platform/web/WebTesting.h"
#include "tests/support/PillowPictures.h"
#include "tests/support/ui/UIDriver.h"

namespace {

const NSURL kBase = *NSURL::URLWithString("http://host/reports/page.html");

Bitmap drawn(HTMLDocument& document, CGRect band, CGSize size) {
    Bitmap bitmap(int(size.width), int(size.height));
    CGContext context(bitmap);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(CGRectMake(0, 0, size.width, size.height));
    document.draw(context, band);
    return bitmap;
}

TEST(HTMLDocument, MeasuresItsContentAtTheWidthItIsLaidOutAt) {
    struct Case {
        const char* html;
        double width;
        double height;
    };
    const Case cases[] = {
        {"<body style='margin:0'><div style='height:300px'></div></body>", 500, 300},
        {"<body style='margin:0'><div style='height:120px;margin-top:30px'></div></body>", 500, 150},
        // Scripts and styles take no room, and scripts do not run.
        {"<body style='margin:0'><script>document.write('<div style=\"height:50px\"></div>')</script>"
         "<style>p{}</style><div style='height:10px'></div></body>", 500, 10},
        {"<body style='margin:0'></body>", 500, 0},
    };
    for (const Case& c : cases) {
        HTMLDocument document(c.html, kBase);
        EXPECT_EQ(document.layout(c.width), CGSizeMake(c.width, c.height)) << c.html;
    }
    // Text wraps at the width: narrower is taller, and the same width again changes nothing.
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
    HTMLDocument text("<p>" + words + "</p>", kBase);
    const double wide = text.layout(800).height;
    const double narrow = text.layout(300).height;
    EXPECT_GT(narrow, wide * 2);
    EXPECT_EQ(text.layout(300).height, narrow);
    EXPECT_EQ(text.layoutWidth(), 300);
}

TEST(HTMLDocument, ReadsTheTitleAndResolvesLinksAgainstItsBase) {
    HTMLDocument document(
        "<html><head><title>Sales &amp; orders</title></head><body style='margin:0'>"
        "<a href='../charts/next.html' style='display:block;height:40px'>next</a>"
        "<div style='height:40px'>plain</div>"
        "<a href='https://other.example/x?y=1' style='display:block;height:40px'>away</a></body></html>",
        kBase);
    document.layout(400);
    EXPECT_EQ(document.title(), "Sales & orders");
    EXPECT_EQ(document.linkAt({10, 10}), "http://host/charts/next.html");
    EXPECT_EQ(document.linkAt({10, 50}), std::nullopt);
    EXPECT_EQ(document.linkAt({10, 90}), "https://other.example/x?y=1");
    // A <base> of the page wins over the given base.
    HTMLDocument based("<head><base href='http://elsewhere/a/'></head><body style='margin:0'>"
                       "<a href='b.html' style='display:block;height:40px'>b</a></body>",
                       kBase);
    based.layout(400);
    EXPECT_EQ(based.linkAt({10, 10}), "http://elsewhere/a/b.html");
}

TEST(HTMLDocument, DrawsABandOfThePageWhereItIsAsked) {
    HTMLDocument document("<body style='margin:0'><div style='height:100px;background:#0000ff'></div>"
                          "<div style='height:100px;background:#ff0000'></div>"
                          "<div style='height:100px;background:#00ff00'></div></body>",
                          std::nullopt);
    document.layout(200);
    // The middle band at the top of a 200 x 100 picture: red only.
    Bitmap middle = drawn(document, CGRectMake(0, 100, 200, 100), {200, 100});
    EXPECT_EQ(middle.pixel(100, 2), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(middle.pixel(100, 97), (RGBA8{255, 0, 0, 255}));
    // A band drawn lower down is clipped to its own size: nothing spills below it.
    Bitmap bitmap(200, 300);
    CGContext context(bitmap);
    document.draw(context, CGRectMake(0, 200, 200, 50), {0, 100});
    EXPECT_EQ(bitmap.pixel(100, 120), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(bitmap.pixel(100, 160).a, 0);
    EXPECT_EQ(bitmap.pixel(100, 90).a, 0);
}

TEST(HTMLDocument, DrawsBordersAndGroundsOfBoxesSideBySide) {
    // Each box 40 x 40 at x = 0, 50, 100, 150: like solid sides with a ground; sides of two
    // colours; a rounded box; a ground kept to the content by its clip.
    HTMLDocument document(
        "<body style='margin:0'><div>"
        "<div style='float:left;width:32px;height:32px;border:4px solid #ff0000;background:#0000ff;margin-right:10px'></div>"
        "<div style='float:left;width:32px;height:32px;border:4px solid #ff0000;border-bottom-color:#00ff00;margin-right:10px'></div>"
        "<div style='float:left;width:40px;height:40px;border-radius:12px;background:#0000ff;margin-right:10px'></div>"
        "<div style='float:left;width:20px;height:20px;padding:10px;background:#0000ff;background-clip:content-box'></div>"
        "</div></body>",
        std::nullopt);
    document.layout(200);
    const Bitmap picture = drawn(document, CGRectMake(0, 0, 200, 50), {200, 50});
    const RGBA8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Probe {
        int x, y;
        RGBA8 colour;
        const char* where;
    };
    const Probe probes[] = {
        {1, 1, red, "corner of the solid sides"},     {2, 20, red, "left side"},
        {37, 38, red, "bottom right corner"},         {20, 20, blue, "ground inside the sides"},
        {45, 20, white, "between the boxes"},         {70, 2, red, "top of the two-coloured sides"},
        {70, 38, green, "bottom of the two-coloured sides"}, {70, 20, white, "inside the two-coloured sides"},
        {101, 1, white, "outside the rounded corner"}, {120, 20, blue, "inside the rounded box"},
        {153, 20, white, "padding outside the clip"},  {170, 20, blue, "content inside the clip"},
    };
    for (const Probe& probe : probes) EXPECT_EQ(picture.pixel(probe.x, probe.y), probe.colour) << probe.where;
}

TEST(HTMLDocument, TakesImagesOnlyFromRegisteredURLProtocols) {
    TestImageProtocol::registerOnce();
    TestImageProtocol::serve("logo.png", solidPNG(40, 60));
    TestImageProtocol::serve("broken.png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    // Lines of no height of their own: each one is as tall as its image.
    HTMLDocument document("<body style='margin:0;font-size:0;line-height:0'>"
                          "<div><img src='testimage://logo.png'></div>"
                          "<div><img src='TESTIMAGE://missing.png'></div>"
                          "<div><img src='testimage://broken.png'></div>"
                          "<div><img src='http://host/remote.png'></div>"
                          "<div><img src='chart.png'></div></body>",
                          kBase);
    EXPECT_EQ(document.imageURLs(), (std::vector<std::string>{"testimage://logo.png", "TESTIMAGE://missing.png",
                                                               "testimage://broken.png", "http://host/remote.png",
                                                               "http://host/reports/chart.png"}));
    const double without = document.layout(300).height;
    // The network and plain relative files are nobody's here: only the protocol's three load.
    EXPECT_EQ(document.loadImagesFromURLProtocols(), 3);
    EXPECT_FALSE(document.hasImage("http://host/remote.png"));
    const double with = document.layout(300).height;
    EXPECT_EQ(with - without, 60) << "the logo makes room for itself; the missing and broken images take none";
    Bitmap picture = drawn(document, CGRectMake(0, 0, 300, with), {300, with});
    EXPECT_EQ(picture.pixel(20, 30), (RGBA8{200, 30, 30, 255}));
}

// A report's pictures come through its URL protocols in whatever format they were saved.
TEST(HTMLDocument, ImagesFromURLProtocolsAreDrawnInEveryFormat) {
    TestImageProtocol::registerOnce();
    const std::vector<Bytes> files =
        picturesByPillow({{"GIF", 30, 20, "#0000cc"}, {"JPEG", 30, 20, "#0000cc"}, {"BMP", 30, 20, "#0000cc"}, {"TIFF", 30, 20, "#0000cc"}});
    const char* const names[] = {"chart.gif", "chart.jpg", "chart.bmp", "chart.tiff"};
    std::string body;
    for (std::size_t i = 0; i < files.size(); ++i) {
        TestImageProtocol::serve(names[i], files[i]);
        body += std::string("<div><img src='testimage://") + names[i] + "'></div>";
    }
    HTMLDocument document("<body style='margin:0;font-size:0;line-height:0'>" + body + "</body>", kBase);
    const double without = document.layout(300).height;
    EXPECT_EQ(document.loadImagesFromURLProtocols(), 4);
    const double height = document.layout(300).height;
    EXPECT_EQ(height - without, 80) << "each picture makes room for itself";
    const Bitmap picture = drawn(document, CGRectMake(0, 0, 300, height), {300, height});
    const std::vector<CGRect> images = document.elementRects("img");
    ASSERT_EQ(images.size(), 4u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].size, CGSizeMake(30, 20)) << names[i];
        const RGBA8 pixel = picture.pixel(int(CGRectGetMidX(images[i])), int(CGRectGetMidY(images[i])));
        EXPECT_TRUE(pixel.r < 8 && pixel.g < 8 && pixel.b > 196) << names[i];
    }
}

TEST(HTMLDocument, DrawsAnInlineFrameAsABoxWithItsAddress) {
    HTMLDocument document("<body style='margin:0'><iframe width='320' height='80' src='embed/v1'></iframe></body>", kBase);
    const CGSize size = document.layout(400);
    EXPECT_GE(size.height, 84);  // the height asked for and the box's borders
    EXPECT_LE(size.height, 90);
    Bitmap picture = drawn(document, CGRectMake(0, 0, 400, size.height), {400, size.height});
    // The box's grey ground inside its borders, white beyond its width.
    EXPECT_EQ(picture.pixel(300, 70), (RGBA8{240, 240, 240, 255}));
    EXPECT_EQ(picture.pixel(380, 40), (RGBA8{255, 255, 255, 255}));
    // Its address is written in it: dark pixels along the first line.
    int dark = 0;
    for (int x = 8; x < 200; ++x)
        for (int y = 8; y < 30; ++y) dark += picture.pixel(x, y).r < 128;
    EXPECT_GT(dark, 50);
}

TEST(HTMLDocument, RendersAPageAPersonCanRead) {
    TestImageProtocol::registerOnce();
    TestImageProtocol::serve("logo.png", solidPNG(48, 48, {30, 90, 200, 255}));
    HTMLDocument document(
        "<html><head><title>Orders</title><style>th{background:#336;color:white} td,th{padding:4px 8px}"
        ".note{border:2px solid #c33;border-radius:8px;padding:8px;margin-top:12px}</style></head><body>"
        "<h1><img src='testimage://logo.png'> Orders report</h1>"
        "<p>Generated <b>today</b> for <i>the sales team</i>; see <a href='more.html'>more</a>.</p>"
        "<table style='border-collapse:collapse' border='1'><tr><th>Customer</th><th>Total</th></tr>"
        "<tr><td>Ann &lt;A&amp;B&gt;</td><td>1,250.00</td></tr><tr><td>Bob</td><td>980.50</td></tr></table>"
        "<ul><li>first</li><li>second</li></ul><ol><li>one</li><li>two</li></ol>"
        "<div class='note'>Totals include tax.</div>"
        "<iframe width='300' height='60' src='https://video.example/embed/42'></iframe></body></html>",
        kBase);
    document.loadImagesFromURLProtocols();
    const CGSize size = document.layout(600);
    Bitmap picture = drawn(document, CGRectMake(0, 0, 600, size.height), size);
    EXPECT_TRUE(picture.writePNG(UIDriver::snapDirectory() + "/html_document.png"));
}

// Table cells remember the declaration blocks they have read: cells styled through rules that
// override one another (shorthands and their sides, !important, a block that says a property
// twice, a row's class, CSS variables, inline styles) lay out and draw exactly as when every
// cell reads its blocks itself, on the first page and on a page after it.
TEST(HTMLDocument, TableCellsStyledByManyRulesLookAsWhenEachReadsItsOwn) {
    const std::string page =
        "<html><head><style>"
        "td { padding: 2px 4px; border: 1px solid #CCCCCC; color: #ff0000; color: #0000ff; white-space: pre-wrap; }"
        "td.wide { padding: 12px !important; border-left: 7px dotted #00aa00; }"
        "td { padding: 0; }"
        "tr.alternate td { background-color: #eeffee; }"
        "th { background: #333366; color: white; border: 3px solid black; text-align: right; }"
        "th.first { border-left: 9px solid #ff00ff; background-color: #884400; }"
        "td.v { --gap: 15px; padding-left: var(--gap); }"
        "</style></head><body style='margin:0'><table style='border-collapse:collapse'>"
        "<tr><th class='first' style='width:80px'>One</th><th style='width:120px'>Two</th><th>Three</th></tr>"
        "<tr><td class='wide'>a  b</td><td>c</td><td class='v'>d</td></tr>"
        "<tr class='alternate'><td>e</td><td class='wide v'>f</td><td style='padding:6px;border-bottom:4px solid red'>g</td></tr>"
        "<tr><td>h</td><td>i</td><td class='wide'>j k l m n o p</td></tr>"
        "</table></body></html>";
    struct Look {
        std::vector<CGRect> cells;
        std::vector<std::uint8_t> pixels;
    };
    auto look = [&](bool remembers) {
        HTMLTableCell::setRemembersDeclarations(remembers);
        HTMLDocument document(page, std::nullopt);
        const CGSize size = document.layout(400);
        Look seen{document.elementRects("td"), drawn(document, CGRectMake(0, 0, 400, size.height), size).rgbaBytes()};
        for (const CGRect& rect : document.elementRects("th")) seen.cells.push_back(rect);
        HTMLTableCell::setRemembersDeclarations(true);
        return seen;
    };
    const Look own = look(false);
    ASSERT_EQ(own.cells.size(), 12u);
    for (int pass = 1; pass <= 2; ++pass) {
        const Look remembered = look(true);
        EXPECT_EQ(remembered.cells, own.cells) << "pass " << pass;
        EXPECT_TRUE(remembered.pixels == own.pixels) << "pass " << pass;
    }
}

// A document laid out on another thread (a report page laid out ahead) is drawn here with the
// glyphs its own thread shaped, or, for text it did not keep shaped, with fonts of this thread:
// either way it looks as when laid out and drawn here. Words of many kinds: plain, underlined,
// too long to keep, right-to-left, and characters no font has.
TEST(HTMLDocument, LaidOutOnAnotherThreadItDrawsHereAsWhenLaidOutHere) {
    const std::string page =
        "<html><body style='margin:0;font-family:sans-serif;font-size:13px'>"
        "<p>Plain words, <b>bold ones</b>, <i>slanted</i> and <u>underlined text</u> 12.50</p>"
        "<p><span style='font-family:monospace'>Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</span></p>"
        "<p>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D and \xE6\xBC\xA2\xE5\xAD\x97 and caf\xC3\xA9 <s>struck</s></p>"
        "</body></html>";
    HTMLDocument here(page, std::nullopt);
    const CGSize size = here.layout(300);
    ASSERT_GT(size.height, 40);
    const std::vector<std::uint8_t> expected = drawn(here, CGRectMake(0, 0, 300, size.height), size).rgbaBytes();

    std::unique_ptr<HTMLDocument> elsewhere;
    CGSize laidOut{};
    std::thread([&] {
        elsewhere = std::make_unique<HTMLDocument>(page, std::nullopt);
        laidOut = elsewhere->layout(300);
    }).join();
    EXPECT_EQ(laidOut, size);
    for (int pass = 1; pass <= 2; ++pass)
        EXPECT_TRUE(drawn(*elsewhere, CGRectMake(0, 0, 300, size.height), size).rgbaBytes() == expected) << "pass " << pass;
}

}  // namespace
