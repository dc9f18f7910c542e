/*
 * Keeps a per-thread stack of open PDF documents and pushes the context of a new one onto the
 * UIGraphics stack, so ordinary drawing lands in it. Page calls go to the innermost document and
 * do nothing when none is open.
 */
#include "platform/ui/UIGraphicsPDF.h"

#include <vector>

#include "platform/graphics/PDFContext.h"
#include "platform/ui/UIGraphics.h"

namespace {

thread_local std::vector<std::unique_ptr<PDFContext>> documents;

}  // namespace

void UIGraphicsBeginPDFContextToData(std::shared_ptr<Bytes> data, CGRect bounds) {
    documents.push_back(std::make_unique<PDFContext>(std::move(data), bounds));
    UIGraphicsPushContext(documents.back()->context());
}

void UIGraphicsBeginPDFPage() {
    if (!documents.empty()) documents.back()->beginPage();
}

void UIGraphicsBeginPDFPageWithInfo(CGRect bounds) {
    if (!documents.empty()) documents.back()->beginPage(bounds);
}

CGRect UIGraphicsGetPDFContextBounds() { return documents.empty() ? CGRectZero : documents.back()->bounds(); }

void UIGraphicsEndPDFContext() {
    if (documents.empty()) return;
    // Has to come before pop_back, which destroys the document that the UIGraphics stack points
    // into.
    if (UIGraphicsGetCurrentContext() == &documents.back()->context()) UIGraphicsPopContext();
    documents.back()->close();
    documents.pop_back();
}
