#pragma once

// The pages of a PDF document, one under another at the view's width with a gap between,
// scrolled through; only the pages in sight are drawn (poppler over cairo).
//
// A page's size is known once poppler has read the page: the pages in sight are read at each
// layout, the others a few at a time on the layout passes that follow, so that the first page
// shows without reading the whole document first. Until a page is read it is taken to be as
// large as the last page read before it.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIScrollView.h"

typedef struct _PopplerDocument PopplerDocument;

class PDFPagesView final : public UIScrollView {
public:
    // nullptr when the file is no PDF poppler can open.
    static std::shared_ptr<PDFPagesView> open(const std::string& path, CGRect frame);
    ~PDFPagesView() override;

    std::string className() const override { return "PDFPagesView"; }
    int pageCount() const { return int(pageSizes_.size()); }
    // Where page i lies in the content, at the current width.
    CGRect pageRect(int index) const;
    // The pages read so far, from the first.
    int measuredPageCount() const { return measuredPages_; }

    void layoutSubviews() override;

private:
    friend class PDFPageCanvas;
    explicit PDFPagesView(CGRect frame);
    void drawPages(CGRect visible);
    // Reads the pages in sight and as many after the last page read, then places the pages;
    // asks for another pass while pages are left to read.
    void layoutPages(int pagesBeyondSight = 0);
    // Reads the sizes of the pages up to `last`; true when one differed from its guess.
    bool measureThrough(int last);
    // The last page whose guessed or read place reaches the part of the content in sight.
    int lastPageInSight() const;

    // Pages per layout pass read beyond those in sight.
    static constexpr int pagesPerPass = 8;

    PopplerDocument* document_ = nullptr;
    std::vector<CGSize> pageSizes_;
    int measuredPages_ = 0;
    // Whether the display has laid the view out once.
    bool laidOut_ = false;
    UIViewPtr canvas_;
};
