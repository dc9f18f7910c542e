#pragma once

// Receives the finished report: its PDF bytes, or why there are none. Called on the main
// thread, once per report that started; the export tells one that could not start apart.

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class PdfReportGenerator;

class PdfReportGeneratorDelegate {
public:
    virtual ~PdfReportGeneratorDelegate() = default;
    virtual void reportsGenerator(PdfReportGenerator& generator, const Bytes& didFinishRenderingWithData) = 0;
    // A page could not be rendered or laid out: the report ends without a document.
    virtual void reportsGenerator(PdfReportGenerator& generator, const NSError& didFailWithError) {}
    // The report never started: its template could not be read or compiled, or the generator
    // was busy with another. Told as a failure unless the receiver tells it apart.
    virtual void reportsGeneratorDidFailToStartWithError(PdfReportGenerator& generator, const NSError& error) {
        reportsGenerator(generator, error);
    }
};
