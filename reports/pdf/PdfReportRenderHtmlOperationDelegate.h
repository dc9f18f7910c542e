#pragma once

// Told when a section document of a report page has been laid out by its web view, or could
// not be.

#include <cstdint>

#include "platform/foundation/NSError.h"
#include "platform/web/UIViewPrintFormatter.h"

class PdfReportRenderHtmlOperationDelegate {
public:
    virtual ~PdfReportRenderHtmlOperationDelegate() = default;
    // The section type is a PdfReportSection's number.
    virtual void didFinishLoadingSection(std::int64_t sectionType, const UIViewPrintFormatterPtr& withPrintFormatter) = 0;
    // The section's web view failed, or did not finish in time.
    virtual void didFailLoadingSection(std::int64_t sectionType, const NSError& error) {}
};
