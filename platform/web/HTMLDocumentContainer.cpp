/*
 * Answers the layout engine's calls for one document. Before drawing, it measures text, resolves
 * references and lists the images the page needs; the sizes and pixels come from what setImage has
 * stored under the same resolved URLs. Drawing has two routes: plain colours, rings and
 * undecorated text wait in a batch while no clip is set, and everything else goes between begin
 * and end, which draw the batch first and then apply the clips. A drawing handle is a pointer to a
 * CGContext and a font handle a pointer to an HTMLFont. Fonts and shaped text that wait in the
 * batch are held by pointer, so they must live until flush has run.
 */
#include "platform/web/HTMLDocumentContainer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/web/HTMLFont.h"
#include "platform/web/HTMLFrameElement.h"
#include "platform/web/HTMLTableCell.h"

namespace {

// The handle is what create_font returned, the same pointer cast to an integer, so no other value
// may be passed here.
HTMLFont* fontOf(litehtml::uint_ptr font) { return reinterpret_cast<HTMLFont*>(font); }

// Channels run from 0 to 255 in the engine and from 0 to 1 here: 51 becomes 0.2.
CGColor colorOf(const litehtml::web_color& c) { return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0}; }

void setSource(cairo_t* cairo, const litehtml::web_color& color) {
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

// A rectangle with rounded corners, each corner's two radii as given.
void roundedRectangle(cairo_t* cairo, const litehtml::position& box, const litehtml::border_radiuses& r) {
    // The path runs clockwise from the top right corner, since y grows downwards. For a box of 100
    // by 50 at the origin with radii of 10, the first arc is centred on (90, 10) and goes from
    // (90, 0) to (100, 10); cairo then joins it by a straight line to the start of the next arc.
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    auto corner = [&](double cx, double cy, double rx, double ry, double from) {
        // With both radii zero the centre passed in is the corner of the box itself, so a line to
        // it makes a square corner. Scaling by zero would also put the cairo context into an error
        // state.
        if (rx <= 0 || ry <= 0) {
            cairo_line_to(cairo, cx, cy);
            return;
        }
        // A unit circle under a scale gives an ellipse. The path keeps the points already placed
        // when the state is restored, while the scale is gone, so a later stroke has an even
        // width.
        cairo_save(cairo);
        cairo_translate(cairo, cx, cy);
        cairo_scale(cairo, rx, ry);
        cairo_arc(cairo, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cairo);
    };
    // Without a new subpath the first arc would be joined by a line to whatever point the path
    // ended on before.
    cairo_new_sub_path(cairo);
    if (r.top_left_x <= 0 && r.top_right_x <= 0 && r.bottom_left_x <= 0 && r.bottom_right_x <= 0) {
        cairo_rectangle(cairo, x, y, w, h);
        return;
    }
    corner(x + w - r.top_right_x, y + r.top_right_y, r.top_right_x, r.top_right_y, -M_PI / 2);
    corner(x + w - r.bottom_right_x, y + h - r.bottom_right_y, r.bottom_right_x, r.bottom_right_y, 0);
    corner(x + r.bottom_left_x, y + h - r.bottom_left_y, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
    corner(x + r.top_left_x, y + r.top_left_y, r.top_left_x, r.top_left_y, M_PI);
    cairo_close_path(cairo);
}

// Looks at the horizontal radii only, the same test by which roundedRectangle chooses a plain
// rectangle, so the two agree on what is square.
bool hasRadius(const litehtml::border_radiuses& r) {
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0;
}

bool sameColor(const litehtml::web_color& a, const litehtml::web_color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Boxes that don't meet give an empty one instead of a negative size: spans 0 to 10 and 20 to 30
// give left 20 and width 0, which fills nothing.
litehtml::position intersection(const litehtml::position& a, const litehtml::position& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    return litehtml::position(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

HTMLDocumentContainer::HTMLDocumentContainer(std::optional<NSURL> baseURL) : baseURL_(std::move(baseURL)) {}

HTMLDocumentContainer::~HTMLDocumentContainer() = default;

// Tries the reference as an absolute URL first and only then against a base. A base passed in
// takes the place of the document's own: when it is no URL the result is none, without falling
// back to baseURL_.
std::optional<std::string> HTMLDocumentContainer::resolve(const std::string& reference, const std::string& base) const {
    std::string trimmed = reference;
    // For text of blanks only, the search finds nothing and returns npos, so this erases the whole
    // string. The next line then adds 1 to npos, which wraps to 0, and erases from the start of an
    // empty string, which is allowed.
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    if (trimmed.empty()) return std::nullopt;
    if (auto absolute = NSURL::URLWithString(trimmed)) return absolute->absoluteString();
    std::optional<NSURL> against = base.empty() ? baseURL_ : NSURL::URLWithString(base);
    if (!against) return std::nullopt;
    if (auto resolved = NSURL::URLWithString(trimmed, *against)) return resolved->absoluteString();
    return std::nullopt;
}

// The key must be the resolved URL as listed in requestedImages_, since image looks up what
// resolve returns. A second image for the same URL replaces the first.
void HTMLDocumentContainer::setImage(const std::string& url, Bitmap image) { images_[url] = std::move(image); }

// The pointer leads into images_. Adding other images leaves it valid, but setting the same URL
// again changes the bitmap behind it.
const Bitmap* HTMLDocumentContainer::image(const std::string& src, const std::string& base) const {
    auto url = resolve(src, base);
    if (!url) return nullptr;
    auto found = images_.find(*url);
    // An empty bitmap counts as no image, so callers need to test only for null.
    if (found == images_.end() || found->second.isNull()) return nullptr;
    return &found->second;
}

// Fonts and text ------------------------------------------------------------------------------

litehtml::uint_ptr HTMLDocumentContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                      litehtml::font_style italic, unsigned int decoration,
                                                      litehtml::font_metrics* fm) {
    // The engine holds the font through the returned handle and ends its life with delete_font;
    // nothing here keeps a list of fonts.
    auto* font = new HTMLFont(faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic, decoration);
    if (fm) {
        fm->ascent = font->metrics().ascent;
        fm->descent = font->metrics().descent;
        fm->height = font->metrics().height;
        fm->x_height = font->metrics().xHeight;
        // Spaces carry the decoration between words.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HTMLDocumentContainer::delete_font(litehtml::uint_ptr font) { delete fontOf(font); }

int HTMLDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    return font && text ? fontOf(font)->width(text) : 0;
}

// Text without a decoration joins the batch when no clip is set. Otherwise it is drawn at once,
// after what waits, so the order of drawing holds.
void HTMLDocumentContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                                      litehtml::web_color color, const litehtml::position& pos) {
    if (!font || !text || !*text) return;
    HTMLFont& face = *fontOf(font);
    // The top is counted back from the bottom of the box by the font's height, so in a box taller
    // than the font the text sits at the bottom: bottom 40 and height 18 give 22.
    const double top = pos.bottom() - face.metrics().height;
    // A line that straddles a cut belongs to both bands: one from 990 to 1010 passes for the band
    // 0 to 1000 and for the band 1000 to 2000. Cuts must therefore fall between lines if each is
    // to be drawn once.
    if (!showsLine(pos.top(), pos.bottom())) return;
    if (!face.decoration() && batch(hdc, Text{&face, text, double(pos.x), top, nullptr, 0, 0, colorOf(color)})) return;
    cairo_t* cairo = begin(hdc);
    face.draw(cairo, text, pos.x, top, colorOf(color));
    end(cairo);
}

// The batch stores the address of the shaped text, not a copy, so the caller must keep it in place
// and unchanged until the next flush.
void HTMLDocumentContainer::drawShapedLine(litehtml::uint_ptr hdc, const ShapedText& text, std::size_t line, double x,
                                           double baseline, litehtml::uint_ptr font, const litehtml::web_color& color) {
    const bool decorated = font && fontOf(font)->decoration();
    if (!decorated && batch(hdc, Text{nullptr, {}, 0, 0, &text, line, baseline, colorOf(color)})) {
        // The line just added is the last in the list, and its x is still the 0 passed above.
        batch_.texts.back().x = x;
        return;
    }
    cairo_t* cairo = begin(hdc);
    setSource(cairo, color);
    text.drawLine(cairo, line, x, baseline);
    // The line's glyphs are drawn without the font, so its decoration is added separately, over
    // the line's own width and from the top of the font's ascent.
    if (decorated) {
        const HTMLFont& face = *fontOf(font);
        face.decorate(cairo, x, baseline - face.metrics().ascent, text.lines().at(line).width);
    }
    end(cairo);
}

// At 96 pixels and 72 points to the inch, 12 points are 16 pixels, and 10 points are 13.33,
// rounded to 13.
int HTMLDocumentContainer::pt_to_px(int pt) const { return int(std::lround(pt * 96.0 / 72.0)); }

void HTMLDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // ASCII letters only: the text is UTF-8 and other letters keep their case.
    bool wordStart = true;
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Capitalizing touches only the first character after white space and leaves the rest as
        // written: "new YORK" becomes "New YORK".
        if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart))
            c = char(std::toupper(u));
        else if (tt == litehtml::text_transform_lowercase)
            c = char(std::tolower(u));
        // Taken from the character as it was before the change, and it starts as true so that the
        // first word counts too.
        wordStart = std::isspace(u);
    }
}

void HTMLDocumentContainer::drawFrameAddress(litehtml::uint_ptr hdc, const std::string& address, litehtml::uint_ptr font,
                                             const litehtml::position& box) {
    if (!font) return;
    cairo_t* cairo = begin(hdc);
    // The clip keeps a long address inside the frame's box. Clipping also clears the path, so the
    // fill below covers just the inner rectangle.
    cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
    cairo_clip(cairo);
    cairo_set_source_rgba(cairo, 0.94, 0.94, 0.94, 1);
    cairo_rectangle(cairo, box.x + 2, box.y + 2, std::max(0, box.width - 4), std::max(0, box.height - 4));
    cairo_fill(cairo);
    fontOf(font)->draw(cairo, address, box.x + 8, box.y + 8, {0.33, 0.33, 0.33, 1});
    end(cairo);
}

// Markers, images, backgrounds, borders --------------------------------------------------------

void HTMLDocumentContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    cairo_t* cairo = begin(hdc);
    const litehtml::position& p = marker.pos;
    if (!marker.image.empty()) {
        if (const Bitmap* bitmap = image(marker.image, marker.baseurl ? marker.baseurl : "")) {
            CGContext context(cairo);
            context.drawBitmap(*bitmap, CGRectMake(p.x, p.y, p.width, p.height));
        }
        // A marker with an image that isn't in the store draws nothing; it doesn't fall back to a
        // disc or another shape.
        end(cairo);
        return;
    }
    setSource(cairo, marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cairo, 1);
        // The stroke is 1 wide and lies half outside its path, so the radius is half a pixel less
        // than half the box: a box 6 wide gives 2.5, and the outer edge falls at 3. The lower
        // limit keeps the radius positive in tiny boxes.
        cairo_arc(cairo, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(0.5, p.width / 2.0 - 0.5), 0, 2 * M_PI);
        cairo_stroke(cairo);
        break;
    case litehtml::list_style_type_disc:
        cairo_arc(cairo, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
        cairo_fill(cairo);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cairo, p.x, p.y, p.width, p.height);
        cairo_fill(cairo);
        break;
    default:
        break;  // numbered markers are text the engine draws itself
    }
    end(cairo);
}

// Loads nothing: it only notes the resolved URL, once however often the page names it, in the
// order of first use. Whoever loads the images reads the list and calls setImage.
void HTMLDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    auto url = resolve(src ? src : "", baseurl ? baseurl : "");
    if (!url) return;
    if (std::find(requestedImages_.begin(), requestedImages_.end(), *url) == requestedImages_.end())
        requestedImages_.push_back(*url);
}

void HTMLDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                           litehtml::size& sz) {
    // An image not yet stored measures 0 by 0, so a layout made before setImage leaves no room for
    // it and must be made again.
    const Bitmap* bitmap = image(src ? src : "", baseurl ? baseurl : "");
    sz.width = bitmap ? bitmap->width() : 0;
    sz.height = bitmap ? bitmap->height() : 0;
}

void HTMLDocumentContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    // A wholly transparent ground returns here without calling begin, so it doesn't break off the
    // batch. A coloured one goes on only when the batch refuses it because a clip is set.
    if (bg.image.empty() && !hasRadius(bg.border_radius) &&
        (bg.color.alpha == 0 || batch(hdc, bg.color, 0, intersection(bg.border_box, bg.clip_box))))
        return;
    cairo_t* cairo = begin(hdc);
    if (bg.image.empty() && !hasRadius(bg.border_radius)) {
        // A plain colour in a square box: one rectangle filled, without clipping to it (a
        // table's every cell draws one).
        if (bg.color.alpha > 0) {
            const litehtml::position box = intersection(bg.border_box, bg.clip_box);
            setSource(cairo, bg.color);
            cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
            cairo_fill(cairo);
        }
        end(cairo);
        return;
    }
    // The two clips intersect, so colour and image show only where the rounded border box and the
    // clip box overlap. Both end with the restore in end.
    roundedRectangle(cairo, bg.border_box, bg.border_radius);
    cairo_clip(cairo);
    cairo_rectangle(cairo, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_clip(cairo);
    if (bg.color.alpha > 0) {
        setSource(cairo, bg.color);
        cairo_paint(cairo);
    }
    const Bitmap* bitmap = bg.image.empty() ? nullptr : image(bg.image, bg.baseurl);
    // The sizes are divisors below, so a zero size must not get through.
    if (bitmap && bg.image_size.width > 0 && bg.image_size.height > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap->surface());
        cairo_matrix_t matrix;
        // A pattern's matrix maps from the page to the image, so the scale is the bitmap's size
        // over the drawn size. For a bitmap 200 wide drawn 100 wide at position 10, page x 10
        // gives (10 - 10) * 2 = 0 and page x 110 gives 200.
        cairo_matrix_init_scale(&matrix, double(bitmap->width()) / bg.image_size.width,
                                double(bitmap->height()) / bg.image_size.height);
        cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, bg.repeat == litehtml::background_repeat_no_repeat ? CAIRO_EXTEND_NONE
                                                                                               : CAIRO_EXTEND_REPEAT);
        cairo_set_source(cairo, pattern);
        // Repeating along one axis only: the other is cut to one image.
        double x = bg.clip_box.x, y = bg.clip_box.y, w = bg.clip_box.width, h = bg.clip_box.height;
        // A background that doesn't repeat enters both this branch and the next, and so is cut to
        // a single image in both directions.
        if (bg.repeat == litehtml::background_repeat_repeat_x || bg.repeat == litehtml::background_repeat_no_repeat) {
            y = bg.position_y;
            h = bg.image_size.height;
        }
        if (bg.repeat == litehtml::background_repeat_repeat_y || bg.repeat == litehtml::background_repeat_no_repeat) {
            x = bg.position_x;
            w = bg.image_size.width;
        }
        cairo_rectangle(cairo, x, y, w, h);
        cairo_fill(cairo);
        cairo_pattern_destroy(pattern);
    }
    end(cairo);
}

void HTMLDocumentContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                         const litehtml::position& box, bool root) {
    // A side counts only with a width and a style that draws. Sides that fail this take no part in
    // the mitres below either.
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    if (!visible(borders.top) && !visible(borders.right) && !visible(borders.bottom) && !visible(borders.left)) return;
    // Compares widths and styles but not colours, which the ring test adds. A rounded border needs
    // only this much and takes the top's colour.
    const bool same = borders.left.width == borders.top.width && borders.top.width == borders.right.width &&
                      borders.right.width == borders.bottom.width && borders.left.style == borders.top.style &&
                      borders.top.style == borders.right.style && borders.right.style == borders.bottom.style;
    // Four solid sides alike, in a square box: one ring (a table's every cell draws four sides).
    const litehtml::border_style style = borders.top.style;
    const bool solid = style != litehtml::border_style_dotted && style != litehtml::border_style_dashed &&
                       style != litehtml::border_style_inset && style != litehtml::border_style_outset &&
                       style != litehtml::border_style_groove && style != litehtml::border_style_ridge;
    const bool ring = same && solid && visible(borders.top) && !hasRadius(borders.radius) &&
                      sameColor(borders.top.color, borders.right.color) && sameColor(borders.top.color, borders.bottom.color) &&
                      sameColor(borders.top.color, borders.left.color);
    const double w = borders.top.width;
    // Opposite sides must leave a gap between them for the ring to be a stroke. With a width of 3,
    // a box 6 wide has none, as 6 > 6 is false, and the whole box is filled instead.
    const bool stroked = box.width > 2 * w && box.height > 2 * w;
    // A width of 0 tells the batch to fill the box rather than stroke it.
    if (ring && batch(hdc, borders.top.color, stroked ? w : 0, box)) return;
    cairo_t* cairo = begin(hdc);
    if (same && visible(borders.top) && hasRadius(borders.radius)) {
        // One stroke around the rounded box, in the top's colour.

        setSource(cairo, borders.top.color);
        cairo_set_line_width(cairo, w);
        cairo_save(cairo);
        // The stroke runs along the middle of the border, half a width inside the box. The shift
        // is made by the transform because a position holds whole numbers, and a border of width 1
        // needs half a pixel.
        cairo_translate(cairo, w / 2, w / 2);
        litehtml::position shrunk(box.x, box.y, std::max(0, int(box.width - w)), std::max(0, int(box.height - w)));
        roundedRectangle(cairo, shrunk, borders.radius);
        // The path keeps its shifted points after the restore, so the stroke that follows lands
        // where it was built.
        cairo_restore(cairo);
        cairo_stroke(cairo);
        end(cairo);
        return;
    }
    if (ring) {
        setSource(cairo, borders.top.color);
        if (stroked) {
            // The ring is the stroke of the box's middle line with square corners: one
            // rectangle to write instead of two.
            cairo_set_line_width(cairo, w);
            cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
            cairo_set_dash(cairo, nullptr, 0, 0);
            // For a box from 10 to 60 and a width of 1, the path runs from 10.5 to 59.5 and the
            // stroke covers exactly 10 to 60.
            cairo_rectangle(cairo, box.x + w / 2, box.y + w / 2, box.width - w, box.height - w);
            cairo_stroke(cairo);
        } else {
            cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
            cairo_fill(cairo);
        }
        end(cairo);
        return;
    }
    // Each side as a band, its corners mitred against the neighbours.
    const double x0 = box.x, y0 = box.y, x1 = box.right(), y1 = box.bottom();
    // Hidden sides count as 0 wide, so the bands beside them end square at the box's corner
    // instead of slanting.
    const double l = visible(borders.left) ? borders.left.width : 0, t = visible(borders.top) ? borders.top.width : 0;
    const double r = visible(borders.right) ? borders.right.width : 0, b = visible(borders.bottom) ? borders.bottom.width : 0;
    // The points a and b are the ends of the outer edge, c and d those of the inner edge, going
    // back. In a box of 100 by 50 with sides of 10, the top band is (0, 0), (100, 0), (90, 10),
    // (10, 10).
    auto side = [&](const litehtml::border& border, double ax, double ay, double bx, double by, double cx, double cy,
                    double dx, double dy, bool darker) {
        if (!visible(border)) return;
        litehtml::web_color color = border.color;
        // Shading for relief: inset darkens the top and left, outset the bottom and right, groove
        // and ridge all four. A darkened channel keeps two thirds of its value, so 150 becomes
        // 100.
        if ((border.style == litehtml::border_style_inset && !darker) || (border.style == litehtml::border_style_outset && darker) ||
            border.style == litehtml::border_style_groove || border.style == litehtml::border_style_ridge) {
            color.red = litehtml::byte(color.red * 2 / 3);
            color.green = litehtml::byte(color.green * 2 / 3);
            color.blue = litehtml::byte(color.blue * 2 / 3);
        }
        setSource(cairo, color);
        cairo_move_to(cairo, ax, ay);
        cairo_line_to(cairo, bx, by);
        cairo_line_to(cairo, cx, cy);
        cairo_line_to(cairo, dx, dy);
        cairo_close_path(cairo);
        if (border.style == litehtml::border_style_dotted || border.style == litehtml::border_style_dashed) {
            // Dashes along the band's middle line.
            cairo_new_path(cairo);
            // A single dash entry serves for both the stroke and the gap: at width 2, dots are 2
            // on and 2 off, dashes 6 on and 6 off.
            const double width = border.width;
            const double dash[] = {border.style == litehtml::border_style_dotted ? width : 3 * width};
            cairo_set_dash(cairo, dash, 1, 0);
            cairo_set_line_width(cairo, width);
            // Halfway between the outer and inner corners at each end. For the top band of 10 in a
            // box 100 wide, the line goes from (5, 5) to (95, 5).
            cairo_move_to(cairo, (ax + dx) / 2, (ay + dy) / 2);
            cairo_line_to(cairo, (bx + cx) / 2, (by + cy) / 2);
            cairo_stroke(cairo);
            cairo_set_dash(cairo, nullptr, 0, 0);
            return;
        }
        cairo_fill(cairo);
    };
    side(borders.top, x0, y0, x1, y0, x1 - r, y0 + t, x0 + l, y0 + t, false);
    side(borders.right, x1, y0, x1, y1, x1 - r, y1 - b, x1 - r, y0 + t, true);
    side(borders.bottom, x1, y1, x0, y1, x0 + l, y1 - b, x1 - r, y1 - b, true);
    side(borders.left, x0, y1, x0, y0, x0 + l, y0 + t, x0 + l, y1 - b, false);
    end(cairo);
}

// Document facts ------------------------------------------------------------------------------

void HTMLDocumentContainer::set_caption(const litehtml::tchar_t* caption) { title_ = caption ? caption : ""; }

// The new base is resolved against the present one, so a relative <base> works when the page came
// with a URL. One that can't be resolved leaves the base as it was. References resolved earlier
// are not resolved again.
void HTMLDocumentContainer::set_base_url(const litehtml::tchar_t* base_url) {
    if (!base_url) return;
    if (auto resolved = resolve(base_url))
        if (auto url = NSURL::URLWithString(*resolved)) baseURL_ = *url;
}

void HTMLDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    if (!url || !anchorHandler_) return;
    if (auto resolved = resolve(url)) anchorHandler_(*resolved);
}

void HTMLDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool, bool) {
    // What waits was asked for outside this clip, so it is drawn before the clip is added. The
    // batch then stays empty as long as any clip is set.
    flush();
    clips_.push_back({pos, radius});
}

void HTMLDocumentContainer::del_clip() {
    flush();
    // Clips are nested, so the one set last is the one removed; a call without a matching set_clip
    // does nothing.
    if (!clips_.empty()) clips_.pop_back();
}

void HTMLDocumentContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

std::shared_ptr<litehtml::element> HTMLDocumentContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                         const litehtml::string_map&,
                                                                         const std::shared_ptr<litehtml::document>& doc) {
    // Returning null leaves the engine to make its own element for the tag. Names are compared
    // without regard to case.
    if (!tag_name) return nullptr;
    if (litehtml::t_strcasecmp(tag_name, "iframe") == 0) return std::make_shared<HTMLFrameElement>(doc, *this);
    if (litehtml::t_strcasecmp(tag_name, "td") == 0 || litehtml::t_strcasecmp(tag_name, "th") == 0)
        return std::make_shared<HTMLTableCell>(doc, *this);
    return nullptr;
}

void HTMLDocumentContainer::get_media_features(litehtml::media_features& media) const {
    // The device is given the viewport's size, so media queries on the width and on the device's
    // width get the same answer.
    media.type = litehtml::media_type_screen;
    media.width = viewportWidth_;
    media.height = viewportHeight_;
    media.device_width = viewportWidth_;
    media.device_height = viewportHeight_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HTMLDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

// Drawing state -------------------------------------------------------------------------------

bool HTMLDocumentContainer::batch(litehtml::uint_ptr hdc, const litehtml::web_color& color, double lineWidth,
                                  const litehtml::position& box) {
    // Flush draws without applying clips_, so nothing may join while a clip is set; the caller
    // then draws through begin.
    if (!clips_.empty()) return false;
    const bool stroke = lineWidth > 0;
    const std::optional<litehtml::web_color>& current = stroke ? batch_.strokeColor : batch_.fillColor;
    // Fills share one colour, strokes one colour and one width. Cells with a white ground and a
    // black border of 1 all join; the first grey ground draws everything that waits, texts
    // included, and starts a new batch. On an empty batch with no context yet, the flush returns
    // at once.
    if (batch_.hdc != hdc || (current && !sameColor(*current, color)) || (stroke && batch_.strokeColor && batch_.lineWidth != lineWidth))
        flush();
    batch_.hdc = hdc;
    if (stroke) {
        batch_.strokeColor = color;
        batch_.lineWidth = lineWidth;
        batch_.strokes.push_back(box);
    } else {
        batch_.fillColor = color;
        batch_.fills.push_back(box);
    }
    return true;
}

bool HTMLDocumentContainer::batch(litehtml::uint_ptr hdc, Text text) {
    if (!clips_.empty()) return false;
    // Each text carries its own colour, so unlike the rectangles only a change of context forces a
    // flush here.
    if (batch_.hdc != hdc) flush();
    batch_.hdc = hdc;
    batch_.texts.push_back(std::move(text));
    return true;
}

void HTMLDocumentContainer::flush() {
    // No context means nothing waits. Each batch function sets it before adding anything, so past
    // this point it is there to draw to.
    if (!batch_.hdc) return;
    cairo_t* cairo = reinterpret_cast<CGContext*>(batch_.hdc)->cairo();
    // Line width, join and dash are put back afterwards, so the batch leaves the context's
    // settings as it found them.
    cairo_save(cairo);
    if (!batch_.fills.empty()) {
        setSource(cairo, *batch_.fillColor);
        for (const litehtml::position& box : batch_.fills) cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
        cairo_fill(cairo);
    }
    if (!batch_.strokes.empty()) {
        // Each ring as the stroke of its box's middle line, with square corners.
        const double w = batch_.lineWidth;
        setSource(cairo, *batch_.strokeColor);
        cairo_set_line_width(cairo, w);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
        cairo_set_dash(cairo, nullptr, 0, 0);
        for (const litehtml::position& box : batch_.strokes)
            cairo_rectangle(cairo, box.x + w / 2, box.y + w / 2, box.width - w, box.height - w);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
    // Text sets nothing but its colour, which every drawing sets for itself.
    for (const Text& text : batch_.texts) {
        // Exactly one of font and shaped is set, according to which call added the text.
        if (text.font) {
            text.font->draw(cairo, text.word, text.x, text.top, text.color);
        } else {
            cairo_set_source_rgba(cairo, text.color.red, text.color.green, text.color.blue, text.color.alpha);
            text.shaped->drawLine(cairo, text.line, text.x, text.baseline);
        }
    }
    // Drawing text can leave a current point behind, and a later arc, such as a list marker's,
    // would be joined to it by a line.
    cairo_new_path(cairo);
    // Also clears the context, which marks the batch as empty, and the colours, so that the next
    // rectangle may have any.
    batch_ = Batch();
}

cairo_t* HTMLDocumentContainer::begin(litehtml::uint_ptr hdc) {
    // Must come before the clips are applied, and it may draw to another context than this one, if
    // that is where the batch was gathered.
    flush();
    cairo_t* cairo = reinterpret_cast<CGContext*>(hdc)->cairo();
    cairo_save(cairo);
    for (const Clip& clip : clips_) {
        // Each cairo clip narrows the one before, so drawing is limited to what lies inside all
        // the clips set.
        roundedRectangle(cairo, clip.box, clip.radius);
        cairo_clip(cairo);
    }
    return cairo;
}

// The restore undoes the clips along with colour and line settings, so each way out of a drawing
// method after begin must pass through here once.
void HTMLDocumentContainer::end(cairo_t* cairo) { cairo_restore(cairo); }
