/*
 * Draws shapes, bitmaps and gradients through a cairo context made for a Bitmap or handed in by
 * the caller. The graphics state is split: colours, blend mode and alpha sit in a linked list of
 * State objects, while transform, clip, path and line settings live in cairo, and saveGState and
 * restoreGState move both stacks together. Path calls build up cairo's current path, which
 * filling, stroking or clipping then uses up. Transparency layers and masks redirect drawing into
 * a cairo group, so saves made inside one must be restored before it ends, and nested groups must
 * end in reverse order.
 */
#include "platform/graphics/CGContext.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/graphics/CGGradient.h"

namespace {

// There is no default label, so a compiler that checks switches can report a mode left out. A
// value outside the enumeration falls through to normal blending.
cairo_operator_t cairoOperator(CGBlendMode mode) {
    switch (mode) {
    case CGBlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case CGBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    // In cairo this operator, like OUT, DEST_IN and DEST_ATOP, is not bounded by the shape: it
    // also clears the target outside the shape, up to the clip.
    case CGBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case CGBlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case CGBlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::XOR: return CAIRO_OPERATOR_XOR;
    }
    return CAIRO_OPERATOR_OVER;
}

}  // namespace

CGContext::CGContext(const Bitmap& bitmap)
    : cairo_(cairo_create(bitmap.surface())), target_(bitmap), state_(std::make_shared<State>()) {}

// Adds a reference, so the caller still has to release its own. Drawing starts with the transform
// and clip the given context already has, but with a fresh State.
CGContext::CGContext(cairo_t* cairo) : cairo_(cairo_reference(cairo)), state_(std::make_shared<State>()) {}

CGContext::~CGContext() {
    while (!layerAlphas_.empty()) endTransparencyLayer();
    // Releases the reference that either constructor obtained.
    cairo_destroy(cairo_);
}

void CGContext::saveGState() {
    // The copy becomes the top of the list and points to the old state. Setters change only the
    // top, so the saved values stay as they were.
    auto copy = std::make_shared<State>(*state_);
    copy->next = state_;
    state_ = copy;
    cairo_save(cairo_);
}

void CGContext::restoreGState() {
    // The first state has no next. Returning before cairo_restore also matters for cairo, where an
    // unmatched restore puts the context into an error state that stops further drawing.
    if (!state_->next) return;  // unbalanced restore: ignored, as the platform does
    state_ = state_->next;
    cairo_restore(cairo_);
}

void CGContext::translate(double tx, double ty) { cairo_translate(cairo_, tx, ty); }
void CGContext::scale(double sx, double sy) { cairo_scale(cairo_, sx, sy); }
void CGContext::rotate(double angle) { cairo_rotate(cairo_, angle); }

// The new transform acts on points before the existing one does. After translate(10, 0),
// concatenating a scale by 2 sends x = 3 to 16.
void CGContext::concat(const CGAffineTransform& t) {
    cairo_matrix_t m;
    // cairo takes xx, yx, xy, yy, x0, y0, which matches a, b, c, d, tx, ty: x' = a * x + c * y +
    // tx.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cairo_, &m);
}

CGAffineTransform CGContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cairo_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Colours are only remembered here; paintSource hands them to cairo at the time of painting.
void CGContext::setFillColor(const CGColor& color) { state_->fill = color; }
void CGContext::setStrokeColor(const CGColor& color) { state_->stroke = color; }
// Goes straight to cairo, whose own save and restore cover it. The width is measured in the user
// space in force when the stroke is made.
void CGContext::setLineWidth(double width) { cairo_set_line_width(cairo_, width); }

void CGContext::setLineCap(CGLineCap cap) {
    cairo_set_line_cap(cairo_, cap == CGLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : cap == CGLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
}

// A count of 0 turns dashing off. A single length serves for both dash and gap, so {3} means 3 on,
// 3 off.
void CGContext::setLineDash(const double* lengths, int count, double phase) {
    cairo_set_dash(cairo_, lengths, count, phase);
}

void CGContext::setBlendMode(CGBlendMode mode) { state_->blend = mode; }
void CGContext::setAlpha(double alpha) { state_->alpha = std::clamp(alpha, 0.0, 1.0); }

// Runs right before each paint, because setBlendMode changes only the State and cairo's operator
// may still be that of an earlier call.
void CGContext::applyBlend() { cairo_set_operator(cairo_, cairoOperator(state_->blend)); }

void CGContext::paintSource(const CGColor& color) {
    applyBlend();
    // The two alphas multiply: a colour at 0.5 under a context alpha of 0.5 is painted at 0.25.
    cairo_set_source_rgba(cairo_, color.red, color.green, color.blue, color.alpha * state_->alpha);
}

void CGContext::fillRect(CGRect rect) {
    // Drops any path the caller had begun, so that only the rectangle is filled.
    cairo_new_path(cairo_);
    addRect(rect);
    fillPath();
}

void CGContext::strokeRect(CGRect rect) {
    cairo_new_path(cairo_);
    addRect(rect);
    strokePath();
}

void CGContext::clearRect(CGRect rect) {
    // Clearing ignores the State's blend mode and alpha; the save keeps the CLEAR operator from
    // outliving this call. The path is not part of what cairo saves, but cairo_fill empties it.
    cairo_save(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cairo_);
    addRect(rect);
    cairo_fill(cairo_);
    cairo_restore(cairo_);
}

void CGContext::fillEllipseInRect(CGRect rect) {
    cairo_new_path(cairo_);
    cairo_save(cairo_);
    // A unit circle at the centre is stretched by half of each side: a 100 by 50 rectangle gives
    // scales of 50 and 25.
    cairo_translate(cairo_, CGRectGetMidX(rect), CGRectGetMidY(rect));
    if (rect.size.width > 0 && rect.size.height > 0) cairo_scale(cairo_, rect.size.width / 2, rect.size.height / 2);
    cairo_arc(cairo_, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cairo_);
    fillPath();
}

void CGContext::strokeEllipseInRect(CGRect rect) {
    cairo_new_path(cairo_);
    cairo_save(cairo_);
    cairo_translate(cairo_, CGRectGetMidX(rect), CGRectGetMidY(rect));
    if (rect.size.width > 0 && rect.size.height > 0) cairo_scale(cairo_, rect.size.width / 2, rect.size.height / 2);
    cairo_arc(cairo_, 0, 0, 1, 0, 2 * M_PI);
    // Restored before stroking, since the pen follows the transform: under scales of 50 and 25 the
    // outline would be thicker at the sides than at the top. The path keeps its shape through the
    // restore.
    cairo_restore(cairo_);
    strokePath();
}

void CGContext::beginPath() { cairo_new_path(cairo_); }
void CGContext::moveTo(double x, double y) { cairo_move_to(cairo_, x, y); }
void CGContext::lineTo(double x, double y) { cairo_line_to(cairo_, x, y); }
void CGContext::curveTo(double a, double b, double c, double d, double x, double y) { cairo_curve_to(cairo_, a, b, c, d, x, y); }

void CGContext::addArc(double x, double y, double radius, double start, double end, bool counterclockwise) {
    // The direction decides which part of the circle is drawn. From 0 to pi/2, cairo_arc sweeps a
    // quarter and cairo_arc_negative the other three quarters. Either one first draws a line from
    // the current point, if there is one, to the start of the arc.
    if (counterclockwise) cairo_arc_negative(cairo_, x, y, radius, start, end);
    else cairo_arc(cairo_, x, y, radius, start, end);
}

void CGContext::addRect(CGRect r) {
    // Turns negative sizes into positive ones over the same area: x = 10 with width -4 becomes x =
    // 6 with width 4.
    r = CGRectStandardize(r);
    cairo_rectangle(cairo_, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void CGContext::addRoundedRect(CGRect r, double radius) {
    r = CGRectStandardize(r);
    // Keeps opposite corners from overlapping. A 100 by 20 rectangle asked for radius 30 gets 10,
    // which makes its short ends half circles.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        addRect(r);
        return;
    }
    double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // Forgets the current point; otherwise a line would join the earlier path to the first corner.
    cairo_new_sub_path(cairo_);
    // Four quarter arcs with increasing angles; cairo adds the straight sides itself by joining
    // each arc to the end of the last.
    cairo_arc(cairo_, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo_, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo_, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo_, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo_);
}

void CGContext::closePath() { cairo_close_path(cairo_); }

void CGContext::fillPath() {
    paintSource(state_->fill);
    cairo_fill(cairo_);
}

void CGContext::strokePath() {
    paintSource(state_->stroke);
    cairo_stroke(cairo_);
}

// Intersects with the clip already set, so the area can only shrink; going back to a wider clip
// takes a saveGState before and a restoreGState after.
void CGContext::clip() { cairo_clip(cairo_); }

void CGContext::clipToRect(CGRect rect) {
    cairo_new_path(cairo_);
    addRect(rect);
    cairo_clip(cairo_);
}

// cairo has no clip by alpha: drawing after clipToMask goes into a group, and endClipToMask
// (or the matching restore of the caller) paints that group through the mask.
void CGContext::clipToMask(CGRect rect, const Bitmap& mask) {
    if (mask.isNull()) return;
    pendingMask_ = mask;
    pendingMaskRect_ = rect;
    cairo_push_group(cairo_);
    ++maskDepth_;
}

void CGContext::endClipToMask() {
    if (maskDepth_ == 0) return;
    --maskDepth_;
    // Popping also brings back the cairo state, transform included, that pushing the group had
    // saved.
    cairo_pop_group_to_source(cairo_);
    cairo_save(cairo_);
    cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
    CGRect r = CGRectStandardize(pendingMaskRect_);
    // The group became the source locked to the user space of this moment; only the mask
    // is scaled into its rectangle.
    cairo_translate(cairo_, r.origin.x, r.origin.y);
    cairo_scale(cairo_, r.size.width / pendingMask_.width(), r.size.height / pendingMask_.height());
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(pendingMask_.surface());
    cairo_pattern_set_extend(mask, CAIRO_EXTEND_PAD);
    cairo_mask(cairo_, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cairo_);
    pendingMask_ = Bitmap();
}

void CGContext::drawBitmap(const Bitmap& bitmap, CGRect rect) {
    if (bitmap.isNull()) return;
    drawBitmap(bitmap, CGRectMake(0, 0, bitmap.width(), bitmap.height()), rect);
}

void CGContext::drawBitmap(const Bitmap& bitmap, CGRect source, CGRect rect) {
    if (bitmap.isNull() || source.size.width <= 0 || source.size.height <= 0) return;
    // A target with negative sizes is normalised, not mirrored.
    rect = CGRectStandardize(rect);
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    // Only pixels the bitmap has: a part reaching past its edges would be read from memory
    // beyond them. The target shrinks with the part, so what is drawn stays where it was.
    const CGRect inside = CGRectIntersection(source, CGRectMake(0, 0, bitmap.width(), bitmap.height()));
    if (CGRectIsEmpty(inside)) return;
    if (!CGRectEqualToRect(inside, source)) {
        const double kx = rect.size.width / source.size.width, ky = rect.size.height / source.size.height;
        // Example: source x = -10, width 40, drawn 80 wide, gives kx = 2. On a bitmap 100 wide the
        // inside part is x = 0, width 30, so the target moves right by 20 and becomes 60 wide.
        rect = CGRectMake(rect.origin.x + (inside.origin.x - source.origin.x) * kx,
                          rect.origin.y + (inside.origin.y - source.origin.y) * ky, inside.size.width * kx,
                          inside.size.height * ky);
        source = inside;
    }
    cairo_save(cairo_);
    cairo_new_path(cairo_);
    cairo_rectangle(cairo_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // The paint below covers the whole clip, and the padded source has colour everywhere, so this
    // clip is what holds the picture to its rectangle.
    cairo_clip(cairo_);
    cairo_translate(cairo_, rect.origin.x, rect.origin.y);
    cairo_scale(cairo_, rect.size.width / source.size.width, rect.size.height / source.size.height);
    // A sub-surface, so that filtering at the edges of the part never reads the pixels
    // around it (the pieces of a nine-patch stay clean). The whole bitmap needs none, and
    // painting it directly spares cairo a slower path for large pictures.
    const bool whole = source.origin.x == 0 && source.origin.y == 0 && source.size.width == bitmap.width() &&
                       source.size.height == bitmap.height();
    if (whole) {
        cairo_set_source_surface(cairo_, bitmap.surface(), 0, 0);
    } else {
        cairo_surface_t* part = cairo_surface_create_for_rectangle(bitmap.surface(), source.origin.x, source.origin.y,
                                                                   source.size.width, source.size.height);
        cairo_set_source_surface(cairo_, part, 0, 0);
        // The source pattern holds its own reference to the part.
        cairo_surface_destroy(part);
    }
    // Has to follow the setting of the source, because it changes that pattern. Smoothing at the
    // borders then repeats edge pixels instead of mixing in transparent ones.
    cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
    applyBlend();
    cairo_paint_with_alpha(cairo_, state_->alpha);
    cairo_restore(cairo_);
}

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end, bool extendBeyondEnds) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const CGGradient::Stop& stop : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue, stop.color.alpha);
    // Without extension, the area before the start and past the end counts as transparent.
    cairo_pattern_set_extend(pattern, extendBeyondEnds ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(cairo_);
    cairo_set_source(cairo_, pattern);
    applyBlend();
    // Fills the whole current clip, so a caller wanting a gradient in a shape must clip to it
    // first.
    cairo_paint_with_alpha(cairo_, state_->alpha);
    cairo_restore(cairo_);
    cairo_pattern_destroy(pattern);
}

void CGContext::drawTiledBitmap(const Bitmap& bitmap, CGRect rect, double scale) {
    if (bitmap.isNull()) return;
    cairo_save(cairo_);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    if (scale > 0 && scale != 1) {
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, scale, scale);
        // A pattern matrix maps user space to the pattern, the reverse of a drawing scale: with
        // scale 2, a tile 100 pixels wide covers 50 units. Tiles are counted from the user-space
        // origin, not from the corner of rect.
        cairo_pattern_set_matrix(pattern, &m);
    }
    cairo_set_source(cairo_, pattern);
    cairo_new_path(cairo_);
    addRect(rect);
    applyBlend();
    // Clipping and then painting stands in for a fill, because cairo_fill takes no alpha argument.
    cairo_clip(cairo_);
    cairo_paint_with_alpha(cairo_, state_->alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cairo_);
}

void CGContext::beginTransparencyLayer(double alpha) {
    // Drawing now collects in a transparent group and fades as one picture: at alpha 0.5, two
    // opaque shapes that overlap do not show through each other.
    cairo_push_group(cairo_);
    layerAlphas_.push_back(alpha);
}

void CGContext::endTransparencyLayer() {
    // An end without a matching begin is ignored, which keeps cairo_pop_group_to_source from
    // failing on a missing group.
    if (layerAlphas_.empty()) return;
    double alpha = layerAlphas_.back();
    layerAlphas_.pop_back();
    cairo_pop_group_to_source(cairo_);
    cairo_save(cairo_);
    // The finished layer is laid over what is below whatever the current blend mode; the
    // surrounding save puts the old operator back.
    cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cairo_, alpha);
    cairo_restore(cairo_);
}
