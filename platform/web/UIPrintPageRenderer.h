#pragma once

// Lays out print formatters on pages and draws the pages: each page has a header band at the
// top of its printable rectangle, a footer band at the bottom, and the formatters' content in
// between. Subclasses choose the paper and printable rectangles and draw headers and footers.
// Drawing goes to the current graphics context (a PDF context's page, usually).

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/foundation/UTF16.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/web/UIViewPrintFormatter.h"

class UIPrintPageRenderer {
public:
    virtual ~UIPrintPageRenderer() = default;

    double headerHeight() const { return headerHeight_; }
    void setHeaderHeight(double height) { headerHeight_ = std::max(0.0, height); }
    double footerHeight() const { return footerHeight_; }
    void setFooterHeight(double height) { footerHeight_ = std::max(0.0, height); }

    // US Letter by default; the printable rectangle is the whole paper unless a subclass says.
    virtual CGRect paperRect() const { return CGRectMake(0, 0, 612, 792); }
    virtual CGRect printableRect() const { return paperRect(); }

    void addPrintFormatter(const UIViewPrintFormatterPtr& formatter, int startingAtPageAtIndex);
    const std::vector<UIViewPrintFormatterPtr>& printFormatters() const { return formatters_; }
    std::vector<UIViewPrintFormatterPtr> printFormattersForPageAtIndex(int pageIndex) const;

    // Lays the formatters out for the pages to come; the range (of pages) is a hint.
    void prepareForDrawingPages(NSRange range);
    // The pages the formatters need: the furthest start page plus its page count.
    int numberOfPages();

    // Draws the header, the content and the formatters of the page, and the footer.
    virtual void drawPageAtIndex(int pageIndex, CGRect rect);
    virtual void drawHeaderForPageAtIndex(int pageIndex, CGRect headerRect) {}
    virtual void drawContentForPageAtIndex(int pageIndex, CGRect contentRect) {}
    virtual void drawPrintFormatter(const UIViewPrintFormatterPtr& formatter, int pageIndex);
    virtual void drawFooterForPageAtIndex(int pageIndex, CGRect footerRect) {}

private:
    CGRect contentRect() const;

    double headerHeight_ = 0;
    double footerHeight_ = 0;
    std::vector<UIViewPrintFormatterPtr> formatters_;
    bool prepared_ = false;
};
