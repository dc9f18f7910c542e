#pragma once

// The bar at the top of a navigation controller: a back button to the item below, the top
// item's left items, its title (or title view) in the middle and its right items. Its
// colour reaches up behind the status bar.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIView.h"

enum class UIBarStyle { Default = 0, Black = 1 };

class UINavigationBar : public UIView {
public:
    explicit UINavigationBar(CGRect frame = CGRectZero);
    ~UINavigationBar() override;

    std::string className() const override { return "UINavigationBar"; }

    std::optional<UIColor> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    const NSTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(NSTextAttributes attributes);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { noteExplicitlySet("translucent"); translucent_ = translucent; setNeedsDisplay(); }
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { noteExplicitlySet("barStyle"); barStyle_ = style; setNeedsLayout(); }
    const UIImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(UIImagePtr image) { noteExplicitlySet("backgroundImage"); backgroundImage_ = std::move(image); setNeedsDisplay(); }

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    UINavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    UINavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

    // What the back button does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button while one shows, else nullptr.
    UIButton* backButton() const { return backButton_.get(); }
    UILabel* titleLabel() const { return titleLabel_.get(); }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void tintColorDidChange() override { setNeedsLayout(); }
    std::string accessibilityLabel() const override;

private:
    void rebuild();
    std::function<void()> changeHandler();

    std::optional<UIColor> barTintColor_;
    NSTextAttributes titleAttributes_;
    bool translucent_ = true;
    UIBarStyle barStyle_ = UIBarStyle::Default;
    UIImagePtr backgroundImage_;
    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::function<void()> backAction_;
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UILabel> titleLabel_;
    // One entry per item of the top item, in order: its view, or nullptr for a fixed or
    // flexible space (which only moves the views beside it).
    struct Slot {
        std::shared_ptr<UIBarButtonItem> item;
        UIViewPtr view;
    };
    std::vector<Slot> leftViews_;
    std::vector<Slot> rightViews_;
    UIViewPtr titleView_;
    bool dirty_ = true;
};
