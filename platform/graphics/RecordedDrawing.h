#pragma once

// Drawing kept to be done again elsewhere: what is drawn into its context is recorded (glyphs
// with their text, paths, fills, pictures) and played back into another context, a PDF page
// usually, as vector drawing with its text. A page can so be drawn on the thread that laid it
// out and written into the document on the thread that owns the document.
//
// Drawn into on one thread; once handed over, played back anywhere, any number of times.

#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

class RecordedDrawing {
public:
    // A recording of the rectangle's size (drawing outside it is dropped).
    explicit RecordedDrawing(CGSize size);
    ~RecordedDrawing();
    RecordedDrawing(const RecordedDrawing&) = delete;
    RecordedDrawing& operator=(const RecordedDrawing&) = delete;

    CGSize size() const { return size_; }
    CGContext& context() { return *context_; }

    // Plays the drawing back into the context with its top left at the origin; ends the
    // recording's context first.
    void playInto(CGContext& target, CGPoint origin = CGPointZero);

private:
    CGSize size_;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<CGContext> context_;
};
