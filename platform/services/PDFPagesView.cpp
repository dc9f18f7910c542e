/*
 * Lays the pages of a PDF out in one tall canvas and renders those the drawing clip reaches.
 * open() loads the document and fills pageSizes_ with a guess for each page; layout passes then
 * replace the guesses from the first page on, and measuredPages_ marks how far they have come.
 * pageRect() turns these sizes into places, which layout, drawing and the search for the last page
 * in sight share, so a corrected size moves the pages after it everywhere at once.
 */
#include "platform/services/PDFPagesView.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIGraphics.h"

namespace {

constexpr double kGap = 10;

}  // namespace

// The content of the scroll view: draws the pages its drawing clip reaches.
class PDFPageCanvas final : public UIView {
public:
    explicit PDFPageCanvas(PDFPagesView& owner) : owner_(owner) {}
    std::string className() const override { return "PDFPageCanvas"; }
    void drawRect(CGRect rect) override {
        CGContext* context = UIGraphicsGetCurrentContext();
        if (!context) return;
        double x0, y0, x1, y1;
        // The canvas is as large as the whole content, so the rect alone may take in pages far out
        // of sight; the clip narrows it. Cairo gives two corners, turned here into an origin and a
        // size.
        cairo_clip_extents(context->cairo(), &x0, &y0, &x1, &y1);
        owner_.drawPages(CGRectIntersection(rect, CGRectMake(x0, y0, x1 - x0, y1 - y0)));
    }

private:
    // A plain reference: the canvas must not draw once its owner is gone.
    PDFPagesView& owner_;
};

std::shared_ptr<PDFPagesView> PDFPagesView::open(const std::string& path, CGRect frame) {
    GError* error = nullptr;
    // Poppler opens a URI, not a path.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return nullptr;
    }
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document) {
        g_clear_error(&error);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it. From the next line on the view
    // owns the document and its destructor releases it.
    std::shared_ptr<PDFPagesView> view(new PDFPagesView(frame));
    view->document_ = document;
    view->pageSizes_.assign(std::size_t(std::max(0, poppler_document_get_n_pages(document))), CGSize{612, 792});
    view->layoutPages();
    return view;
}

bool PDFPagesView::measureThrough(int last) {
    bool changed = false;
    // The counter is the member itself, so the next call resumes at the first page not read yet.
    for (; measuredPages_ <= last && measuredPages_ < pageCount(); ++measuredPages_) {
        const std::size_t index = std::size_t(measuredPages_);
        CGSize size{612, 792};
        if (PopplerPage* page = poppler_document_get_page(document_, measuredPages_)) {
            poppler_page_get_size(page, &size.width, &size.height);
            g_object_unref(page);
        }
        // At least 1 each way, as pageRect() divides by the width.
        size = {std::max(1.0, size.width), std::max(1.0, size.height)};
        if (size == pageSizes_[index]) continue;
        // The pages not read yet are guessed to be as large as this one.
        std::fill(pageSizes_.begin() + std::ptrdiff_t(index), pageSizes_.end(), size);
        changed = true;
    }
    return changed;
}

int PDFPagesView::lastPageInSight() const {
    const double bottom = contentOffset().y + bounds().size.height;
    int last = 0;
    // Tops grow with the index, so the first page at or below the bottom edge ends the search. The
    // result is 0 even without pages, so callers check pageCount() too.
    for (int i = 0; i < pageCount() && pageRect(i).origin.y < bottom; ++i) last = i;
    return last;
}

PDFPagesView::PDFPagesView(CGRect frame) : UIScrollView(frame) {
    setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    canvas_ = std::make_shared<PDFPageCanvas>(*this);
    canvas_->setBackgroundColor(UIColor::clearColor());
    addSubview(canvas_);
}

PDFPagesView::~PDFPagesView() {
    if (document_) g_object_unref(document_);
}

CGRect PDFPagesView::pageRect(int index) const {
    const double width = std::max(1.0, bounds().size.width - 2 * kGap);
    double y = kGap;
    // At a view width of 320 a page is 300 wide; one of 612 by 792 is then 388.2 high, and the
    // page after it starts at 10 + 388.2 + 10 = 408.2.
    for (int i = 0; i < index && i < pageCount(); ++i)
        y += width * pageSizes_[std::size_t(i)].height / pageSizes_[std::size_t(i)].width + kGap;
    if (index < 0 || index >= pageCount()) return CGRectZero;
    const CGSize size = pageSizes_[std::size_t(index)];
    return CGRectMake(kGap, y, width, width * size.height / size.width);
}

void PDFPagesView::layoutSubviews() {
    // The first pass of the display reads no more than what it is about to draw.
    layoutPages(laidOut_ ? pagesPerPass : 0);
    laidOut_ = true;
}

void PDFPagesView::layoutPages(int pagesBeyondSight) {
    // The pages in sight first: reading one may move those after it into sight or out.
    bool moved = false;
    // Each round reads at least one page, so this ends. The call stands before "|| moved" so that
    // it runs even when something has moved already.
    while (measuredPages_ <= lastPageInSight() && measuredPages_ < pageCount())
        moved = measureThrough(lastPageInSight()) || moved;
    // With 3 pages read and 8 to add, this reads through index 10.
    if (pagesBeyondSight > 0) moved = measureThrough(measuredPages_ + pagesBeyondSight - 1) || moved;

    const CGRect last = pageRect(pageCount() - 1);
    const CGSize content{bounds().size.width, pageCount() > 0 ? CGRectGetMaxY(last) + kGap : 0};
    if (contentSize() != content) {
        setContentSize(content);
        canvas_->setFrame(CGRectMake(0, 0, content.width, content.height));
        moved = true;
    }
    if (moved) canvas_->setNeedsDisplay();
    if (measuredPages_ < pageCount()) setNeedsLayout();
}

void PDFPagesView::drawPages(CGRect visible) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || CGRectIsEmpty(visible)) return;
    cairo_t* cairo = context->cairo();
    for (int i = 0; i < pageCount(); ++i) {
        const CGRect rect = pageRect(i);
        if (rect.origin.y > CGRectGetMaxY(visible)) break;
        if (!CGRectIntersectsRect(rect, visible)) continue;
        PopplerPage* page = poppler_document_get_page(document_, i);
        if (!page) continue;
        cairo_save(cairo);
        cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cairo);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        cairo_translate(cairo, rect.origin.x, rect.origin.y);
        // Poppler draws in the page's own units: a page 612 wide shown 300 wide is scaled by about
        // 0.49. The save and restore around it keep clip, offset and scale from reaching the next
        // page.
        const double scale = rect.size.width / pageSizes_[std::size_t(i)].width;
        cairo_scale(cairo, scale, scale);
        poppler_page_render(page, cairo);
        cairo_restore(cairo);
        g_object_unref(page);
    }
}
