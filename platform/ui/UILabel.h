#pragma once

// A read-only text: plain or attributed, aligned, on one or more lines, cut with an
// ellipsis, optionally shrunk (down to a minimum scale) to fit its width on one line.
// The text is centred vertically in the bounds, as the platform draws it.

#include <optional>
#include <string>

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class NSLineBreakMode { ByWordWrapping, ByCharWrapping, ByClipping, ByTruncatingHead, ByTruncatingTail, ByTruncatingMiddle };

class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = CGRectZero);

    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<NSAttributedString> text);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    std::optional<UIColor> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<UIColor> color) { highlightedTextColor_ = std::move(color); setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; setNeedsDisplay(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; setNeedsDisplay(); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    std::optional<UIColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<UIColor> color) { shadowColor_ = std::move(color); setNeedsDisplay(); }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { shadowOffset_ = offset; setNeedsDisplay(); }

    // The font size the text is drawn at now (smaller than the font's when shrunk to fit).
    double drawnFontSize() const;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    // Where the text goes within the bounds; subclasses inset it.
    virtual CGRect textRectForBounds(CGRect bounds) const { return bounds; }
    std::string accessibilityLabel() const override;

protected:
    // What drawRect draws; a subclass may show less of the text than it holds (and keep
    // that, as the reference lasts until the next call).
    virtual const std::string& drawnText() const { return text_; }

private:
    TextStyle style(double fontSize) const;

    std::string text_;
    std::optional<NSAttributedString> attributedText_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    std::optional<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    std::optional<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -1};
};

// Conversions shared by the views that draw text.
TextAlignment textAlignmentFor(NSTextAlignment alignment);
LineBreakMode lineBreakFor(NSLineBreakMode mode);
