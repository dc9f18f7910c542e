/*
 * Runs the drawing on a single page at least 1 point wide and high, closing the document before
 * the bytes are moved out of the buffer it shares.
 */
#include "platform/chart/ChartPDFData.h"

#include <algorithm>
#include <memory>

#include "platform/graphics/PDFContext.h"

Bytes ChartPDFData::dataWithDrawing(CGSize size, const std::function<void(CGContext&)>& drawing) {
    auto bytes = std::make_shared<Bytes>();
    PDFContext document(bytes, CGRectMake(0, 0, std::max(size.width, 1.0), std::max(size.height, 1.0)));
    document.beginPage();
    drawing(document.context());
    document.close();
    return std::move(*bytes);
}
