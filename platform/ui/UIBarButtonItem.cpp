/*
 * Builds bar items and turns each into the view a bar shows. The static makers fill a new item's
 * fields; the look setters store a value and call changed(), which tells the bar through its
 * handler. makeView() puts in the appearance defaults once, then gives back the custom view, null
 * for a space, or a new System button. The item keeps just a weak pointer to that view, so whoever
 * called makeView() must hold a button it gets. A tap on the button comes back to performAction(),
 * which runs the stored action.
 */
#include "platform/ui/UIBarButtonItem.h"

#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIButton.h"

namespace {

// The two spaces have an empty title because makeView() returns null for them before it reads the
// title. The return after the switch covers a value outside the enum.
const char* systemTitle(UIBarButtonSystemItem item) {
    switch (item) {
    case UIBarButtonSystemItem::Done: return "Done";
    case UIBarButtonSystemItem::Cancel: return "Cancel";
    case UIBarButtonSystemItem::Edit: return "Edit";
    case UIBarButtonSystemItem::Save: return "Save";
    case UIBarButtonSystemItem::Add: return "+";
    case UIBarButtonSystemItem::Compose: return "Compose";
    case UIBarButtonSystemItem::Reply: return "Reply";
    case UIBarButtonSystemItem::Action: return "Share";
    case UIBarButtonSystemItem::Organize: return "Organize";
    case UIBarButtonSystemItem::Bookmarks: return "Bookmarks";
    case UIBarButtonSystemItem::Search: return "Search";
    case UIBarButtonSystemItem::Refresh: return "Refresh";
    case UIBarButtonSystemItem::Stop: return "Stop";
    case UIBarButtonSystemItem::Camera: return "Camera";
    case UIBarButtonSystemItem::Trash: return "Trash";
    case UIBarButtonSystemItem::Play: return "Play";
    case UIBarButtonSystemItem::Pause: return "Pause";
    case UIBarButtonSystemItem::Rewind: return "Rewind";
    case UIBarButtonSystemItem::FastForward: return "Forward";
    case UIBarButtonSystemItem::Undo: return "Undo";
    case UIBarButtonSystemItem::Redo: return "Redo";
    case UIBarButtonSystemItem::FlexibleSpace:
    case UIBarButtonSystemItem::FixedSpace: return "";
    }
    return "";
}

}  // namespace

UIBarButtonItemPtr UIBarButtonItem::initWithTitle(std::string title, UIBarButtonItemStyle style, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

UIBarButtonItemPtr UIBarButtonItem::initWithImage(UIImagePtr image, UIBarButtonItemStyle style, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

UIBarButtonItemPtr UIBarButtonItem::initWithCustomView(UIViewPtr view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

UIBarButtonItemPtr UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem system, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->systemItem_ = system;
    item->title_ = systemTitle(system);
    // Done is the one system item with a style of its own, which makeView() shows as a bold title.
    item->style_ = system == UIBarButtonSystemItem::Done ? UIBarButtonItemStyle::Done : UIBarButtonItemStyle::Plain;
    item->action_ = std::move(action);
    return item;
}

void UIBarButtonItem::changed() {
    UIView::noteDisplayChange();
    if (onChange_) onChange_();
}

void UIBarButtonItem::setTitle(std::string title) { title_ = std::move(title); changed(); }
void UIBarButtonItem::setImage(UIImagePtr image) { image_ = std::move(image); changed(); }
void UIBarButtonItem::setCustomView(UIViewPtr view) { customView_ = std::move(view); changed(); }
void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) { style_ = style; changed(); }
void UIBarButtonItem::setWidth(double width) { width_ = width; changed(); }

// A button already on the bar is switched in place, so the bar need not rebuild its views. With no
// view yet, or a custom view that is not a UIButton, the cast gives null and the bar is told
// instead.
void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (auto button = dynamic_cast<UIButton*>(view())) button->setEnabled(enabled);
    else changed();
}

void UIBarButtonItem::setTintColor(std::optional<UIColor> color) {
    // Recorded even when the colour is nullopt, so clearing the tint counts as the caller's choice
    // when makeView() hands isExplicitlySet() to the appearance defaults.
    noteExplicitlySet("tintColor");
    tintColor_ = std::move(color);
    changed();
}

// Looks up the exact state only. There is no fallback to normal here, unlike UIButton's own
// per-state lookup.
std::optional<NSTextAttributes> UIBarButtonItem::titleTextAttributesForState(unsigned state) const {
    auto it = titleAttributes_.find(state);
    if (it == titleAttributes_.end()) return std::nullopt;
    return it->second;
}

void UIBarButtonItem::setTitleTextAttributes(std::optional<NSTextAttributes> attributes, unsigned state) {
    noteExplicitlySet("titleTextAttributes");
    if (attributes) titleAttributes_[state] = *attributes;
    else titleAttributes_.erase(state);
    changed();
}

UIImagePtr UIBarButtonItem::backButtonBackgroundImageForState(unsigned state) const {
    auto it = backBackgrounds_.find(state);
    return it == backBackgrounds_.end() ? nullptr : it->second;
}

void UIBarButtonItem::setBackButtonBackgroundImage(UIImagePtr image, unsigned state) {
    noteExplicitlySet("backButtonBackgroundImage");
    // A null image removes the entry, and the getter then answers null for that state.
    if (image) backBackgrounds_[state] = std::move(image);
    else backBackgrounds_.erase(state);
    changed();
}

void UIBarButtonItem::performAction() {
    if (!enabled_ || !action_) return;
    // The action may drop the last reference to the item or replace its action through
    // setAction(). Holding the item and running a copy keeps both alive until the call returns.
    auto keep = std::static_pointer_cast<UIBarButtonItem>(shared_from_this());
    auto action = action_;
    action(*this);
}

UIViewPtr UIBarButtonItem::makeView(const UIView* container) {
    if (!appearanceApplied_) {
        appearanceApplied_ = true;
        // The defaults are part of making the view, not a change: telling the bar would make
        // it rebuild (and free) the views it is making now on its next layout.
        std::function<void()> onChange = std::move(onChange_);
        // A moved-from std::function may still hold something, so it is emptied by hand; changed()
        // then finds no handler while the defaults go in.
        onChange_ = nullptr;
        UIAppearance::apply(*this, container, [this](const std::string& p) { return isExplicitlySet(p); });
        onChange_ = std::move(onChange);
    }
    // A custom view goes out as it is: title, tint, width, enabled state and action are not put on
    // it.
    if (customView_) {
        view_ = customView_;
        return customView_;
    }
    if (isFlexibleSpace() || isFixedSpace()) return nullptr;
    auto button = UIButton::buttonWithType(UIButtonType::System);
    bool done = style_ == UIBarButtonItemStyle::Done;
    button->titleLabel()->setFont(done ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
    if (image_) button->setImage(image_, UIControlStateNormal);
    else button->setTitle(title_, UIControlStateNormal);
    // The attributes come after the style's font, so a font given there replaces the bold or
    // regular one set above.
    if (auto attributes = titleTextAttributesForState(0)) {
        if (attributes->font) button->titleLabel()->setFont(*attributes->font);
        if (attributes->foregroundColor) button->setTitleColor(*attributes->foregroundColor, UIControlStateNormal);
    }
    // Without a colour of its own the disabled title takes the normal colour if one was set,
    // through the button's fallback, and otherwise the button's grey.
    if (auto disabled = titleTextAttributesForState(2); disabled && disabled->foregroundColor)
        button->setTitleColor(*disabled->foregroundColor, 2);
    if (tintColor_) button->setTintColor(*tintColor_);
    button->setEnabled(enabled_);
    button->setTag(tag_);
    // A strong capture would keep the item alive as long as its button. With a weak one, a tap
    // after the item is gone does nothing.
    std::weak_ptr<UIBarButtonItem> weak = std::static_pointer_cast<UIBarButtonItem>(shared_from_this());
    button->addTarget(
        [weak](UIControl&) {
            if (auto item = weak.lock()) item->performAction();
        },
        UIControlEventTouchUpInside);
    CGSize size = button->sizeThatFits(CGSizeZero);
    // A width above 0 is used as it stands, even below 30. Otherwise a title measuring 20 gives
    // 24, raised to 30, and an image button measuring 40 gives 48.
    double width = width_ > 0 ? width_ : std::max(size.width + (image_ ? 8 : 4), 30.0);
    button->setFrame(CGRectMake(0, 0, width, 44));
    view_ = button;
    return button;
}
