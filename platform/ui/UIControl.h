#pragma once

// A view that turns touches into actions: touch down, up inside or outside, value
// changed. States: normal, highlighted (finger down inside), disabled, selected.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

class UIControl;
using UIControlPtr = std::shared_ptr<UIControl>;

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum class UIControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class UIControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class UIControl : public UIView {
public:
    // The sender is the control itself. Hold the target weakly in the block.
    using Action = std::function<void(UIControl& sender)>;

    explicit UIControl(CGRect frame = CGRectZero);

    std::string className() const override { return "UIControl"; }

    // Returns an id for removeTarget.
    int addTarget(Action action, unsigned events);
    void removeTarget(int id);
    void removeAllTargets() { targets_.clear(); }
    unsigned allControlEvents() const;
    // Runs the actions registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) { horizontal_ = a; setNeedsLayout(); }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) { vertical_ = a; setNeedsLayout(); }

    // Whether the control follows a finger's drag itself (a slider's thumb, a date's wheels), so
    // that it keeps such a touch from the scroll view it lies in. A drag that starts on any other
    // control (a field, a button, a switch) scrolls that view, the control's touch cancelled.
    virtual bool followsDrags() const { return false; }

    UIView* hitTest(CGPoint point, UIEvent* event) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    // A tap that ended inside; UISwitch toggles here before the actions run.
    virtual void didTapInside() {}

private:
    bool inside(UITouch* touch) const;

    struct Target {
        int id;
        Action action;
        unsigned events;
    };
    std::vector<Target> targets_;
    int nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    UIControlContentHorizontalAlignment horizontal_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment vertical_ = UIControlContentVerticalAlignment::Center;
};
