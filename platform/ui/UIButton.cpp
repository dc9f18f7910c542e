/*
 * Resolves a button's per-state titles, colours and images into what its label and image view
 * show. The per-state setters keep their values in maps keyed by state; they and the overrides for
 * pressed, enabled, selected and tint changes end in refresh(), which looks up the current state's
 * values and pushes them into the two subviews. layoutSubviews() then sets image and title side by
 * side, and drawRect() paints the background image. New code that alters what those lookups read
 * must call refresh() too, or the subviews keep their old look.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"

namespace {

// How much of a disabled button's image shows through.
constexpr double disabledImageAlpha = 0.4;

}  // namespace

UIButton::UIButton(CGRect frame, UIButtonType type) : UIControl(frame), type_(type) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFontOfSize(type == UIButtonType::System ? 15 : 18));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setContentMode(UIViewContentMode::Center);
    // The image view goes in first, so the title lies above it where insets make the two overlap.
    // refresh() comes last because it writes to both.
    addSubview(imageView_);
    addSubview(titleLabel_);
    refresh();
}

UIButtonPtr UIButton::buttonWithType(UIButtonType type) { return std::make_shared<UIButton>(CGRectZero, type); }

// Tries the exact state, then selected if that bit is set, then normal, and gives nullopt if none
// has an entry. With entries for normal and disabled, a state of disabled and highlighted together
// finds no exact match and takes the normal one.
template <class T>
std::optional<T> UIButton::lookup(const std::map<unsigned, T>& table, unsigned state) {
    auto it = table.find(state);
    if (it != table.end()) return it->second;
    // Highlighted and selected together fall back to selected, then to normal.
    if (state & UIControlStateSelected) {
        it = table.find(UIControlStateSelected);
        if (it != table.end()) return it->second;
    }
    it = table.find(UIControlStateNormal);
    if (it != table.end()) return it->second;
    return std::nullopt;
}

// nullopt removes the entry, so the state falls back to another title. An empty string is stored
// and shows as no title, without falling back.
void UIButton::setTitle(std::optional<std::string> title, unsigned state) {
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    refresh();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const { return lookup(titles_, state); }

void UIButton::setAttributedTitle(std::optional<NSAttributedString> title, unsigned state) {
    if (title) attributedTitles_[state] = *title;
    else attributedTitles_.erase(state);
    refresh();
}

void UIButton::setTitleColor(std::optional<UIColor> color, unsigned state) {
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
    refresh();
}

std::optional<UIColor> UIButton::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void UIButton::setImage(UIImagePtr image, unsigned state) {
    if (image) images_[state] = image;
    else images_.erase(state);
    refresh();
}

UIImagePtr UIButton::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void UIButton::setBackgroundImage(UIImagePtr image, unsigned state) {
    if (image) backgroundImages_[state] = image;
    else backgroundImages_.erase(state);
    refresh();
}

UIImagePtr UIButton::backgroundImageForState(unsigned state) const { return lookup(backgroundImages_, state).value_or(nullptr); }

std::string UIButton::currentTitle() const {
    if (auto attributed = lookup(attributedTitles_, state())) return attributed->string();
    return titleForState(state()).value_or("");
}

// A per-state colour wins, including a normal one found by fallback while disabled. Without one, a
// Custom button is white, and other types use grey when disabled and the tint otherwise.
UIColor UIButton::currentTitleColor() const {
    if (auto color = titleColorForState(state())) return *color;
    if (type_ == UIButtonType::Custom) return UIColor::whiteColor();
    UIColor tint = tintColor();
    if (!isEnabled()) return UIColor::colorWithWhite(0.55, 1);
    return tint;
}

void UIButton::refresh() {
    if (auto attributed = lookup(attributedTitles_, state())) titleLabel_->setAttributedText(*attributed);
    else titleLabel_->setText(titleForState(state()).value_or(""));
    // The label's own colour set by a caller loses to the per-state colours, as on the
    // platform where the button owns its label's colour.
    UIColor color = currentTitleColor();
    // Multiplies the colour's own alpha instead of replacing it: a title at 0.5 goes to 0.1 while
    // pressed.
    if (type_ == UIButtonType::System && isHighlighted()) color = color.colorWithAlphaComponent(color.alpha() * 0.2);
    titleLabel_->setTextColor(color);
    imageView_->setImage(currentImage());
    // The image for the state is already chosen, so the image view's own highlighted look is kept
    // off.
    imageView_->setHighlighted(false);
    double imageAlpha = type_ == UIButtonType::System && isHighlighted() ? 0.2 : 1;
    // Looks for an entry for exactly the disabled state, so an image borrowed from normal is
    // dimmed. Being tested last, it also replaces the pressed value.
    if (!isEnabled() && adjustsImageWhenDisabled_ && !images_.count(UIControlStateDisabled)) imageAlpha = disabledImageAlpha;
    imageView_->setAlpha(imageAlpha);
    setNeedsLayout();
    setNeedsDisplay();
}

// Ignores the size offered. A 40 by 18 title beside a 20 by 20 image needs 60 by 20 without
// insets, and a System button raises the height to 30. A background image can only make the result
// larger; title and image insets are not counted.
CGSize UIButton::sizeThatFits(CGSize) const {
    CGSize title = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(CGSizeZero);
    CGSize image = currentImage() ? currentImage()->size() : CGSizeZero;
    double width = title.width + image.width + contentInsets_.left + contentInsets_.right;
    double height = std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom;
    if (auto background = currentBackgroundImage()) {
        width = std::max(width, background->size().width);
        height = std::max(height, background->size().height);
    }
    if (type_ == UIButtonType::System) height = std::max(height, 30.0);
    return {width, height};
}

void UIButton::layoutSubviews() {
    CGRect content = UIEdgeInsetsInsetRect(bounds(), contentInsets_);
    CGSize image = currentImage() ? currentImage()->size() : CGSizeZero;
    CGSize title = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(CGSizeZero);
    // The image keeps its width and the title gives way. In 100 points with a 30 point image, a 90
    // point title is cut to 70.
    title.width = std::min(title.width, std::max(0.0, content.size.width - image.width));
    double total = image.width + title.width;
    double x = content.origin.x;
    switch (contentHorizontalAlignment()) {
    case UIControlContentHorizontalAlignment::Left: break;
    case UIControlContentHorizontalAlignment::Right: x = CGRectGetMaxX(content) - total; break;
    // Centres the pair as one block: in 200 points, a 20 point image and a 60 point title start at
    // 60, with the title at 80.
    default: x = content.origin.x + (content.size.width - total) / 2; break;
    }
    auto verticalY = [&](double h) {
        switch (contentVerticalAlignment()) {
        case UIControlContentVerticalAlignment::Top: return content.origin.y;
        case UIControlContentVerticalAlignment::Bottom: return CGRectGetMaxY(content) - h;
        default: return content.origin.y + (content.size.height - h) / 2;
        }
    };
    CGRect imageFrame = CGRectMake(x, verticalY(image.height), image.width, image.height);
    CGRect titleFrame = CGRectMake(x + image.width, verticalY(title.height), title.width, title.height);
    // With Fill and no image the label gets the whole width, and its own text alignment places the
    // words.
    if (contentHorizontalAlignment() == UIControlContentHorizontalAlignment::Fill && image.width == 0) {
        titleFrame.origin.x = content.origin.x;
        titleFrame.size.width = content.size.width;
    }
    // The insets are applied after both frames are fixed, so moving one part does not shift the
    // other.
    imageView_->setFrame(UIEdgeInsetsInsetRect(imageFrame, imageInsets_));
    titleLabel_->setFrame(UIEdgeInsetsInsetRect(titleFrame, titleInsets_));
    imageView_->setHidden(!currentImage());
    titleLabel_->setHidden(titleLabel_->text().empty());
}

void UIButton::drawRect(CGRect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    UIImagePtr background = currentBackgroundImage();
    if (!context || !background) return;
    // The saved state keeps the pressed alpha from reaching whatever is drawn after the
    // background.
    context->saveGState();
    if (isHighlighted() && adjustsImageWhenHighlighted_ && !backgroundImages_.count(UIControlStateHighlighted))
        context->setAlpha(0.7);
    background->drawInRect(*context, bounds());
    context->restoreGState();
}

void UIButton::setHighlighted(bool highlighted) {
    // The base call comes first so that state() already has the new value when refresh() reads it.
    UIControl::setHighlighted(highlighted);
    refresh();
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsImageWhenDisabled_ = adjusts;
    refresh();
}

void UIButton::setEnabled(bool enabled) {
    UIControl::setEnabled(enabled);
    refresh();
}

void UIButton::setSelected(bool selected) {
    UIControl::setSelected(selected);
    refresh();
}

void UIButton::tintColorDidChange() { refresh(); }

// A label set on the view wins; otherwise the shown title is read out.
std::string UIButton::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? currentTitle() : own;
}
