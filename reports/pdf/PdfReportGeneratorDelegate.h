#pragma once

// Receives the finished report: its PDF bytes, or why there are none. Called on the main
// thread, once per report that started.

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class PdfReportGenerator;

class PdfReportGeneratorDelegate {
public:
    virtual ~PdfReportGeneratorDelegate() = default;
    virtual void reportsGenerator(PdfReportGenerator& generator, const Bytes& didFinishRenderingWithData) = 0;
    // A page could not be rendered or laid out: the report ends without a document.
    virtual void reportsGenerator(PdfReportGenerator& generator, const NSError& didFailWithError) {}
};
