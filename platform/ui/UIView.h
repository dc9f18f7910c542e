#pragma once

// Threads. Views, controllers, windows, alerts, action sheets, appearance defaults and
// animations live on the main thread: they are made, changed, laid out and drawn on screen
// there, by the main run loop. Work done on another queue takes copies of what it needs and
// posts its result back (DispatchQueue::main()->async); showing an alert from another thread
// posts it so. Builds with STELVANE_MAIN_THREAD_CHECKS (on unless a shipped build turns it
// off) check the view mutators: a view changed from another thread ends the process with a
// message naming the call ("UIView::setFrame called off the main thread"). Drawing into an
// offscreen context may run on any thread: the graphics context stack is per thread
// (UIGraphicsBeginImageContext), and text layout, fonts and the image cache are safe to share.

// A rectangle on screen and the root of everything drawn: geometry (frame, bounds, center,
// transform), the subview tree, autoresizing and layout, drawing into a cairo context,
// coordinate conversion, hit testing, gesture recognisers and animations.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIResponder.h"

class UIView;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;
using UIViewPtr = std::shared_ptr<UIView>;
using UIGestureRecognizerPtr = std::shared_ptr<UIGestureRecognizer>;

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class UIViewContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight,
};

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionNone = 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

class UIView : public UIResponder {
public:
    explicit UIView(CGRect frame = CGRectZero);
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    std::string className() const override { return "UIView"; }
    std::string description() const override;

    // Geometry. frame is in the superview's coordinates; bounds in the view's own.
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    const CGAffineTransform& transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform);

    // The tree.
    UIView* superview() const { return superview_; }
    const std::vector<UIViewPtr>& subviews() const { return subviews_; }
    void addSubview(const UIViewPtr& view);
    void insertSubview(const UIViewPtr& view, std::size_t index);
    void insertSubviewBelow(const UIViewPtr& view, const UIView* sibling);
    void insertSubviewAbove(const UIViewPtr& view, const UIView* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const UIView* view);
    void sendSubviewToBack(const UIView* view);
    bool isDescendantOfView(const UIView* view) const;
    UIWindow* window() const;
    UIViewPtr self() { return std::static_pointer_cast<UIView>(shared_from_this()); }

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    // Depth first, the view itself first; nullptr when none has the tag.
    UIView* viewWithTag(std::int64_t tag);

    // Appearance.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    std::optional<UIColor> backgroundColor() const { return layer()->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<UIColor> color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return layer()->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer()->setMasksToBounds(clips); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Inherited from the superview when not set; the system blue at the top.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> color);
    virtual void tintColorDidChange() {}
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

    // The layer, made on first use from the class's layerClass().
    CALayer* layer() const;

    // Layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view when it needs it, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual CGSize sizeThatFits(CGSize size) const { return bounds_.size; }
    void sizeToFit();
    // The safe area of the window, as insets of this view (zero outside a window).
    UIEdgeInsets safeAreaInsets() const;

    // Drawing.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect) { setNeedsDisplay(); }
    // Content in the view's bounds coordinates; the background is already filled.
    virtual void drawRect(CGRect rect) {}
    // The view and its subviews, the view's bounds origin at the context's origin.
    void renderInContext(CGContext& context);
    // Bumped by every visible change anywhere; the window shell redraws when it moved.
    static std::uint64_t displayGeneration();
    static void noteDisplayChange();

    // Coordinates.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;

    // Hit testing: the deepest visible, interactive view under the point (in this view's
    // coordinates), front to back.
    virtual UIView* hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event) const;

    // Gesture recognisers.
    void addGestureRecognizer(const UIGestureRecognizerPtr& recognizer);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    const std::vector<UIGestureRecognizerPtr>& gestureRecognizers() const { return gestureRecognizers_; }

    // The controller whose view this is (not owned).
    UIViewController* viewController() const { return controller_; }
    UIResponder* nextResponder() const override;

    // What a person reads on the view (finders use it): a label's text, a button's title.
    virtual std::string accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // Tree hooks.
    virtual void willMoveToSuperview(UIView* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* subview) {}
    virtual void willRemoveSubview(UIView* subview) {}

    // Animations. Model values take their end state at once; what is drawn moves there over
    // the duration (scaled by the time scale) on run-loop timers, and the completion runs
    // after it, with true, on the main queue (also at duration 0).
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    // Whether animations run at all (the platform's switch); off makes them instant.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Animations still on their way (tests and "wait idle").
    static std::size_t runningAnimationCount();

    // Ends the process, naming the call, when it is made off the main thread (in builds with
    // the checks; see the top of this file). Main-thread-only classes call it too.
    static void checkMainThread(const char* call);
    static bool checksMainThread();

    // The per-class appearance defaults (UIAppearance) are applied once, when the view
    // first moves to a window; properties set on the view before that keep their values.
    void noteExplicitlySet(const std::string& property) { explicitlySet_.insert(property); }
    bool isExplicitlySet(const std::string& property) const { return explicitlySet_.count(property) > 0; }

protected:
    // The layer a class wants; the default layer (see CALayer::setDefaultLayerFactory).
    virtual CALayerPtr makeLayer() const { return CALayer::makeDefaultLayer(); }
    // Transform from this view's bounds coordinates to its superview's.
    CGAffineTransform transformToSuperview() const;

private:
    friend class UIViewController;
    friend class UIViewAnimation;
    void setController(UIViewController* controller) { controller_ = controller; }
    void resizeSubviews(CGSize oldSize);
    void applyAutoresizing(CGSize oldSize, CGSize newSize);
    void moveToWindow(UIWindow* oldWindow, UIWindow* newWindow);
    // Tells the subtree when a move changed the tint it inherits.
    void noteInheritedTint(const UIColor& before);
    CGAffineTransform transformToWindow() const;
    std::vector<UIViewPtr>::iterator find(const UIView* view);

    CGRect bounds_;
    CGPoint center_;
    CGAffineTransform transform_;
    UIView* superview_ = nullptr;
    std::vector<UIViewPtr> subviews_;
    std::int64_t tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    std::optional<UIColor> tintColor_;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool appearanceApplied_ = false;
    mutable CALayerPtr layer_;
    std::vector<UIGestureRecognizerPtr> gestureRecognizers_;
    UIViewController* controller_ = nullptr;
    std::string accessibilityLabel_;
    std::set<std::string> explicitlySet_;
};

// Walks the tree depth first, the view itself first; the visitor answers false to stop.
bool visitViews(UIView* root, const std::function<bool(UIView*)>& visitor);
