#pragma once

// The pages of a PDF document, one under another at the view's width with a gap between,
// scrolled through; only the pages in sight are drawn (poppler over cairo).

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

    void layoutSubviews() override;

private:
    friend class PDFPageCanvas;
    explicit PDFPagesView(CGRect frame);
    void drawPages(CGRect visible);

    PopplerDocument* document_ = nullptr;
    std::vector<CGSize> pageSizes_;
    UIViewPtr canvas_;
};
