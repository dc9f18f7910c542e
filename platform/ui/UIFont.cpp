/*
 * Turns a font name and a size into a family, a weight and a size, and hands these to TextLayout
 * for all measuring. Names are looked up in a fixed table, while the system fonts are built
 * directly. The requested name is kept beside the description but plays no part in measuring.
 */
#include "platform/ui/UIFont.h"

#include <map>

namespace {

struct Face {
    const char* family;
    bool bold;
};

// Built on the first call, so a font can be looked up even while other static objects are being
// initialised.
const std::map<std::string, Face>& faces() {
    static const std::map<std::string, Face> table = {
        {"HelveticaNeue", {"DejaVu Sans", false}},
        {"HelveticaNeue-Medium", {"DejaVu Sans", true}},
        {"HelveticaNeue-Bold", {"DejaVu Sans", true}},
        {"Helvetica", {"DejaVu Sans", false}},
        {"Helvetica-Bold", {"DejaVu Sans", true}},
        {".SFUIText", {"DejaVu Sans", false}},
        {".SFUIText-Semibold", {"DejaVu Sans", true}},
        {"Courier", {"DejaVu Sans Mono", false}},
        {"Courier-Bold", {"DejaVu Sans Mono", true}},
        {"Menlo-Regular", {"DejaVu Sans Mono", false}},
        {"Menlo-Bold", {"DejaVu Sans Mono", true}},
        {"DejaVuSans", {"DejaVu Sans", false}},
        {"DejaVuSans-Bold", {"DejaVu Sans", true}},
    };
    return table;
}

}  // namespace

// The name must match exactly, case included. "HelveticaNeue-Medium" and "HelveticaNeue-Bold"
// share one face but compare unequal, since equality includes the name.
std::optional<UIFont> UIFont::fontWithName(const std::string& name, double size) {
    auto it = faces().find(name);
    if (it == faces().end()) return std::nullopt;
    return UIFont(name, FontDescription{it->second.family, it->second.bold, size});
}

// These two repeat the table's entries for the same names; change both together, or
// fontWithName(".SFUIText", 17) will no longer equal systemFontOfSize(17).
UIFont UIFont::systemFontOfSize(double size) { return UIFont(".SFUIText", {"DejaVu Sans", false, size}); }
UIFont UIFont::boldSystemFontOfSize(double size) { return UIFont(".SFUIText-Semibold", {"DejaVu Sans", true, size}); }

UIFont UIFont::preferredFontForTextStyle(const std::string& style) {
    return style == UIFontTextStyleHeadline ? boldSystemFontOfSize(17) : systemFontOfSize(17);
}

// The size is held in the description alone, so changing it there also changes pointSize() and
// every measurement of the copy.
UIFont UIFont::fontWithSize(double size) const {
    UIFont copy = *this;
    copy.description_.size = size;
    return copy;
}

double UIFont::lineHeight() const { return TextLayout::lineHeight(description_); }
double UIFont::ascender() const { return TextLayout::ascent(description_); }

CGSize UIFont::sizeOfString(const std::string& text) const {
    TextStyle style;
    style.font = description_;
    return TextLayout::size(text, style);
}

CGSize UIFont::sizeOfString(const std::string& text, double width, int numberOfLines) const {
    TextStyle style;
    style.font = description_;
    style.numberOfLines = numberOfLines;
    style.lineBreak = LineBreakMode::WordWrap;
    return TextLayout::size(text, style, width);
}
