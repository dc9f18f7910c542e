/*
 * Turns the lines of a pango layout, or one plain ASCII string, into glyphs with their clusters
 * and text, and draws them with cairo so that the text goes along with the glyphs. The constructor
 * hands each line to shapeLine, which separates what the fonts can show from missing characters,
 * drawn as boxes with their hexadecimal code; simpleLine builds the same structure with HarfBuzz
 * alone, or declines. lines_ and shaped_ grow together and share an index, which draw relies on.
 * Scaled fonts are held as bare pointers, so those stored for drawing are also passed to
 * TextLayout::keepScaledFont.
 */
#include "platform/graphics/ShapedText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/graphics/TextLayout.h"

namespace {

// PANGO_SCALE is 1024, so 1536 pango units are 1.5 here.
double points(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// A monospace face at a size, for the codes of missing characters: its cairo font (kept) and
// the glyphs of the hexadecimal digits.
struct DigitsFont {
    cairo_scaled_font_t* font = nullptr;
    unsigned long glyphs[16] = {};
    double advance = 0;  // of a digit
    double height = 0;   // of a digit's ink
};

// Sizes are rounded to 1/64 so that near ones share an entry: 9.99 gives key 639, loaded at 639/64
// = 9.984. A face that fails to load is remembered too, with a null font that placeDigits tests.
// The reference stays good for the thread's life, as a map does not move its entries when others
// are added.
const DigitsFont& digitsFont(double size) {
    thread_local std::map<long, DigitsFont> fonts;
    const long key = std::lround(size * 64);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    DigitsFont digits;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, "DejaVu Sans Mono");
    // An absolute size is in device units, which the resolution of the font map does not scale.
    pango_font_description_set_absolute_size(description, double(key) / 64 * PANGO_SCALE);
    PangoFont* font = pango_context_load_font(TextLayout::pangoContext(), description);
    pango_font_description_free(description);
    if (font && PANGO_IS_CAIRO_FONT(font)) {
        hb_font_t* shaper = pango_font_get_hb_font(font);
        const char* hex = "0123456789ABCDEF";
        for (int i = 0; i < 16; ++i) {
            hb_codepoint_t glyph = 0;
            hb_font_get_nominal_glyph(shaper, hb_codepoint_t(hex[i]), &glyph);
            digits.glyphs[i] = glyph;
        }
        // The zero is measured for all sixteen: in a monospace face they advance alike, and its
        // ink height is near enough for the rest.
        PangoRectangle ink, logical;
        pango_font_get_glyph_extents(font, PangoGlyph(digits.glyphs[0]), &ink, &logical);
        digits.advance = points(logical.width);
        digits.height = points(ink.height);
        digits.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
        // The scaled font belongs to the PangoFont, whose reference is given up just below, so it
        // has to be kept before that.
        TextLayout::keepScaledFont(digits.font);
    }
    if (font) g_object_unref(font);
    return fonts.emplace(key, digits).first->second;
}

// The white square of a font, which shows where a character is missing, and its ink.
struct Square {
    unsigned long glyph = 0;
    double advance = 0;
    CGRect ink;  // from the glyph's origin on the baseline, y down
    // False when the font has no such glyph or its ink is empty; shapeLine then places no box.
    bool found = false;
};

const Square& squareOf(PangoFont* font, cairo_scaled_font_t* scaled) {
    // By the cairo font, which is kept for the life of the process and so stays unique.
    thread_local std::map<cairo_scaled_font_t*, Square> squares;
    auto found = squares.find(scaled);
    if (found != squares.end()) return found->second;
    Square square;
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(pango_font_get_hb_font(font), 0x25A1, &glyph)) {
        PangoRectangle ink, logical;
        pango_font_get_glyph_extents(font, PangoGlyph(glyph), &ink, &logical);
        square = {glyph, points(logical.width), CGRectMake(points(ink.x), points(ink.y), points(ink.width), points(ink.height)),
                  ink.width > 0 && ink.height > 0};
    }
    return squares.emplace(scaled, square).first->second;
}

// Pango gives the colour and its alpha as separate attributes, in no order to count on, so the
// alpha is applied after the loop. Channels have 16 bits: 65535 becomes 1. An empty result means
// the run is drawn with the source the context already has.
std::optional<CGColor> colorOf(const PangoItem* item) {
    std::optional<CGColor> color;
    double alpha = 1;
    for (GSList* entry = item->analysis.extra_attrs; entry; entry = entry->next) {
        const auto* attribute = static_cast<const PangoAttribute*>(entry->data);
        if (attribute->klass->type == PANGO_ATTR_FOREGROUND) {
            const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
            color = CGColor{c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1};
        } else if (attribute->klass->type == PANGO_ATTR_FOREGROUND_ALPHA) {
            alpha = reinterpret_cast<const PangoAttrInt*>(attribute)->value / 65535.0;
        }
    }
    if (color) color->alpha = alpha;
    return color;
}

}  // namespace

ShapedText::ShapedText(PangoLayout* layout) {
    const char* text = pango_layout_get_text(layout);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        // The baseline is measured from the layout's top, as logical.y is, so their difference is
        // the ascent within the line: y 20480 and baseline 34816 give a top of 20 and an ascent of
        // 14.
        lines_.push_back({points(logical.y), points(logical.height), points(baseline - logical.y), points(logical.x),
                          points(logical.width)});
        shapeLine(pango_layout_iter_get_line_readonly(iter), text);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

// Shapes one line without a pango layout. An empty result is no error: it says that the text needs
// more than this does (several fonts, other scripts, wrapping), and the caller has to take another
// way.
std::optional<ShapedText> ShapedText::simpleLine(PangoFont* font, std::string_view text, double maxWidth) {
    if (!font || !PANGO_IS_CAIRO_FONT(font) || text.empty() || text.size() > 4096) return std::nullopt;
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // not, they fail the second. What remains is one byte a character, left to right, which is why
    // direction and script can be set outright below.
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return std::nullopt;
    // One a thread, for the thread's life, given back when the thread ends.
    thread_local const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> owned(hb_buffer_create(),
                                                                                       &hb_buffer_destroy);
    hb_buffer_t* const buffer = owned.get();
    // Clearing also resets direction, script and language, so they are set again for each text.
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    // The language pango shapes in.
    thread_local const hb_language_t language = hb_language_from_string(pango_language_to_string(pango_language_get_default()), -1);
    hb_buffer_set_language(buffer, language);
    hb_shape(pango_font_get_hb_font(font), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    Run run;
    run.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (!run.font) return std::nullopt;
    int x = 0;
    for (unsigned i = 0; i < count; ++i) {
        // A character the font lacks takes pango's way.
        if (infos[i].codepoint == 0) return std::nullopt;
        // HarfBuzz counts y upwards and cairo downwards, hence the sign. The glyph's offset shifts
        // that glyph alone; the pen, x, moves by the advance.
        run.glyphs.push_back({infos[i].codepoint, x + positions[i].x_offset, -positions[i].y_offset});
        x += positions[i].x_advance;
        // Glyphs that carry the same cluster value belong together, and a new value opens a new
        // cluster. Its bytes are not known until the next one's start is, so they are filled in
        // afterwards.
        if (i == 0 || infos[i].cluster != infos[i - 1].cluster) run.clusters.push_back({0, 0});
        ++run.clusters.back().glyphs;
    }
    // A maxWidth of 0 or less sets no limit. A line that is too wide is declined whole, not cut.
    if (maxWidth > 0 && points(x) > maxWidth) return std::nullopt;
    // Each cluster's bytes run to the next cluster's start.
    for (std::size_t c = 0, g = 0; c < run.clusters.size(); g += std::size_t(run.clusters[c].glyphs), ++c) {
        const std::size_t next = g + std::size_t(run.clusters[c].glyphs);
        // Say "fix" is shaped as an fi ligature and an x, with cluster values 0 and 2: the first
        // cluster gets 2 - 0 = 2 bytes, the last 3 - 2 = 1, up to the text's end.
        const unsigned end = next < count ? infos[next].cluster : unsigned(text.size());
        run.clusters[c].bytes = int(end - infos[g].cluster);
    }
    TextLayout::keepScaledFont(run.font);
    run.text = std::string(text);
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    const double ascent = points(pango_font_metrics_get_ascent(metrics)), descent = points(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    ShapedText shaped;
    shaped.lines_.push_back({0, ascent + descent, ascent, 0, points(x)});
    shaped.shaped_.push_back({});
    shaped.shaped_.back().runs.push_back(std::move(run));
    return shaped;
}

// Walks the line's runs in visual order, left to right, with runX the pango units before the
// current one. It adds one ShapedLine even for a line without runs, so that indexes stay in step
// with lines_.
void ShapedText::shapeLine(PangoLayoutLine* line, const char* text) {
    ShapedLine shaped;
    int runX = 0;
    for (GSList* entry = line->runs; entry; entry = entry->next) {
        auto* item = static_cast<PangoGlyphItem*>(entry->data);
        const PangoGlyphString* glyphs = item->glyphs;
        PangoFont* font = item->item->analysis.font;
        Run run;
        run.x = runX;
        // An odd bidi level runs right to left: the glyphs are stored in visual order while the
        // text stays in logical order, and drawLine tells cairo so.
        run.backward = item->item->analysis.level % 2 != 0;
        run.color = colorOf(item->item);
        if (font && PANGO_IS_CAIRO_FONT(font)) {
            run.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
            TextLayout::keepScaledFont(run.font);
        }
        // Where the pen stands before each glyph: widths of 10, 20 and 5 give 0, 10 and 30, and
        // leave position at 35.
        std::vector<int> at(std::size_t(glyphs->num_glyphs));
        int position = 0;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            at[std::size_t(i)] = position;
            position += glyphs->glyphs[i].geometry.width;
        }
        // Pango marks a character that no font has by a flag in the glyph number, and uses the
        // empty glyph for what takes room or none but shows nothing. Neither may reach cairo as a
        // glyph index.
        auto drawable = [&](int i) {
            const PangoGlyph glyph = glyphs->glyphs[i].glyph;
            return glyph != PANGO_GLYPH_EMPTY && !(glyph & PANGO_GLYPH_UNKNOWN_FLAG) && run.font;
        };
        // The glyphs kept, in visual order; each cluster's count of them in logical order.
        std::vector<bool> kept(std::size_t(glyphs->num_glyphs), false);
        bool previousMissing = false;
        PangoGlyphItemIter cluster;
        for (bool more = pango_glyph_item_iter_init_start(&cluster, item, text); more;
             more = pango_glyph_item_iter_next_cluster(&cluster)) {
            // In a right-to-left run the iterator counts down, with the end exclusive: start 4 and
            // end 2 mean glyphs 3 and 4, so first becomes 3 and last 5.
            const int first = run.backward ? cluster.end_glyph + 1 : cluster.start_glyph;
            const int last = run.backward ? cluster.start_glyph + 1 : cluster.end_glyph;
            const std::string_view bytes(text + cluster.start_index, std::size_t(cluster.end_index - cluster.start_index));
            bool unknown = false;
            int count = 0;
            for (int i = first; i < last; ++i) {
                unknown = unknown || (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0;
                if (drawable(i)) {
                    kept[std::size_t(i)] = true;
                    ++count;
                }
            }
            if (!unknown && count == 0 && previousMissing) {
                // A joiner or selector between characters drawn as boxes: their text holds it.
                shaped.missing.back().text.append(bytes);
                continue;
            }
            if (!unknown) {
                // Cairo requires that the clusters' bytes add up to the run's text and their glyph
                // counts to its glyphs, else the context goes into an error state. Whatever is
                // appended here must therefore be counted in a cluster below.
                run.text.append(bytes);
                // A joiner or selector without a glyph of its own goes with the cluster before
                // it, whose glyphs then carry it; white space at the end of a line stays as it
                // is, without glyphs.
                const bool space = !bytes.empty() && static_cast<unsigned char>(bytes[0]) <= ' ';
                if (count == 0 && !space && !run.clusters.empty() && run.clusters.back().glyphs > 0)
                    run.clusters.back().bytes += int(bytes.size());
                else run.clusters.push_back({int(bytes.size()), count});
                previousMissing = false;
                continue;
            }
            // What the fonts lack: boxes carrying the cluster's text, with the text of the
            // missing clusters next to it; any glyph of the cluster a font has is drawn
            // without text.
            missing_ = true;
            // No bytes, since the box carries the text; and not when count is 0, as cairo refuses
            // a cluster with neither bytes nor glyphs.
            if (count > 0) run.clusters.push_back({0, count});
            const Square& square = run.font ? squareOf(font, run.font) : Square();
            if (!square.found) continue;
            // previousMissing starts false in each run, so a box never spans two runs and can take
            // its font and colour from the one it is in.
            if (!previousMissing || shaped.missing.empty()) {
                Missing box;
                box.font = run.font;
                box.color = run.color;
                shaped.missing.push_back(std::move(box));
            }
            Missing& box = shaped.missing.back();
            box.text.append(bytes);
            for (int i = first; i < last; ++i) {
                const PangoGlyph glyph = glyphs->glyphs[i].glyph;
                if (!(glyph & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
                // Centres the square in the room pango left for the character: at 100, with a
                // width of 20 and a square that advances 12, it goes to 100 + (20 - 12) / 2 = 104.
                const double x = points(runX + at[std::size_t(i)]) + (points(glyphs->glyphs[i].geometry.width) - square.advance) / 2;
                box.squares.push_back({square.glyph, x, 0});
                // Below the flag, the glyph number holds the character's code.
                placeDigits(box, glyph & ~PANGO_GLYPH_UNKNOWN_FLAG, CGRectOffset(square.ink, x, 0));
            }
            previousMissing = true;
        }
        // A second pass, because clusters came in logical order and the glyphs must be stored in
        // visual order; in a backward run the two are opposite.
        for (int i = 0; i < glyphs->num_glyphs; ++i)
            if (kept[std::size_t(i)])
                run.glyphs.push_back({glyphs->glyphs[i].glyph, at[std::size_t(i)] + glyphs->glyphs[i].geometry.x_offset,
                                      glyphs->glyphs[i].geometry.y_offset});
        // The whole width counts, glyphs left out included, so that the next run stays where pango
        // put it.
        runX += position;
        if (run.font && !run.clusters.empty()) shaped.runs.push_back(std::move(run));
    }
    shaped_.push_back(std::move(shaped));
}

// Writes the code in two rows: 0378 as 03 over 78, and 1F600, padded to six digits, as 01F over
// 600. The cap at 0xFFFFFF keeps the digits to the six that three columns hold.
void ShapedText::placeDigits(Missing& box, unsigned code, CGRect square) {
    char hex[8];
    std::snprintf(hex, sizeof hex, code > 0xFFFF ? "%06X" : "%04X", std::min(code, 0xFFFFFFu));
    const int columns = code > 0xFFFF ? 3 : 2;
    // Two rows inside the square's outline.
    const CGRect inside = CGRectInset(square, square.size.width * 0.14, square.size.height * 0.14);
    // The smaller of what two rows allow in height and the columns in width, less a twentieth.
    // Inside 10 by 12 with two columns: 12 / 2.1 = 5.71 against 10 / 1.24 = 8.06, so 5.43.
    const double size = std::min(inside.size.height / 2.1, inside.size.width / (columns * 0.62)) * 0.95;
    const DigitsFont& digits = digitsFont(std::max(1.0, size));
    if (!digits.font) return;
    box.digitsFont = digits.font;
    const double left = CGRectGetMinX(inside) + (inside.size.width - columns * digits.advance) / 2;
    // The same gap goes above, between and below the rows. With a height of 12 and digits 4 high
    // it is 1.33, which puts the baselines 5.33 and 10.67 below the top.
    const double gap = (inside.size.height - 2 * digits.height) / 3;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column) {
            const char digit = hex[row * columns + column];
            const int value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
            box.digits.push_back({digits.glyphs[value], left + column * digits.advance,
                                  CGRectGetMinY(inside) + (row + 1) * (gap + digits.height)});
        }
}

// Draws one line with its left edge at x; an index past the last line draws nothing. The two
// vectors keep their storage from call to call, so they are cleared before each use.
void ShapedText::drawLine(cairo_t* cairo, std::size_t index, double x, double baseline) const {
    if (index >= shaped_.size()) return;
    thread_local std::vector<cairo_glyph_t> glyphs;
    thread_local std::vector<cairo_text_cluster_t> clusters;
    const ShapedLine& line = shaped_[index];
    for (const Run& run : line.runs) {
        const double baseX = x + points(run.x);
        glyphs.clear();
        for (const Glyph& glyph : run.glyphs)
            glyphs.push_back({glyph.index, baseX + points(glyph.x), glyph.y == 0 ? baseline : baseline + points(glyph.y)});
        clusters.clear();
        for (const Cluster& cluster : run.clusters) clusters.push_back({cluster.bytes, cluster.glyphs});
        // Saved and restored around the run, so that a run without a colour after it gets the
        // caller's source again.
        if (run.color) {
            cairo_save(cairo);
            cairo_set_source_rgba(cairo, run.color->red, run.color->green, run.color->blue, run.color->alpha);
        }
        TextLayout::setScaledFont(cairo, run.font);
        cairo_show_text_glyphs(cairo, run.text.data(), int(run.text.size()), glyphs.data(), int(glyphs.size()),
                               clusters.data(), int(clusters.size()),
                               run.backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
        if (run.color) cairo_restore(cairo);
    }
    for (const Missing& missing : line.missing) {
        if (missing.color) {
            cairo_save(cairo);
            cairo_set_source_rgba(cairo, missing.color->red, missing.color->green, missing.color->blue, missing.color->alpha);
        }
        glyphs.clear();
        for (const Missing::Placed& square : missing.squares) glyphs.push_back({square.index, x + square.x, baseline + square.y});
        // A single cluster ties the box's whole text to all its squares, as there need not be one
        // square for each character.
        const cairo_text_cluster_t all{int(missing.text.size()), int(glyphs.size())};
        TextLayout::setScaledFont(cairo, missing.font);
        cairo_show_text_glyphs(cairo, missing.text.data(), int(missing.text.size()), glyphs.data(), int(glyphs.size()), &all, 1,
                               cairo_text_cluster_flags_t(0));
        if (missing.digitsFont) {
            glyphs.clear();
            for (const Missing::Placed& digit : missing.digits) glyphs.push_back({digit.index, x + digit.x, baseline + digit.y});
            TextLayout::setScaledFont(cairo, missing.digitsFont);
            // The digits are filled as shapes, not shown as text, so that the code does not join
            // the characters the squares already carry.
            cairo_glyph_path(cairo, glyphs.data(), int(glyphs.size()));
            cairo_fill(cairo);
        }
        if (missing.color) cairo_restore(cairo);
    }
}

void ShapedText::draw(cairo_t* cairo, double x, double y, std::size_t lines) const {
    // As pango draws a layout, from the current point, which cairo keeps in fixed point.
    cairo_move_to(cairo, x, y);
    // x and y come back rounded as cairo holds them, and the lines are placed from these values;
    // the path is then dropped, so the point does not linger in the caller's context.
    cairo_get_current_point(cairo, &x, &y);
    cairo_new_path(cairo);
    // A count beyond the number of lines draws them all.
    for (std::size_t i = 0; i < std::min(lines, lines_.size()); ++i) {
        const Line& line = lines_[i];
        drawLine(cairo, i, x + line.left, y + line.top + line.ascent);
    }
}
