#pragma once

// Prints a web view's page: laid out at the width of the content area a page renderer gives
// it, cut into pages of that area's height (a page per band, top to bottom), each drawn into
// the current graphics context. Made by WKWebView::viewPrintFormatter; it keeps the page it
// was made with.

#include <memory>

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
};
