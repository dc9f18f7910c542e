#pragma once

// A font by the platform's name and a size in points. The platform names the application
// uses map to fixed DejaVu faces, so every machine draws and measures the same:
// "HelveticaNeue" and the system font are DejaVu Sans; "HelveticaNeue-Medium",
// "HelveticaNeue-Bold" and the bold system font are DejaVu Sans Bold.

#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/TextLayout.h"

// Text styles of the preferred fonts (the user's text size is the platform's default one).
inline constexpr const char* UIFontTextStyleHeadline = "UIFontTextStyleHeadline";
inline constexpr const char* UIFontTextStyleBody = "UIFontTextStyleBody";

class UIFont {
public:
    UIFont() : UIFont(systemFontOfSize(17)) {}

    // std::nullopt for a name outside the mapping, as the platform answers nil.
    static std::optional<UIFont> fontWithName(const std::string& name, double size);
    static UIFont systemFontOfSize(double size);
    static UIFont boldSystemFontOfSize(double size);
    // The font of a text style: the headline is the bold system font at 17 points, the body
    // the system font at 17; any other style gives the body font.
    static UIFont preferredFontForTextStyle(const std::string& style);
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }

    const std::string& fontName() const { return name_; }
    double pointSize() const { return description_.size; }
    UIFont fontWithSize(double size) const;
    double lineHeight() const;
    double ascender() const;

    const FontDescription& description() const { return description_; }

    // Its first line, unlimited width, as a one-line label draws it (a later line is not
    // measured).
    CGSize sizeOfString(const std::string& text) const;
    // Wrapped at width (0: only at its line breaks), a word wider than that between characters;
    // only the first numberOfLines lines count (0: all).
    CGSize sizeOfString(const std::string& text, double width, int numberOfLines = 0) const;

    friend bool operator==(const UIFont& a, const UIFont& b) {
        return a.name_ == b.name_ && a.description_ == b.description_;
    }

private:
    UIFont(std::string name, FontDescription description) : name_(std::move(name)), description_(std::move(description)) {}

    std::string name_;
    FontDescription description_;
};
