#pragma once

// Prints a web view's page: laid out at the width of the content area a page renderer gives
// it, cut into pages of at most that area's height (a page per band, top to bottom), each
// drawn into the current graphics context. A band ends between lines of text rather than
// through one, unless told not to. A head (the part of the page above a table's rows) may be shown again at the
// top of every page after the first, whose bands are that much shorter. Made by
// WKWebView::viewPrintFormatter; it keeps the page it was made with.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/web/HTMLDocument.h"

class UIPrintPageRenderer;
class UIViewPrintFormatter;
using UIViewPrintFormatterPtr = std::shared_ptr<UIViewPrintFormatter>;

class UIViewPrintFormatter {
public:
    explicit UIViewPrintFormatter(HTMLDocumentPtr document) : document_(std::move(document)) {}

    // The first page it prints on, as the renderer placed it.
    int startPage() const { return startPage_; }
    // Inset of the printed content within every page's content area.
    UIEdgeInsets perPageContentInsets() const { return perPageContentInsets_; }
    void setPerPageContentInsets(UIEdgeInsets insets) { perPageContentInsets_ = insets; }

    // The height of the head shown again on the pages after the first; 0 (the default) for
    // none. A head taller than a quarter of the content area is not repeated.
    double repeatedHeadHeight() const { return repeatedHeadHeight_; }
    void setRepeatedHeadHeight(double height) { repeatedHeadHeight_ = std::max(0.0, height); }

    // Whether a band ends between lines of text rather than through one (the default); a
    // caller that chose where the page ends (below whole items) turns it off.
    bool cutsBetweenLines() const { return cutsBetweenLines_; }
    void setCutsBetweenLines(bool cuts) { cutsBetweenLines_ = cuts; }

    // Pages it takes in the renderer's content area (0 without a page, or outside a renderer).
    int pageCount() const;
    // Where page i (of the renderer's numbering) goes; CGRectZero for a page it does not print.
    CGRect rectForPageAtIndex(int pageIndex) const;
    // Draws page i into the rect of the current graphics context.
    void drawInRect(CGRect rect, int pageIndex) const;

    const HTMLDocumentPtr& document() const { return document_; }

private:
    friend class UIPrintPageRenderer;
    // Lays the page out for the content area; answers the pages it takes.
    int paginate(CGRect contentRect);

    HTMLDocumentPtr document_;
    bool placed_ = false;  // added to a renderer
    int startPage_ = 0;
    UIEdgeInsets perPageContentInsets_;
    CGRect contentRect_;
    int pageCount_ = 0;
    double repeatedHeadHeight_ = 0;
    bool cutsBetweenLines_ = true;
    double head_ = 0;  // the head repeated on the pages as paginated
    struct Band {
        double top, bottom;
    };
    std::vector<Band> bands_;
};
