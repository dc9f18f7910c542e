#include "platform/chart/ChartPDFData.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<Bytes*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// A page on cairo's PDF surface of our own, until the graphics library has its PDF context.
Bytes ChartPDFData::dataWithDrawing(CGSize size, const std::function<void(CGContext&)>& drawing) {
    Bytes bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, std::max(size.width, 1.0),
                                                                   std::max(size.height, 1.0));
    cairo_t* cr = cairo_create(surface);
    {
        CGContext context(cr);
        drawing(context);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (failed) bytes.clear();
    return bytes;
}
