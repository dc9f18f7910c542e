#include "platform/graphics/PDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <string>

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<Bytes*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo always writes at least one page; a document that never began one is this instead:
// a catalogue and an empty page tree.
void writeEmptyDocument(Bytes& out) {
    std::string text = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    const std::size_t catalogue = text.size();
    text += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const std::size_t pages = text.size();
    text += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const std::size_t xref = text.size();
    char line[64];
    text += "xref\n0 3\n0000000000 65535 f \n";
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", catalogue);
    text += line;
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", pages);
    text += line;
    std::snprintf(line, sizeof line, "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n", xref);
    text += line;
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

CGRect PDFContext::normalised(CGRect bounds) {
    bounds = CGRectStandardize(bounds);
    if (CGRectIsEmpty(bounds)) return CGRectMake(0, 0, 612, 792);
    return bounds;
}

PDFContext::PDFContext(std::shared_ptr<Bytes> data, CGRect bounds)
    : data_(data ? std::move(data) : std::make_shared<Bytes>()), bounds_(normalised(bounds)), pageBounds_(bounds_) {
    // Written into a buffer of our own: the caller's bytes receive the document only once it
    // is known to have pages (see writeEmptyDocument).
    surface_ = cairo_pdf_surface_create_for_stream(appendBytes, &pending_, bounds_.size.width, bounds_.size.height);
    cairo_t* cairo = cairo_create(surface_);
    context_ = std::make_unique<CGContext>(cairo);
    cairo_destroy(cairo);
    context_->saveGState();
}

PDFContext::~PDFContext() { close(); }

void PDFContext::beginPage() { beginPage(bounds_); }

void PDFContext::beginPage(CGRect bounds) {
    if (closed_) return;
    context_->restoreGState();
    if (pageCount_ > 0) cairo_show_page(context_->cairo());
    pageBounds_ = normalised(bounds);
    cairo_pdf_surface_set_size(surface_, pageBounds_.size.width, pageBounds_.size.height);
    ++pageCount_;
    context_->saveGState();
    // The page's own origin: bounds not at (0, 0) shift what is drawn, as on the platform.
    context_->translate(-pageBounds_.origin.x, -pageBounds_.origin.y);
}

void PDFContext::close() {
    if (closed_) return;
    closed_ = true;
    context_->restoreGState();
    if (pageCount_ > 0) cairo_show_page(context_->cairo());
    context_.reset();
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (pageCount_ > 0) data_->insert(data_->end(), pending_.begin(), pending_.end());
    else writeEmptyDocument(*data_);
    pending_.clear();
}
