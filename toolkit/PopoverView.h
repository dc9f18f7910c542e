#pragma once

// The popover's bubble: a title strip in the look's toolbar colour, a body in one of five
// tints, a grey outline, an arrow on one edge pointing at relativeOrigin, and the content
// controller's view inside.

#include <memory>
#include <string>

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

class UIViewController;

// Arrow directions of the bubble (and requests of the controller).
enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionNone = 16,
    PopoverArrowDirectionAny = 15,
    PopoverArrowDirectionVertical = 19,
};

class PopoverView : public UIView {
public:
    explicit PopoverView(CGRect frame = CGRectZero);

    std::string className() const override { return "PopoverView"; }

    UILabel* titleLabel() const { return titleLabel_.get(); }
    unsigned arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(unsigned direction);
    UIView* contentView() const { return contentView_.get(); }
    // Replaces the content view when it differs, then lays out.
    void addContentView(const UIViewPtr& view);
    bool border() const { return border_; }
    void setBorder(bool border);
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    CGPoint relativeOrigin() const { return relativeOrigin_; }
    void setRelativeOrigin(CGPoint origin) { relativeOrigin_ = origin; }
    std::int32_t tint() const { return tint_; }
    void setTint(std::int32_t tint) { tint_ = tint; }
    bool draw3dBorder() const { return draw3dBorder_; }
    void setDraw3dBorder(bool draw) { draw3dBorder_ = draw; }
    double radius() const { return radius_; }
    void setRadius(double radius) { radius_ = radius; }
    UIViewController* parentController() const { return parentController_; }
    void setParentController(UIViewController* controller) { parentController_ = controller; }

    // Lays the title label and the content view out for the arrow.
    void setupViews();
    // The bubble's outline with its arrow, on the context as the current path.
    void addContentPath(CGContext& context, double borderWidth, unsigned arrowDirection) const;
    // The body rectangle (the bubble less the arrow's depth and the border).
    CGRect bodyRect(double borderWidth, unsigned arrowDirection) const;

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;

private:
    std::shared_ptr<UILabel> titleLabel_;
    unsigned arrowDirection_ = 0;
    UIViewPtr contentView_;
    bool border_ = true;
    std::string title_;
    CGPoint relativeOrigin_{0, 0};
    std::int32_t tint_ = 1;
    bool draw3dBorder_ = true;
    double radius_ = 10;
    UIViewController* parentController_ = nullptr;
};
