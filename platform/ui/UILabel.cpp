/*
 * Stores a label's text and look, and turns them into a TextStyle that TextLayout measures and
 * draws. The setters record a value and ask for a redraw; no layout result is kept. Both
 * sizeThatFits and drawRect build on style(), so they start from the same settings, and its size
 * argument lets drawnFontSize try smaller sizes without touching the stored font. The two free
 * functions translate alignments and line break modes for it.
 */
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGraphics.h"

TextAlignment textAlignmentFor(NSTextAlignment alignment) {
    switch (alignment) {
    case NSTextAlignment::Center: return TextAlignment::Center;
    case NSTextAlignment::Right: return TextAlignment::Right;
    case NSTextAlignment::Justified: return TextAlignment::Justified;
    default: return TextAlignment::Left;
    }
}

LineBreakMode lineBreakFor(NSLineBreakMode mode) {
    switch (mode) {
    case NSLineBreakMode::ByWordWrapping: return LineBreakMode::WordWrap;
    case NSLineBreakMode::ByCharWrapping: return LineBreakMode::CharWrap;
    case NSLineBreakMode::ByClipping: return LineBreakMode::Clip;
    case NSLineBreakMode::ByTruncatingHead: return LineBreakMode::TruncateHead;
    case NSLineBreakMode::ByTruncatingMiddle: return LineBreakMode::TruncateMiddle;
    case NSLineBreakMode::ByTruncatingTail: return LineBreakMode::TruncateTail;
    }
    // Reached only by a value outside the enumerators; it gets the same mode a new label has.
    return LineBreakMode::TruncateTail;
}

UILabel::UILabel(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UILabel::setText(std::string text) {
    text_ = std::move(text);
    // Plain text replaces attributed text altogether, as runs left over would belong to the old
    // string.
    attributedText_.reset();
    setNeedsDisplay();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    attributedText_ = std::move(text);
    // Keeps text_ equal to the attributed string's characters, because measuring and the
    // accessibility label read text_. It reads the member, as the argument has been moved from.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    setNeedsDisplay();
}

void UILabel::setFont(UIFont font) {
    noteExplicitlySet("font");
    font_ = std::move(font);
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor color) {
    noteExplicitlySet("textColor");
    textColor_ = std::move(color);
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    // A negative count becomes 0, which sizeThatFits treats like a label of several lines.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void UILabel::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

TextStyle UILabel::style(double fontSize) const {
    TextStyle s;
    s.font = font_.description();
    s.font.size = fontSize;
    UIColor color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    s.color = color.cgColor();
    if (!enabled_) s.color.alpha *= 0.45;
    s.alignment = textAlignmentFor(alignment_);
    s.lineBreak = lineBreakFor(lineBreakMode_);
    // A one-line label that wraps shows the words that fit its line, whatever the wrap mode.
    if (numberOfLines_ == 1 && (lineBreakMode_ == NSLineBreakMode::ByWordWrapping || lineBreakMode_ == NSLineBreakMode::ByCharWrapping))
        s.lineBreak = LineBreakMode::WordWrap;
    s.numberOfLines = numberOfLines_;
    if (attributedText_) {
        s.runs = attributedText_->runs();
        // Runs with a font of their own shrink by the same ratio as the label's font: when 17 goes
        // down to 12.5, a run of 34 goes to 25. Only the copy in the style changes.
        if (fontSize != font_.pointSize())
            for (auto& run : s.runs)
                if (run.font) run.font->size *= fontSize / font_.pointSize();
    }
    return s;
}

double UILabel::drawnFontSize() const {
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font_.pointSize();
    double available = textRectForBounds(bounds()).size.width;
    TextStyle s = style(font_.pointSize());
    double needed = TextLayout::size(text_, s).width;
    if (needed <= available || needed <= 0) return font_.pointSize();
    // The ratio gives a first guess, rounded down to a half point: a text 200 wide in 150 gives
    // 0.75, so 17 becomes 12.75 and then 12.5. The loop is still needed, since widths need not
    // scale exactly with the size.
    double scale = std::max(minimumScaleFactor_ > 0 ? minimumScaleFactor_ : 0.0, available / needed);
    // Shrink in half points until it fits or the minimum is reached.
    double size = std::floor(font_.pointSize() * scale * 2) / 2;
    double minimum = font_.pointSize() * minimumScaleFactor_;
    while (size > minimum && TextLayout::size(text_, style(size)).width > available) size -= 0.5;
    // Rounding down can pass the minimum, so it is put back: a factor of 0.8 on 17 points means
    // 13.6, not 13.5. Without a factor the floor is 1 point.
    return std::max(size, minimum > 0 ? minimum : 1.0);
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return {0, 0};
    // A one-line label passes 0 whatever width it is offered.
    double width = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : 0);
    TextStyle s = style(font_.pointSize());
    if (numberOfLines_ != 1) s.lineBreak = LineBreakMode::WordWrap;
    return TextLayout::size(text_, s, width);
}

void UILabel::drawRect(CGRect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    const std::string& text = drawnText();
    if (!context || text.empty()) return;
    CGRect rect = textRectForBounds(bounds());
    TextStyle s = style(drawnFontSize());
    CGSize size = TextLayout::size(text, s, rect.size.width);
    // Vertically centred; a text taller than the box starts at its top.
    double y = rect.origin.y + std::max(0.0, (rect.size.height - size.height) / 2);
    // In bounds 44 high, a text 20 high is drawn from y = 12, and one 60 high from y = 0 in a box
    // cut to 44.
    CGRect box = CGRectMake(rect.origin.x, y, rect.size.width, std::min(size.height, rect.size.height));
    // The shadow goes first so that the text covers it where they overlap.
    if (shadowColor_) {
        TextStyle shadow = s;
        shadow.color = shadowColor_->cgColor();
        shadow.runs.clear();
        TextLayout::draw(*context, text, CGRectOffset(box, shadowOffset_.width, shadowOffset_.height), shadow);
    }
    TextLayout::draw(*context, text, box, s);
}

std::string UILabel::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? text_ : own;
}
