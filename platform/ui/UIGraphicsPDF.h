#pragma once

// PDF drawing contexts of a thread, as the platform offers them: begin one that writes into
// bytes, begin its pages, end it. While it is open its context is the current one
// (UIGraphicsGetCurrentContext), so views and images draw into the page being made.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"

// Opens a document whose pages default to `bounds` (612 x 792 when empty); the bytes are
// appended to `data` when the context ends. No document information is written.
void UIGraphicsBeginPDFContextToData(std::shared_ptr<Bytes> data, CGRect bounds);
// Ends the page being drawn, if any, and begins one of the document's bounds or of these.
void UIGraphicsBeginPDFPage();
void UIGraphicsBeginPDFPageWithInfo(CGRect bounds);
// The document's bounds; CGRectZero when no PDF context is open on this thread.
CGRect UIGraphicsGetPDFContextBounds();
// Ends the last page and completes the bytes; the context stops being current.
void UIGraphicsEndPDFContext();
