#include "platform/graphics/TextLayout.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/graphics/FontFiles.h"
#include "platform/graphics/ShapedText.h"
#include "platform/graphics/VisibleText.h"

namespace {

// The fonts, found once for every thread: fontconfig's configuration is safe to share once
// made, and finding the fonts is most of what a thread's first text costs.
FcConfig* fontConfig() {
    static FcConfig* const config = FontFiles::makeConfig(FontFiles::folder());  // lives for the process
    return config;
}

// One thread's font map and context.
struct FontSetup {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;

    FontSetup() {
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fontConfig());
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~FontSetup() {
        g_object_unref(context);
        g_object_unref(map);
    }
    FontSetup(const FontSetup&) = delete;
    FontSetup& operator=(const FontSetup&) = delete;
};

FontSetup& setup() {
    thread_local FontSetup instance;
    return instance;
}

PangoFontDescription* pangoFont(const FontDescription& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(font.size, 0.5) * PANGO_SCALE);
    return d;
}

TextStyle styleOf(const FontDescription& font) {
    TextStyle style;
    style.font = font;
    return style;
}

guint16 channel(double c) { return guint16(std::lround(std::clamp(c, 0.0, 1.0) * 65535)); }

// A layout for the text in the style; the caller unrefs it.
PangoLayout* makeLayout(const std::string& text, const TextStyle& style, double width) {
    PangoLayout* layout = pango_layout_new(setup().context);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    PangoFontDescription* d = pangoFont(style.font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    switch (style.alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    // Text of as many lines as it takes wraps whatever the mode: cutting each paragraph to a
    // line would leave the words of a long message unseen.
    const bool truncates = style.numberOfLines != 0;
    switch (style.lineBreak) {
    case LineBreakMode::CharWrap: pango_layout_set_wrap(layout, PANGO_WRAP_CHAR); break;
    case LineBreakMode::TruncateHead:
        if (truncates) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
        break;
    case LineBreakMode::TruncateMiddle:
        if (truncates) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
        break;
    case LineBreakMode::TruncateTail:
        if (truncates) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        break;
    default: pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR); break;
    }
    if (style.lineBreak != LineBreakMode::CharWrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (style.numberOfLines > 0 && width > 0) pango_layout_set_height(layout, -style.numberOfLines);
    PangoAttrList* list = pango_attr_list_new();
    // A word broken for want of room (a token, a path, an address) shows only its own
    // characters: no hyphen is added at the break.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    for (const TextRun& run : style.runs) {
        if (run.start >= text.size()) continue;
        guint start = guint(run.start), end = guint(std::min(text.size(), run.start + run.length));
        auto add = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(list, a);
        };
        if (run.color) {
            add(pango_attr_foreground_new(channel(run.color->red), channel(run.color->green), channel(run.color->blue)));
            add(pango_attr_foreground_alpha_new(channel(run.color->alpha)));
        }
        if (run.font) add(pango_attr_font_desc_new(pangoFont(*run.font)));
        if (run.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    if (width > 0) {
        // A clipped line never wraps. pango breaks any line wider than the width it is given,
        // so such a line needs no width on the left, and elsewhere takes it (for its alignment)
        // only when it fits; wider, it starts at the left and runs on past the edge, where
        // drawing cuts it.
        bool takesWidth = true;
        if (style.lineBreak == LineBreakMode::Clip && style.numberOfLines == 1) {
            takesWidth = false;
            if (style.alignment == TextAlignment::Center || style.alignment == TextAlignment::Right) {
                PangoRectangle natural;
                pango_layout_get_extents(layout, nullptr, &natural);
                takesWidth = double(natural.x + natural.width) <= width * PANGO_SCALE;
            }
        }
        if (takesWidth) pango_layout_set_width(layout, int(width * PANGO_SCALE));
    }
    return layout;
}

// Only the first lines count when a line limit applies and the layout is not cut by width.
CGSize layoutSize(PangoLayout* layout, int numberOfLines) {
    PangoRectangle logical;
    int lines = pango_layout_get_line_count(layout);
    if (numberOfLines > 0 && lines > numberOfLines) {
        double width = 0, height = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int index = 0;
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            width = std::max(width, double(line.x + line.width) / PANGO_SCALE);
            height = double(line.y + line.height) / PANGO_SCALE;
        } while (++index < numberOfLines && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        return {std::ceil(width), std::ceil(height)};
    }
    pango_layout_get_extents(layout, nullptr, &logical);
    return {std::ceil(double(logical.x + logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
}

}  // namespace

CGSize TextLayout::size(const std::string& text, const TextStyle& style, double maxWidth) {
    if (text.empty()) return {0, 0};
    const auto shown = VisibleText::of(text, style, maxWidth);
    CGSize result = layoutSize(shown->layout(), shown->numberOfLines());
    if (maxWidth > 0) result.width = std::min(result.width, std::ceil(maxWidth));
    return result;
}

void TextLayout::draw(CGContext& context, const std::string& text, CGRect rect, const TextStyle& style) {
    if (text.empty()) return;
    cairo_t* cr = context.cairo();
    const auto shown = VisibleText::of(text, style, rect.size.width);
    cairo_save(cr);
    // Lines beyond the limit are not drawn.
    const CGSize size = layoutSize(shown->layout(), shown->numberOfLines());
    cairo_rectangle(cr, rect.origin.x - 2, rect.origin.y, rect.size.width + 4, std::max(size.height, rect.size.height));
    cairo_clip(cr);
    cairo_move_to(cr, rect.origin.x, rect.origin.y);
    cairo_set_source_rgba(cr, style.color.red, style.color.green, style.color.blue, style.color.alpha * context.alpha());
    showLayout(cr, shown->layout());
    cairo_restore(cr);
}

double TextLayout::lineHeight(const FontDescription& font) {
    PangoLayout* layout = makeLayout("Ag", styleOf(font), 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return double(logical.height) / PANGO_SCALE;
}

double TextLayout::ascent(const FontDescription& font) {
    PangoLayout* layout = makeLayout("Ag", styleOf(font), 0);
    double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return baseline;
}

std::optional<std::size_t> TextLayout::byteIndexAt(const std::string& text, const TextStyle& style, double width,
                                                   CGPoint point) {
    if (text.empty()) return std::nullopt;
    const auto shown = VisibleText::of(text, style, width);
    int index = 0, trailing = 0;
    if (!pango_layout_xy_to_index(shown->layout(), int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index, &trailing))
        return std::nullopt;
    return shown->wholeIndex(std::size_t(index));
}

std::vector<std::string> TextLayout::families() {
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(setup().map, &list, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(pango_font_family_get_name(list[i]));
    g_free(list);
    return names;
}

void TextLayout::keepScaledFont(cairo_scaled_font_t* font) {
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return;
    thread_local std::unordered_set<cairo_scaled_font_t*> known;
    if (!known.insert(font).second) return;
    static std::mutex mutex;  // every thread that draws text adds to the one list
    static auto* kept = new std::unordered_set<cairo_scaled_font_t*>;  // lives for the process
    std::lock_guard lock(mutex);
    if (kept->insert(font).second) cairo_scaled_font_reference(font);
}

void TextLayout::setScaledFont(cairo_t* cairo, cairo_scaled_font_t* font) {
    cairo_set_scaled_font(cairo, font);
    // The derived font depends on the transform's scale and skew and on the target's kind and
    // scale.
    struct Derived {
        cairo_scaled_font_t* font;
        cairo_surface_type_t target;
        double xx, yx, xy, yy, scale;
        bool operator==(const Derived&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Derived& d) const {
            return std::hash<const void*>()(d.font) ^ (std::size_t(d.target) << 7) ^ std::hash<double>()(d.xx + 3 * d.yy + 5 * d.xy);
        }
    };
    thread_local std::unordered_set<Derived, Hash> seen;
    cairo_matrix_t ctm;
    cairo_get_matrix(cairo, &ctm);
    cairo_surface_t* target = cairo_get_target(cairo);
    double scale = 1, scaleY = 1;
    cairo_surface_get_device_scale(target, &scale, &scaleY);
    if (seen.insert({font, cairo_surface_get_type(target), ctm.xx, ctm.yx, ctm.xy, ctm.yy, scale + 7 * scaleY}).second)
        keepScaledFont(cairo_get_scaled_font(cairo));
}

namespace {

bool hasMissingGlyphs(PangoLayout* layout) {
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
        for (GSList* item = static_cast<PangoLayoutLine*>(line->data)->runs; item; item = item->next) {
            const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(item->data)->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; ++i)
                if (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return true;
        }
    return false;
}

}  // namespace

void TextLayout::showLayout(cairo_t* cairo, PangoLayout* layout, std::optional<std::size_t> end) {
    // pango draws a missing character's box with glyphs that stand for the digits of its
    // code: a PDF's text would hold those instead of the character. Nor may it hold the text
    // that follows the end, which drawing would only hide.
    if (keepsText(cairo) && (end || hasMissingGlyphs(layout))) {
        std::size_t shown = 0;
        for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
            if (!end || std::size_t(static_cast<PangoLayoutLine*>(line->data)->start_index) < *end) ++shown;
        double x = 0, y = 0;
        cairo_get_current_point(cairo, &x, &y);
        ShapedText(layout).draw(cairo, x, y, shown);
        return;
    }
    // Set and kept before pango draws: cairo takes up the same fonts for the same target.
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
        for (GSList* item = static_cast<PangoLayoutLine*>(line->data)->runs; item; item = item->next)
            if (PangoFont* font = static_cast<PangoGlyphItem*>(item->data)->item->analysis.font; font && PANGO_IS_CAIRO_FONT(font))
                if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))) {
                    keepScaledFont(scaled);
                    setScaledFont(cairo, scaled);
                }
    pango_cairo_show_layout(cairo, layout);
}

TextRun TextLayout::hiddenRun(std::size_t start, std::size_t length) {
    TextRun run;
    run.start = start;
    run.length = length;
    // pango takes an alpha of 0 as none set: the least it draws, which no pixel shows.
    run.color = CGColor{0, 0, 0, 1.0 / 65535};
    return run;
}

bool TextLayout::keepsText(cairo_t* cairo) {
    const cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cairo));
    return type == CAIRO_SURFACE_TYPE_PDF || type == CAIRO_SURFACE_TYPE_RECORDING;
}

PangoContext* TextLayout::pangoContext() { return setup().context; }

PangoLayout* TextLayout::newLayout(const std::string& text, const TextStyle& style, double width) {
    return makeLayout(text, style, width);
}
