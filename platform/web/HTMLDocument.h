#pragma once

// One HTML page parsed and laid out, and drawn into any CGContext: the whole of it or a band
// (a rectangle of the laid-out page) at a chosen place, so a view can draw what it shows and
// a printer a page at a time. Scripts are not run; an <iframe> is a box with its address.
//
// Images come from outside: the page lists the URLs it refers to (resolved against its base),
// and whoever loads them hands each one in (an empty bitmap for one that failed: it takes no
// room). loadImagesFromURLProtocols does that at once for the schemes of registered URL
// protocols (the report's local images); nothing here touches the network.
//
// A document is used by one thread at a time: its fonts measure and draw with the calling
// thread's font map (HTMLFont, TextLayout).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/net/NSURL.h"

class HTMLDocument;
using HTMLDocumentPtr = std::shared_ptr<HTMLDocument>;

class HTMLDocument {
public:
    // Parses the page (UTF-8; NUL characters are read as spaces). Elements nested past
    // HTMLNestingLimit lose their tags (their text stays), so layout stays quick.
    HTMLDocument(const std::string& html, std::optional<NSURL> baseURL);
    ~HTMLDocument();
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    // The text of <title>, "" when there is none.
    std::string title() const;
    // The URL relative references resolve against: the given base, or the page's <base>.
    std::optional<NSURL> baseURL() const;

    // Resolved URLs of the images the page refers to, each once, in order of appearance.
    std::vector<std::string> imageURLs() const;
    // Gives an image its picture; the next layout makes room for it.
    void setImage(const std::string& url, Bitmap image);
    bool hasImage(const std::string& url) const;
    // Loads, on this thread, every image not given yet whose URL a registered URL protocol
    // answers, and gives it (empty when the protocol sends nothing decodable). Answers how
    // many were loaded.
    int loadImagesFromURLProtocols();

    // Lays the page out for a viewport of that width (and height, which media queries see);
    // answers the size of the laid-out page, at least as wide as the viewport. Laying out
    // again at the same size with nothing new is free.
    CGSize layout(double width, double viewportHeight = 768);
    CGSize contentSize() const { return contentSize_; }
    double layoutWidth() const { return layoutWidth_; }

    // Draws the band of the laid-out page with its top left corner at `origin`, clipped to
    // the band's size: of its text, the lines that reach into the band. Lays out at the last
    // width first when something changed.
    void draw(CGContext& context, CGRect band, CGPoint origin = CGPointZero);

    // Where a page whose band starts at `top` ends, at most at `bottom` (page coordinates): at
    // `bottom`, or above it where no line of text would be cut, at the top of the line it
    // would cut; `bottom` when the nearest such place is in the band's upper half.
    double pageBreak(double top, double bottom);

    // The border boxes of the elements a CSS selector matches, in document order and page
    // coordinates, as laid out (last width); a table row's is the union of its cells'. Empty
    // before a layout.
    std::vector<CGRect> elementRects(const std::string& selector);

    // The resolved URL of the link a tap at the point (in page coordinates) would follow.
    std::optional<std::string> linkAt(CGPoint point);

    // The texts of the cells that hold nothing but text (see HTMLCellText), in document order.
    std::vector<std::string> cellTexts() const;
    // Gives those cells new texts, as many as they are; false, changing nothing, when the
    // count differs. The next layout lays them out.
    bool setCellTexts(std::vector<std::string> texts);

    // The text with "<", ">", "&" and '"' written as character references, for a page.
    static std::string escaped(const std::string& text);

private:
    struct Engine;
    void relayoutIfNeeded();

    std::unique_ptr<Engine> engine_;
    CGSize contentSize_;
    double layoutWidth_ = 0;
    double viewportHeight_ = 0;
    bool needsLayout_ = true;
    // The tops and bottoms of the laid-out lines of text, gathered when a page break asks.
    std::optional<std::vector<std::pair<int, int>>> lines_;
};
