/*
 * Records drawing on a cairo recording surface through a context the object owns, and replays it
 * by painting that surface into the target; playing ends that context, so context() must not be
 * called afterwards.
 */
#include "platform/graphics/RecordedDrawing.h"

#include <cairo.h>

RecordedDrawing::RecordedDrawing(CGSize size) : size_(size) {
    const cairo_rectangle_t extents{0, 0, size.width, size.height};
    surface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cairo = cairo_create(surface_);
    context_ = std::make_unique<CGContext>(cairo);
    cairo_destroy(cairo);
}

RecordedDrawing::~RecordedDrawing() {
    // The context goes before the surface it draws on.
    context_.reset();
    cairo_surface_destroy(surface_);
}

void RecordedDrawing::playInto(CGContext& target, CGPoint origin) {
    // The recording's own context holds a reference that keeps it open.
    context_.reset();
    cairo_t* cairo = target.cairo();
    cairo_save(cairo);
    cairo_set_source_surface(cairo, surface_, origin.x, origin.y);
    cairo_paint(cairo);
    cairo_restore(cairo);
}
