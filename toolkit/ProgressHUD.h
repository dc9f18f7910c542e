#pragma once

// A busy indicator over a host view: a transparent view of the host's size whose centre holds
// a rounded panel (the bezel) with an indicator and, below it, an optional label, details
// label and button. It fades or zooms in and out, can wait a grace time before it shows and a
// minimum time before it goes, and tells a completion block and a delegate when it has gone.
// Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSProgress.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "toolkit/HUDBackgroundView.h"
#include "toolkit/ProgressHUDRoundedButton.h"

class ProgressHUD;
using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;
    virtual void hudWasHidden(ProgressHUD& hud) {}
};

// Indicator kinds.
enum ProgressHUDMode : int {
    ProgressHUDModeIndeterminate = 0,
    ProgressHUDModeDeterminate = 1,
    ProgressHUDModeDeterminateHorizontalBar = 2,
    ProgressHUDModeAnnularDeterminate = 3,
    ProgressHUDModeCustomView = 4,
    ProgressHUDModeText = 5,
};

enum ProgressHUDAnimation : int {
    ProgressHUDAnimationFade = 0,
    ProgressHUDAnimationZoom = 1,
    ProgressHUDAnimationZoomOut = 2,
    ProgressHUDAnimationZoomIn = 3,
};

class ProgressHUD : public UIView {
public:
    explicit ProgressHUD(CGRect frame = CGRectZero);
    ~ProgressHUD() override;

    // A HUD of the view's size; the view must not be nil.
    static ProgressHUDPtr initWithView(UIView* view);

    // A new HUD, topmost on the view, shown; it removes itself when hidden.
    static ProgressHUDPtr showHUDAddedTo(UIView* view, bool animated);
    // Hides the topmost unfinished HUD of the view; NO when there is none.
    static bool hideHUDForView(UIView* view, bool animated);
    static ProgressHUD* HUDForView(UIView* view);

    std::string className() const override { return "ProgressHUD"; }

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelay);

    std::weak_ptr<ProgressHUDDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void()> completionBlock() const { return completionBlock_; }
    void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }
    double graceTime() const { return graceTime_; }
    void setGraceTime(double seconds) { graceTime_ = seconds; }
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }
    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeFromSuperViewOnHide_ = remove; }
    int mode() const { return mode_; }
    void setMode(int mode);
    std::optional<UIColor> contentColor() const { return contentColor_; }
    void setContentColor(std::optional<UIColor> color);
    int animationType() const { return animationType_; }
    void setAnimationType(int type) { animationType_ = type; }
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset);
    double margin() const { return margin_; }
    void setMargin(double margin);
    CGSize minSize() const { return minSize_; }
    void setMinSize(CGSize size);
    bool isSquare() const { return square_; }
    void setSquare(bool square);
    bool areDefaultMotionEffectsEnabled() const { return defaultMotionEffectsEnabled_; }
    void setDefaultMotionEffectsEnabled(bool enabled);
    float progress() const { return progress_; }
    void setProgress(float progress);
    // While the HUD shows, its progress follows the object's fraction completed, sampled
    // once a frame.
    const NSProgressPtr& progressObject() const { return progressObject_; }
    void setProgressObject(NSProgressPtr progress);
    UIViewPtr customView() const { return customView_; }
    void setCustomView(UIViewPtr view);

    HUDBackgroundView* bezelView() const { return bezelView_.get(); }
    HUDBackgroundView* backgroundView() const { return backgroundView_.get(); }
    UILabel* label() const { return label_.get(); }
    UILabel* detailsLabel() const { return detailsLabel_.get(); }
    ProgressHUDRoundedButton* button() const { return button_.get(); }
    // The current indicator, or nullptr in text mode.
    UIView* indicator() const { return indicator_.get(); }
    // A hide has been asked for.
    bool hasFinished() const { return finished_; }
    // Whether it has appeared and not yet gone (a grace time may keep it away).
    bool isShowing() const { return showStarted_.has_value(); }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void commonInit();
    void updateIndicators();
    void updateViewsForColor(const std::optional<UIColor>& color);
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void animateIn(bool in, int type, std::function<void(bool)> completion);
    void done();
    void setNSProgressDisplayLinkEnabled(bool enabled);
    void setProgressObjectDisplayLink(CADisplayLinkPtr link);
    void updateProgressFromProgressObject();
    void cancel(NSTimerPtr& timer);
    NSTimerPtr schedule(double seconds, std::function<void()> block);

    std::weak_ptr<ProgressHUDDelegate> delegate_;
    std::function<void()> completionBlock_;
    double graceTime_ = 0;
    double minShowTime_ = 0;
    bool removeFromSuperViewOnHide_ = false;
    int mode_ = ProgressHUDModeIndeterminate;
    std::optional<UIColor> contentColor_;
    int animationType_ = ProgressHUDAnimationFade;
    CGPoint offset_{0, 0};
    double margin_ = 20;
    CGSize minSize_{0, 0};
    bool square_ = false;
    bool defaultMotionEffectsEnabled_ = true;
    float progress_ = 0;
    NSProgressPtr progressObject_;
    UIViewPtr customView_;

    std::shared_ptr<HUDBackgroundView> backgroundView_;
    std::shared_ptr<HUDBackgroundView> bezelView_;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UILabel> detailsLabel_;
    std::shared_ptr<ProgressHUDRoundedButton> button_;
    UIViewPtr topSpacer_;
    UIViewPtr bottomSpacer_;
    UIViewPtr indicator_;

    bool useAnimation_ = false;
    bool finished_ = false;
    std::optional<std::chrono::steady_clock::time_point> showStarted_;  // in the program's time
    NSTimerPtr graceTimer_;
    NSTimerPtr minShowTimer_;
    NSTimerPtr hideDelayTimer_;
    // Held here: the run loop does not keep a display link alive.
    CADisplayLinkPtr progressObjectDisplayLink_;
};
