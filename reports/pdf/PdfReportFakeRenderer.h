#pragma once

// Measures a section of a report page: a paper one point high makes the formatter lay the
// section out as one page per point, so the page count is the section's height in points.
// Its width is that of the open PDF document's pages, or the one given.

#include <cstdint>

#include "platform/web/UIPrintPageRenderer.h"

class PdfReportFakeRenderer final : public UIPrintPageRenderer {
public:
    PdfReportFakeRenderer();
    explicit PdfReportFakeRenderer(double width) : width_(width) {}

    CGRect paperRect() const override;
    CGRect printableRect() const override;
    // The height of the formatters' content plus 20 points.
    std::uint64_t contentHeight();

private:
    double width_;
};
