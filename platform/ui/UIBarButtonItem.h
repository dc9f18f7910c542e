#pragma once

// An entry of a navigation bar or toolbar: a title, an image, a custom view, or a fixed or
// flexible space; with a tag and an action. The bar showing it makes its view (a button,
// or the custom view) and a tap on that view runs the action.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

class UIBarButtonItem;
using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

enum class UIBarButtonItemStyle { Plain, Bordered, Done };
enum class UIBarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo,
};

class UIBarButtonItem : public Object {
public:
    // The sender is the item. Hold the target weakly in the block.
    using Action = std::function<void(UIBarButtonItem& sender)>;

    UIBarButtonItem() = default;
    static UIBarButtonItemPtr initWithTitle(std::string title, UIBarButtonItemStyle style, Action action);
    static UIBarButtonItemPtr initWithImage(UIImagePtr image, UIBarButtonItemStyle style, Action action);
    static UIBarButtonItemPtr initWithCustomView(UIViewPtr view);
    static UIBarButtonItemPtr initWithBarButtonSystemItem(UIBarButtonSystemItem item, Action action);

    std::string className() const override { return "UIBarButtonItem"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const UIImagePtr& image() const { return image_; }
    void setImage(UIImagePtr image);
    const UIViewPtr& customView() const { return customView_; }
    void setCustomView(UIViewPtr view);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style);
    std::optional<UIBarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isFlexibleSpace() const { return systemItem_ == UIBarButtonSystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return systemItem_ == UIBarButtonSystemItem::FixedSpace; }
    double width() const { return width_; }
    void setWidth(double width);
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<UIColor> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color);
    // Per control state (UIControlState values).
    std::optional<NSTextAttributes> titleTextAttributesForState(unsigned state) const;
    void setTitleTextAttributes(std::optional<NSTextAttributes> attributes, unsigned state);
    // The background of the back button that stands for this item's screen on the next
    // screen's bar (UIControlState values); nothing draws the platform's own.
    UIImagePtr backButtonBackgroundImageForState(unsigned state) const;
    void setBackButtonBackgroundImage(UIImagePtr image, unsigned state);
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

    // What a tap does: runs the action when enabled.
    void performAction();

    // The view the bar made for the item (the custom view, or a button); nullptr while the
    // item is on no bar.
    UIView* view() const { return view_.lock().get(); }
    // Made by the bars: a button for the item inside the container (for appearance defaults).
    UIViewPtr makeView(const UIView* container);
    // The bar to tell when the item changes.
    void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

    void noteExplicitlySet(const std::string& property) { explicitlySet_.insert(property); }
    bool isExplicitlySet(const std::string& property) const { return explicitlySet_.count(property) > 0; }

private:
    void changed();

    std::string title_;
    UIImagePtr image_;
    UIViewPtr customView_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    std::optional<UIBarButtonSystemItem> systemItem_;
    double width_ = 0;
    std::int64_t tag_ = 0;
    bool enabled_ = true;
    std::optional<UIColor> tintColor_;
    std::map<unsigned, NSTextAttributes> titleAttributes_;
    std::map<unsigned, UIImagePtr> backBackgrounds_;
    Action action_;
    std::weak_ptr<UIView> view_;
    std::function<void()> onChange_;
    std::set<std::string> explicitlySet_;
    bool appearanceApplied_ = false;
};
