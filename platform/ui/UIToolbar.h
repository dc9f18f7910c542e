#pragma once

// A bar of items: buttons, custom views and spaces, laid out left to right; flexible
// spaces share what is left of the width; when the items do not fit, the spaces between them
// shrink first. Its colour reaches down over the home area.

#include <optional>
#include <vector>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIView.h"

class UIToolbar : public UIView {
public:
    explicit UIToolbar(CGRect frame = CGRectZero);
    ~UIToolbar() override;

    std::string className() const override { return "UIToolbar"; }

    const std::vector<UIBarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    std::optional<UIColor> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { noteExplicitlySet("translucent"); translucent_ = translucent; setNeedsDisplay(); }
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { noteExplicitlySet("barStyle"); barStyle_ = style; setNeedsDisplay(); }
    // Drawn over the whole bar in place of the bar colour; an empty image leaves the bar bare
    // (only the background colour shows), as the platform's flat-bar idiom expects.
    const UIImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(UIImagePtr image) { noteExplicitlySet("backgroundImage"); backgroundImage_ = std::move(image); setNeedsDisplay(); }
    // How far the background goes below the bounds (the navigation controller sets the
    // bottom safe inset here).
    void setExtraBottom(double extra) { extraBottom_ = extra; setNeedsDisplay(); }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    void rebuild();

    std::vector<UIBarButtonItemPtr> items_;
    std::vector<UIViewPtr> views_;  // one per item; nullptr for spaces
    std::optional<UIColor> barTintColor_;
    bool translucent_ = true;
    UIBarStyle barStyle_ = UIBarStyle::Default;
    UIImagePtr backgroundImage_;
    double extraBottom_ = 0;
    bool dirty_ = true;
};
