#include "platform/web/HTMLFont.h"
#include "platform/foundation/ASCIICase.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/graphics/TextLayout.h"

namespace {

// Words too long to be worth remembering (a pre block's line).
constexpr std::size_t kRememberedLength = 64;
constexpr std::size_t kRememberedWords = 20000;
// Of which laid out, ready to draw (a layout weighs more than a width): a page's worth.
constexpr std::size_t kLaidOutWords = 4096;

}  // namespace

std::string HTMLFont::family(const std::string& families) {
    std::stringstream list(families);
    std::string name;
    while (std::getline(list, name, ',')) {
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; }), name.end());
        const std::string key = lowercased(name);
        if (key.find("mono") != std::string::npos || key.find("courier") != std::string::npos ||
            key.find("consol") != std::string::npos || key.find("fixed") != std::string::npos)
            return "DejaVu Sans Mono";
        if (key.find("sans") != std::string::npos || key.find("arial") != std::string::npos ||
            key.find("helvetica") != std::string::npos || key.find("verdana") != std::string::npos)
            return "DejaVu Sans";
        if (key.find("serif") != std::string::npos || key.find("times") != std::string::npos ||
            key.find("georgia") != std::string::npos)
            return "DejaVu Serif";
    }
    return "DejaVu Sans";
}

HTMLFont::HTMLFont(const std::string& families, int size, int weight, bool italic, unsigned decoration)
    : decoration_(decoration) {
    PangoContext* context = TextLayout::pangoContext();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family(families).c_str());
    pango_font_description_set_weight(description, PangoWeight(std::clamp(weight, 100, 900)));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, std::clamp(size, 1, 2000) * double(PANGO_SCALE));
    layout_ = pango_layout_new(context);
    pango_layout_set_font_description(layout_, description);

    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    const double ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    const double descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    underlinePosition_ = -double(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
    underlineThickness_ = std::max(1.0, double(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE);
    strikethroughPosition_ = -double(pango_font_metrics_get_strikethrough_position(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);

    metrics_.ascent = int(std::ceil(ascent));
    metrics_.descent = int(std::ceil(descent));
    metrics_.height = metrics_.ascent + metrics_.descent;
    pango_layout_set_text(layout_, "x", 1);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout_, &ink, nullptr);
    metrics_.xHeight = std::max(1, ink.height);
    baseline_ = double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
}

HTMLFont::~HTMLFont() {
    for (auto& [text, word] : words_)
        if (word.layout) g_object_unref(word.layout);
    g_object_unref(layout_);
}

namespace {

int widthOf(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return int(std::lround(double(logical.width) / PANGO_SCALE));
}

}  // namespace

const HTMLFont::Word* HTMLFont::word(const std::string& text) {
    if (text.size() > kRememberedLength) return nullptr;
    if (auto found = words_.find(text); found != words_.end()) return &found->second;
    if (words_.size() >= kRememberedWords) return nullptr;
    if (laidOut_ >= kLaidOutWords) {
        pango_layout_set_text(layout_, text.data(), int(text.size()));
        return &words_.emplace(text, Word{nullptr, widthOf(layout_)}).first->second;
    }
    // A layout of its own keeps the word shaped for drawing it.
    PangoLayout* layout = pango_layout_copy(layout_);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    ++laidOut_;
    return &words_.emplace(text, Word{layout, widthOf(layout)}).first->second;
}

int HTMLFont::width(const std::string& text) {
    if (text.empty()) return 0;
    if (const Word* remembered = word(text)) return remembered->width;
    pango_layout_set_text(layout_, text.data(), int(text.size()));
    return widthOf(layout_);
}

void HTMLFont::draw(cairo_t* cairo, const std::string& text, double x, double top, const CGColor& color) {
    if (text.empty()) return;
    const double baseline = top + metrics_.ascent;
    {
        const Word* remembered = word(text);
            PangoLayout* layout = remembered && remembered->layout ? remembered->layout : layout_;
        if (layout == layout_) pango_layout_set_text(layout_, text.data(), int(text.size()));
        cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
        cairo_move_to(cairo, x, baseline - baseline_);
        pango_cairo_show_layout(cairo, layout);
    }
    if (!decoration_) return;
    const double width = this->width(text);
    cairo_set_line_width(cairo, underlineThickness_);
    auto line = [&](double y) {
        cairo_move_to(cairo, x, y);
        cairo_line_to(cairo, x + width, y);
        cairo_stroke(cairo);
    };
    if (decoration_ & Underline) line(baseline + underlinePosition_ + underlineThickness_ / 2);
    if (decoration_ & LineThrough) line(baseline + strikethroughPosition_);
    if (decoration_ & Overline) line(top + underlineThickness_ / 2);
}
