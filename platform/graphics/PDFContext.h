#pragma once

// A PDF document drawn through a CGContext into bytes (cairo's PDF surface). Pages are begun one after another, each with its own bounds or the document's;
// beginning a page ends the one before. Closing ends the last page and completes the bytes.
// No document information (title, author) is written. Fonts are embedded as subsets.
//
// One thread at a time; the context is usually that of the thread that made it.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

class PDFContext {
public:
    // The document is appended to `data` when it is closed. A bounds of zero size means 612 x 792 (US Letter), as
    // the platform has it.
    PDFContext(std::shared_ptr<Bytes> data, CGRect bounds);
    // Closes the document when that has not been done.
    ~PDFContext();
    PDFContext(const PDFContext&) = delete;
    PDFContext& operator=(const PDFContext&) = delete;

    // The document's page bounds.
    CGRect bounds() const { return bounds_; }
    // The bounds of the page being drawn (the document's before the first page).
    CGRect pageBounds() const { return pageBounds_; }

    // Ends the current page, if any, and begins one of the document's bounds or of these.
    // Every page starts from a fresh graphics state, with the origin at its top left.
    void beginPage();
    void beginPage(CGRect bounds);
    int pageCount() const { return pageCount_; }

    // Drawing goes here; before the first page it draws on nothing that is kept.
    CGContext& context() { return *context_; }

    // Ends the last page and completes the bytes; later drawing and pages are dropped.
    void close();
    bool isClosed() const { return closed_; }

private:
    static CGRect normalised(CGRect bounds);

    std::shared_ptr<Bytes> data_;
    Bytes pending_;  // what cairo has written so far
    CGRect bounds_;
    CGRect pageBounds_;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<CGContext> context_;
    int pageCount_ = 0;
    bool closed_ = false;
};
