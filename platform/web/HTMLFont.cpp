/*
 * Maps a CSS family list to one of three DejaVu faces, measures text in it with pango and draws it
 * with cairo. Measuring a short word stores its width and glyphs in words_, so drawing it later
 * needs no new layout. The one layout_ is scratch space, refilled before each use, on the thread
 * that made the font. From another thread, width goes to a like font of that thread, and so does
 * draw unless drawable glyphs are already stored here.
 */
#include "platform/web/HTMLFont.h"
#include "platform/foundation/ASCIICase.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "platform/graphics/TextLayout.h"

namespace {

// Words too long to be worth remembering (a pre block's line).
constexpr std::size_t kRememberedLength = 64;
constexpr std::size_t kRememberedWords = 20000;
// Of which laid out, ready to draw (a layout weighs more than a width): a page's worth.
constexpr std::size_t kLaidOutWords = 4096;

}  // namespace

// The first entry that matches decides: "Foo, Georgia, monospace" gives DejaVu Serif. Matching is
// by part of the name, so blanks around an entry do no harm.
std::string HTMLFont::family(const std::string& families) {
    std::stringstream list(families);
    std::string name;
    while (std::getline(list, name, ',')) {
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; }), name.end());
        const std::string key = lowercased(name);
        // The order of the tests matters, since names overlap: "DejaVu Sans Mono" also contains
        // "sans", and "sans-serif" contains "serif". It also makes each result map to itself,
        // which standIn needs when it passes family_ through the constructor again.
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
    : family_(family(families)), size_(std::clamp(size, 1, 2000)), weight_(std::clamp(weight, 100, 900)), italic_(italic),
      decoration_(decoration) {
    PangoContext* context = TextLayout::pangoContext();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family_.c_str());
    pango_font_description_set_weight(description, PangoWeight(weight_));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, size_ * double(PANGO_SCALE));
    layout_ = pango_layout_new(context);
    pango_layout_set_font_description(layout_, description);

    description_ = description;
    // Measured once a thread: every page's documents make the same few fonts.
    struct Measured {
        Metrics metrics;
        double baseline, underlinePosition, underlineThickness, strikethroughPosition;
    };
    using Key = std::tuple<std::string, int, int, bool>;
    // Decoration is not in the key because it changes none of these measurements.
    thread_local std::map<Key, Measured> measured;
    const Key key{family_, size_, weight_, italic_};
    auto found = measured.find(key);
    if (found == measured.end()) {
        Measured made{};
        PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
        const double ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        const double descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        // Pango gives this as a height above the baseline while y grows downwards here, so -1.5
        // becomes an offset of +1.5.
        made.underlinePosition = -double(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
        made.underlineThickness = std::max(1.0, double(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE);
        made.strikethroughPosition = -double(pango_font_metrics_get_strikethrough_position(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        // Each part is rounded up by itself so the box holds both: 14.2 and 3.6 give 15 + 4 = 19.
        made.metrics.ascent = int(std::ceil(ascent));
        made.metrics.descent = int(std::ceil(descent));
        made.metrics.height = made.metrics.ascent + made.metrics.descent;
        // The x-height is the ink height of a real "x". The same layout gives the unrounded
        // distance from its top to its baseline, which draw needs to line it up with the rounded
        // ascent.
        pango_layout_set_text(layout_, "x", 1);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(layout_, &ink, nullptr);
        made.metrics.xHeight = std::max(1, ink.height);
        made.baseline = double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
        found = measured.emplace(key, made).first;
    }
    metrics_ = found->second.metrics;
    baseline_ = found->second.baseline;
    underlinePosition_ = found->second.underlinePosition;
    underlineThickness_ = found->second.underlineThickness;
    strikethroughPosition_ = found->second.strikethroughPosition;
}

HTMLFont::~HTMLFont() {
    g_object_unref(layout_);
    pango_font_description_free(description_);
}

namespace {

// The logical width counts blanks at the ends, which the ink would leave out. Pango has 1024 units
// to a pixel, so 10752 is 10.5 and rounds to 11.
int widthOf(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return int(std::lround(double(logical.width) / PANGO_SCALE));
}

}  // namespace

const HTMLFont::Word* HTMLFont::word(const std::string& text) {
    if (text.size() > kRememberedLength) return nullptr;
    if (auto found = words_.find(text); found != words_.end()) return &found->second;
    // A full table drops nothing: words already in it are still found above, and new ones are laid
    // out at each use.
    if (words_.size() >= kRememberedWords) return nullptr;
    pango_layout_set_text(layout_, text.data(), int(text.size()));
    Word word{widthOf(layout_), nullptr};
    // The glyphs are kept for drawing the word.
    if (laidOut_ < kLaidOutWords) {
        word.shaped = std::make_unique<const ShapedText>(layout_);
        ++laidOut_;
    }
    // Elements of an unordered_map stay in place when it grows, so the pointer survives later
    // insertions.
    return &words_.emplace(text, std::move(word)).first->second;
}

bool HTMLFont::drawsGlyphs(cairo_t* cairo, const Word& word) {
    if (!word.shaped) return false;
    return !word.shaped->hasMissingGlyphs() || TextLayout::keepsText(cairo);
}

// The font is built on the calling thread, which becomes its owner_, so its width and draw do not
// come back here. It stays in that thread's map, and the words it remembers serve later calls.
HTMLFont& HTMLFont::standIn() const {
    using Key = std::tuple<std::string, int, int, bool, unsigned>;
    thread_local std::map<Key, std::unique_ptr<HTMLFont>> fonts;
    std::unique_ptr<HTMLFont>& font = fonts[Key{family_, size_, weight_, italic_, decoration_}];
    if (!font) font = std::make_unique<HTMLFont>(family_, size_, weight_, italic_, decoration_);
    return *font;
}

int HTMLFont::width(const std::string& text) {
    if (text.empty()) return 0;
    if (std::this_thread::get_id() != owner_) return standIn().width(text);
    if (const Word* remembered = word(text)) return remembered->width;
    pango_layout_set_text(layout_, text.data(), int(text.size()));
    return widthOf(layout_);
}

void HTMLFont::draw(cairo_t* cairo, const std::string& text, double x, double top, const CGColor& color) {
    if (text.empty()) return;
    const bool own = std::this_thread::get_id() == owner_;
    const Word* remembered = nullptr;
    if (own) {
        // Only the owner may call word(), which can insert and refills layout_. The other thread's
        // lookup takes no lock, so the owner must have stopped adding words by then.
        remembered = word(text);
    } else if (const auto found = words_.find(text); found != words_.end() && drawsGlyphs(cairo, found->second)) {
        remembered = &found->second;
    } else {
        standIn().draw(cairo, text, x, top, color);
        return;
    }
    // Text is placed by its baseline: top 10, ascent 15 and baseline_ 14.2 put the layout's top at
    // 10.8 and its baseline at 25.
    const double baseline = top + metrics_.ascent;
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
    if (remembered && drawsGlyphs(cairo, *remembered)) {
        remembered->shaped->draw(cairo, x, baseline - baseline_);
    } else {
        // Reached on the owner thread alone: the branch for other threads has either found
        // drawable glyphs or returned.
        pango_layout_set_text(layout_, text.data(), int(text.size()));
        cairo_move_to(cairo, x, baseline - baseline_);
        TextLayout::showLayout(cairo, layout_);
    }
    if (decoration_) decorate(cairo, x, top, remembered ? remembered->width : this->width(text));
}

void HTMLFont::decorate(cairo_t* cairo, double x, double top, double width) const {
    if (!decoration_) return;
    const double baseline = top + metrics_.ascent;
    cairo_set_line_width(cairo, underlineThickness_);
    auto line = [&](double y) {
        cairo_move_to(cairo, x, y);
        cairo_line_to(cairo, x + width, y);
        cairo_stroke(cairo);
    };
    // A stroke is centred on its path, and pango's position is the underline's top edge, hence the
    // added half thickness.
    if (decoration_ & Underline) line(baseline + underlinePosition_ + underlineThickness_ / 2);
    if (decoration_ & LineThrough) line(baseline + strikethroughPosition_);
    // Half the thickness down keeps the stroke inside the box: top 10 and thickness 2 paint from
    // 10 to 12.
    if (decoration_ & Overline) line(top + underlineThickness_ / 2);
}

PangoFont* HTMLFont::pangoFont() const {
    using Key = std::tuple<std::string, int, int, bool>;
    thread_local std::map<Key, PangoFont*> fonts;  // referenced for the thread's life
    PangoFont*& font = fonts[Key{family_, size_, weight_, italic_}];
    // A load that gives nullptr is tried again at the next call.
    if (!font) font = pango_context_load_font(TextLayout::pangoContext(), description_);
    return font;
}

PangoLayout* HTMLFont::newLayout(const std::string& text) const {
    // The description is read alone, from any thread; the layout is the calling thread's.
    PangoLayout* layout = pango_layout_new(TextLayout::pangoContext());
    pango_layout_set_font_description(layout, description_);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}
