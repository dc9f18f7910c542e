/*
 * Parses a page with litehtml, lays it out on demand and answers questions about the result:
 * drawing, page breaks, element boxes, links and cell texts. Changes such as a new image or new
 * cell texts only set needsLayout_; layout, or relayoutIfNeeded at the start of the methods that
 * need positions, then does the work. Nothing is laid out again by itself before the first call of
 * layout, which gives the width. The line positions in lines_ belong to one layout and are dropped
 * by the next.
 */
#include "platform/web/HTMLDocument.h"

#include <algorithm>
#include <cmath>

#include <litehtml/el_text.h>

#include "platform/graphics/ImageDecoder.h"
#include "platform/net/NSURLProtocol.h"
#include "platform/web/HTMLCellText.h"
#include "platform/web/HTMLDefaultStyle.h"
#include "platform/web/HTMLDocumentContainer.h"
#include "platform/web/HTMLNestingLimit.h"

namespace {

// The default style, parsed once for every page.
litehtml::context& engineContext() {
    // The first caller builds the context, and others arriving meanwhile wait for it, as the
    // language promises for a local static.
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;  // lives for the process
        c->load_master_stylesheet(HTMLDefaultStyleSheet);
        return c;
    }();
    return *context;
}

// Gathers what a URL protocol sends, when it sends it at once.
class ImageCollector final : public NSURLProtocolClient {
public:
    void URLProtocolDidReceiveResponse(NSURLProtocol&, const NSURLResponsePtr&, NSURLCacheStoragePolicy) override {}
    void URLProtocolDidLoadData(NSURLProtocol&, const Bytes& data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void URLProtocolDidFinishLoading(NSURLProtocol&) override { finished = true; }
    // A failure ends the load as well. finished stays false only when the protocol has not yet
    // reported an end, and the bytes are then left undecoded.
    void URLProtocolDidFailWithError(NSURLProtocol&, const NSError&) override { finished = true; }
    Bytes bytes;
    bool finished = false;
};

// Grows the content box by padding and border: content at (10, 20) of 100 by 30, with padding 5
// and border 1 all round, gives (4, 14) and 112 by 42. An element without content size gives the
// zero rect, which elementRects takes as having no box.
CGRect borderBox(const litehtml::element& element) {
    const litehtml::position content = element.get_placement();
    if (content.width <= 0 && content.height <= 0) return CGRectZero;
    const int left = element.padding_left() + element.border_left(), top = element.padding_top() + element.border_top();
    return CGRectMake(content.x - left, content.y - top, content.width + left + element.padding_right() + element.border_right(),
                      content.height + top + element.padding_bottom() + element.border_bottom());
}

}  // namespace

struct HTMLDocument::Engine {
    // The container outlives the document, which calls it while it goes.
    HTMLDocumentContainer container;
    // Must stay declared after the container: members are destroyed in reverse order, so the
    // document goes first.
    litehtml::document::ptr document;
    explicit Engine(std::optional<NSURL> baseURL) : container(std::move(baseURL)) {}
};

HTMLDocument::HTMLDocument(const std::string& html, std::optional<NSURL> baseURL)
    : engine_(std::make_unique<Engine>(std::move(baseURL))) {
    std::string text = html;
    // The parser is handed a C string, which a NUL would end early.
    std::replace(text.begin(), text.end(), '\0', ' ');
    text = HTMLNestingLimit::limited(text);
    engine_->document = litehtml::document::createFromUTF8(text.c_str(), &engine_->container, &engineContext());
}

// Defaulted here, where Engine is a complete type, as the unique_ptr needs to delete it.
HTMLDocument::~HTMLDocument() = default;

std::string HTMLDocument::title() const { return engine_->container.title(); }

std::optional<NSURL> HTMLDocument::baseURL() const { return engine_->container.baseURL(); }

std::vector<std::string> HTMLDocument::imageURLs() const { return engine_->container.requestedImages(); }

void HTMLDocument::setImage(const std::string& url, Bitmap image) {
    engine_->container.setImage(url, std::move(image));
    needsLayout_ = true;
}

bool HTMLDocument::hasImage(const std::string& url) const { return engine_->container.hasImage(url); }

// Each image goes through one round of request, protocol and decoding on this thread. A URL that
// does not parse, or that no protocol takes, is passed over and stays without a picture.
int HTMLDocument::loadImagesFromURLProtocols() {
    int loaded = 0;
    for (const std::string& url : imageURLs()) {
        if (hasImage(url)) continue;
        auto address = NSURL::URLWithString(url);
        if (!address) continue;
        NSURLRequest request(*address);
        auto protocolClass = NSURLProtocol::classForRequest(request);
        if (!protocolClass || !protocolClass->create) continue;
        if (protocolClass->canonicalRequestForRequest) request = protocolClass->canonicalRequestForRequest(request);
        auto collector = std::make_shared<ImageCollector>();
        NSURLProtocolPtr protocol = protocolClass->create(request, collector);
        if (!protocol) continue;
        protocol->startLoading();
        // Whatever has not arrived by the return of startLoading is not waited for.
        protocol->stopLoading();
        Bitmap picture;
        if (collector->finished && !collector->bytes.empty())
            picture = ImageDecoder::decode(collector->bytes).value_or(Bitmap());
        // An empty bitmap is handed in for a failed load too, and counted as loaded.
        setImage(url, std::move(picture));
        ++loaded;
    }
    return loaded;
}

// The width is cut to whole pixels and is at least 1: 320.7 lays out at 320. When width, height
// and content are unchanged, the last size is returned at once.
CGSize HTMLDocument::layout(double width, double viewportHeight) {
    const double w = std::max(1.0, std::floor(width));
    if (!needsLayout_ && w == layoutWidth_ && viewportHeight == viewportHeight_) return contentSize_;
    layoutWidth_ = w;
    viewportHeight_ = viewportHeight;
    needsLayout_ = false;
    // The gathered lines hold positions of the old layout.
    lines_.reset();
    if (!engine_->document) {
        contentSize_ = {w, 0};
        return contentSize_;
    }
    engine_->container.setViewport(int(w), int(std::max(1.0, viewportHeight)));
    // The viewport decides media queries: the page's styles follow it before the layout.
    engine_->document->media_changed();
    engine_->document->render(int(w));
    // Content that cannot shrink widens the page: a table 500 wide in a viewport of 320 gives 500.
    contentSize_ = {std::max(w, double(engine_->document->width())), double(std::max(0, engine_->document->height()))};
    return contentSize_;
}

void HTMLDocument::relayoutIfNeeded() {
    // A width of 0 means layout was never called, so there is no size to lay out for.
    if (needsLayout_ && layoutWidth_ > 0) layout(layoutWidth_, viewportHeight_);
}

void HTMLDocument::draw(CGContext& context, CGRect band, CGPoint origin) {
    relayoutIfNeeded();
    if (!engine_->document || layoutWidth_ <= 0) return;
    band = CGRectStandardize(band);
    if (CGRectIsEmpty(band)) return;
    context.saveGState();
    // Moves the band's corner to the origin: for a band at y 500 and an origin at y 20, the shift
    // is -480. The clip comes after it because the band is in page coordinates.
    context.translate(origin.x - band.origin.x, origin.y - band.origin.y);
    context.clipToRect(band);
    const int left = int(std::floor(band.origin.x)), top = int(std::floor(band.origin.y));
    // Rounded outward so that pixels partly in the band are drawn: 10.4 to 20.2 becomes 10 to 21.
    const litehtml::position clip(left, top, int(std::ceil(CGRectGetMaxX(band))) - left, int(std::ceil(CGRectGetMaxY(band))) - top);
    engine_->container.setDrawnBand(clip);
    engine_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &clip);
    // Flushed while the shift and clip still hold, and before the band is taken from the
    // container.
    engine_->container.flush();
    engine_->container.setDrawnBand(std::nullopt);
    context.restoreGState();
}

namespace {

// The tops and bottoms of the lines of text under the element, in page coordinates.
void collectLines(const litehtml::element::ptr& element, std::vector<std::pair<int, int>>& lines) {
    // One element holds many lines here, so it reports them itself; its box alone would look like
    // one tall line.
    if (const auto* paragraph = dynamic_cast<const HTMLCellText*>(element.get())) {
        paragraph->lineBands(lines);
        return;
    }
    if (const auto* text = dynamic_cast<const litehtml::el_text*>(element.get())) {
        if (!text->is_white_space()) {
            const litehtml::position placed = element->get_placement();
            if (placed.height > 0) lines.emplace_back(placed.top(), placed.bottom());
        }
        return;
    }
    for (std::size_t i = 0; i < element->get_children_count(); ++i)
        if (const litehtml::element::ptr child = element->get_child(int(i))) collectLines(child, lines);
}

}  // namespace

// Starts at the bottom and moves up until no line is cut. The lines are gathered once per layout,
// so asking for page after page stays cheap.
double HTMLDocument::pageBreak(double top, double bottom) {
    relayoutIfNeeded();
    if (!engine_->document || !engine_->document->root() || bottom <= top) return bottom;
    if (!lines_) {
        lines_.emplace();
        collectLines(engine_->document->root(), *lines_);
    }
    const std::vector<std::pair<int, int>>& lines = *lines_;
    double end = bottom;
    // Moving the end up to a cut line's top may cut another line that starts higher. Lines
    // that overlap all the way up (text running out of boxes too small for it) leave no place
    // between lines: the page is cut at the bottom then.
    const double highest = top + (bottom - top) / 2;
    for (bool moved = true; moved && end >= highest;) {
        moved = false;
        for (const auto& [lineTop, lineBottom] : lines)
            if (lineTop > top && lineTop < end && lineBottom > end) {
                end = lineTop;
                moved = true;
            }
    }
    return end >= highest ? end : bottom;
}

namespace {

// cellTexts and setCellTexts both use this walk, so the same index means the same cell in both.
// The pointers are borrowed from the document's tree.
void collectCellTexts(const litehtml::element::ptr& element, std::vector<HTMLCellText*>& cells) {
    if (auto* paragraph = dynamic_cast<HTMLCellText*>(element.get())) {
        cells.push_back(paragraph);
        return;
    }
    for (std::size_t i = 0; i < element->get_children_count(); ++i)
        if (const litehtml::element::ptr child = element->get_child(int(i))) collectCellTexts(child, cells);
}

}  // namespace

std::vector<std::string> HTMLDocument::cellTexts() const {
    std::vector<HTMLCellText*> cells;
    if (engine_->document && engine_->document->root()) collectCellTexts(engine_->document->root(), cells);
    std::vector<std::string> texts;
    for (const HTMLCellText* cell : cells) texts.push_back(cell->text());
    return texts;
}

bool HTMLDocument::setCellTexts(std::vector<std::string> texts) {
    std::vector<HTMLCellText*> cells;
    if (engine_->document && engine_->document->root()) collectCellTexts(engine_->document->root(), cells);
    // Checked before any cell is touched, so a wrong count leaves the page as it was.
    if (cells.size() != texts.size()) return false;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->text() != texts[i]) {
            // Cells whose text is the same keep their shaped lines, and when none differs no
            // layout is needed.
            cells[i]->setText(std::move(texts[i]));
            needsLayout_ = true;
        }
    return true;
}

std::vector<CGRect> HTMLDocument::elementRects(const std::string& selector) {
    relayoutIfNeeded();
    std::vector<CGRect> rects;
    if (!engine_->document || layoutWidth_ <= 0 || !engine_->document->root()) return rects;
    for (const litehtml::element::ptr& element : engine_->document->root()->select_all(selector)) {
        CGRect box = borderBox(*element);
        // A table row has no box of its own here: its cells make it.
        if (CGRectIsEmpty(box))
            for (std::size_t i = 0; i < element->get_children_count(); ++i)
                if (const litehtml::element::ptr child = element->get_child(int(i))) {
                    const CGRect cell = borderBox(*child);
                    if (!CGRectIsEmpty(cell)) box = CGRectIsEmpty(box) ? cell : CGRectUnion(box, cell);
                }
        // An element without a box still adds its empty rect, so the results match the selected
        // elements one for one.
        rects.push_back(box);
    }
    return rects;
}

std::optional<std::string> HTMLDocument::linkAt(CGPoint point) {
    relayoutIfNeeded();
    if (!engine_->document) return std::nullopt;
    std::optional<std::string> followed;
    // Catches the URL instead of following it. The handler refers to a local variable, so it must
    // be removed before returning.
    engine_->container.setAnchorHandler([&](const std::string& url) { followed = url; });
    litehtml::position::vector redraw;
    const int x = int(std::floor(point.x)), y = int(std::floor(point.y));
    // A press and a release at the same point make a click; leaving afterwards ends the pointer's
    // visit to the page. The areas to redraw are not used.
    engine_->document->on_lbutton_down(x, y, x, y, redraw);
    engine_->document->on_lbutton_up(x, y, x, y, redraw);
    engine_->document->on_mouse_leave(redraw);
    engine_->container.setAnchorHandler(nullptr);
    return followed;
}

// One pass over the source, so the "&" of a reference just written is not escaped again. The
// apostrophe stays as it is, so an attribute value needs double quotes.
std::string HTMLDocument::escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}
