/*
 * Shows and hides the busy panel and keeps its contents laid out. A show runs from showAnimated
 * through an optional grace timer to showUsingAnimation. A hide runs from hideAnimated through an
 * optional minimum-time timer to hideUsingAnimation and ends in done, which can remove the view
 * and then tells the listeners. finished_ records that a hide was asked for, while showStarted_
 * holds the moment of appearance and is emptied as soon as the hide really begins. The mode,
 * colour and custom view setters lead to updateIndicators or updateViewsForColor, and
 * layoutSubviews fits the bezel around the resulting column.
 */
#include "toolkit/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSAssert.h"
#include "platform/ui/UIFont.h"
#include "toolkit/HUDBarProgressView.h"
#include "toolkit/HUDRoundProgressView.h"

namespace {

constexpr const char* kMainThreadOnly = "ProgressHUD needs to be accessed on the main thread.";
constexpr double kPadding = 4;

// The natural size of a column member, found by its concrete type. Null and a label without text
// give zero. A view of no listed type, such as a custom view, counts with its present bounds, so
// it needs its size before layout.
CGSize intrinsicSizeOf(const UIView* view) {
    if (!view) return {0, 0};
    if (auto* label = dynamic_cast<const UILabel*>(view)) {
        if (label->text().empty()) return {0, 0};
        return label->sizeThatFits({0, 0});
    }
    if (auto* button = dynamic_cast<const ProgressHUDRoundedButton*>(view)) return button->intrinsicContentSize();
    if (auto* round = dynamic_cast<const HUDRoundProgressView*>(view)) return round->intrinsicContentSize();
    if (auto* bar = dynamic_cast<const HUDBarProgressView*>(view)) return bar->intrinsicContentSize();
    if (auto* spinner = dynamic_cast<const UIActivityIndicatorView*>(view)) return spinner->sizeThatFits({0, 0});
    return view->bounds().size;
}

// Decides which members get padding in layoutSubviews. A member drops out by size only when both
// dimensions are zero: one that is 0 wide and 5 high still counts.
bool isVisibleMember(const UIView* view) {
    if (!view || view->isHidden()) return false;
    CGSize size = intrinsicSizeOf(view);
    return !(size.width == 0 && size.height == 0);
}

void passProgress(UIView* view, float progress) {
    // An indicator of another type ignores the value, but progress_ still holds it and
    // updateIndicators passes it on to the next indicator.
    if (auto* progressView = dynamic_cast<HUDProgressView*>(view)) progressView->setProgress(progress);
}

// Seconds of the program's time since a moment of it (timers run on the scaled clock).
double programSecondsSince(std::chrono::steady_clock::time_point start) {
    const double real = std::chrono::duration<double>(ProgramTime::now() - start).count();
    // The real length of one program second. If it is 0.5, a real gap of 2 seconds counts as 4
    // program seconds. The test below avoids dividing by zero and falls back to real time.
    const double perSecond = std::chrono::duration<double>(TimeScale::scaled(1.0)).count();
    return perSecond > 0 ? real / perSecond : real;
}

}  // namespace

ProgressHUD::ProgressHUD(CGRect frame) : UIView(frame) { commonInit(); }

ProgressHUD::~ProgressHUD() {
    // The run loop can still hold these timers after the HUD is gone, so they are invalidated here
    // rather than just released.
    for (NSTimerPtr* timer : {&graceTimer_, &minShowTimer_, &hideDelayTimer_}) cancel(*timer);
    if (progressObjectDisplayLink_) progressObjectDisplayLink_->invalidate();
}

ProgressHUDPtr ProgressHUD::initWithView(UIView* view) {
    NSAssert(view != nullptr, "View must not be nil.");
    return std::make_shared<ProgressHUD>(view->bounds());
}

ProgressHUDPtr ProgressHUD::showHUDAddedTo(UIView* view, bool animated) {
    ProgressHUDPtr hud = initWithView(view);
    hud->setRemoveFromSuperViewOnHide(true);
    // Adding comes before showing, so that didMoveToSuperview has already fitted the HUD to the
    // view when it appears.
    view->addSubview(hud);
    hud->showAnimated(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(UIView* view, bool animated) {
    ProgressHUD* hud = HUDForView(view);
    if (!hud) return false;
    // Forces removal even for a HUD that was set up to stay in its superview after hiding.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(animated);
    return true;
}

// Searches from the topmost subview down and skips HUDs already asked to hide, even if they are
// still fading out. With two HUDs on a view, two hide calls in a row therefore reach first the
// upper and then the lower one. The result is a plain pointer that gives the caller no ownership.
ProgressHUD* ProgressHUD::HUDForView(UIView* view) {
    if (!view) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto* hud = dynamic_cast<ProgressHUD*>(it->get());
        if (hud && !hud->hasFinished()) return hud;
    }
    return nullptr;
}

void ProgressHUD::commonInit() {
    // Has to be set before the labels and the button are made, because they dereference it.
    contentColor_ = UIColor::colorWithWhite(0, 0.7);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setAlpha(0);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    backgroundView_ = std::make_shared<HUDBackgroundView>(bounds());
    backgroundView_->setStyle(0);
    backgroundView_->setBackgroundColor(UIColor::clearColor());
    backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backgroundView_->setAlpha(0);
    addSubview(backgroundView_);

    bezelView_ = std::make_shared<HUDBackgroundView>();
    bezelView_->layer()->setCornerRadius(5);
    bezelView_->setAlpha(0);
    addSubview(bezelView_);

    auto makeLabel = [this](double size) {
        auto label = std::make_shared<UILabel>();
        label->setAdjustsFontSizeToFitWidth(false);
        label->setTextAlignment(NSTextAlignment::Center);
        label->setTextColor(*contentColor_);
        label->setFont(UIFont::boldSystemFontOfSize(size));
        label->setOpaque(false);
        label->setBackgroundColor(UIColor::clearColor());
        return label;
    };
    label_ = makeLabel(16);
    detailsLabel_ = makeLabel(12);
    detailsLabel_->setNumberOfLines(0);

    button_ = std::make_shared<ProgressHUDRoundedButton>();
    button_->titleLabel()->setTextAlignment(NSTextAlignment::Center);
    button_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    button_->setTitleColor(*contentColor_, UIControlStateNormal);

    bezelView_->addSubview(label_);
    bezelView_->addSubview(detailsLabel_);
    bezelView_->addSubview(button_);

    // The spacers stay hidden, so isVisibleMember rejects them and they add no padding;
    // layoutSubviews uses them only for the room above and below the content.
    topSpacer_ = std::make_shared<UIView>();
    topSpacer_->setHidden(true);
    bottomSpacer_ = std::make_shared<UIView>();
    bottomSpacer_->setHidden(true);
    bezelView_->addSubview(topSpacer_);
    bezelView_->addSubview(bottomSpacer_);

    // Comes last because it adds to bezelView_ and colours the labels and the button, which must
    // exist by then.
    updateIndicators();
}

// MARK: - Showing and hiding

void ProgressHUD::showAnimated(bool animated) {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    // A hide still waiting for its minimum time would otherwise take away the HUD that is being
    // shown again.
    cancel(minShowTimer_);
    useAnimation_ = animated;
    finished_ = false;
    if (graceTime_ > 0) {
        cancel(graceTimer_);
        // The timer holds the HUD weakly, so a pending grace time does not keep a discarded HUD
        // alive. The flags are read when the timer fires, not when it is set.
        std::weak_ptr<UIView> weak = self();
        graceTimer_ = schedule(graceTime_, [weak] {
            auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (hud && !hud->finished_) hud->showUsingAnimation(hud->useAnimation_);
        });
    } else {
        showUsingAnimation(useAnimation_);
    }
}

void ProgressHUD::hideAnimated(bool animated) {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    // A hide within the grace time means the HUD never appears. showStarted_ is then normally
    // empty, so the minimum time is skipped and hideUsingAnimation goes straight to done, which
    // still runs the callbacks.
    cancel(graceTimer_);
    useAnimation_ = animated;
    finished_ = true;
    // The minimum time counts from the actual appearance, not from the request to show. With a
    // minimum of 2 seconds and 0.5 elapsed, the timer below waits 1.5; after 2 seconds or more the
    // hide starts at once.
    if (minShowTime_ > 0 && showStarted_) {
        const double elapsed = programSecondsSince(*showStarted_);
        if (elapsed < minShowTime_) {
            cancel(minShowTimer_);
            std::weak_ptr<UIView> weak = self();
            minShowTimer_ = schedule(minShowTime_ - elapsed, [weak] {
                auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
                if (hud) hud->hideUsingAnimation(hud->useAnimation_);
            });
            return;
        }
    }
    hideUsingAnimation(useAnimation_);
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
    // A new delayed hide replaces the pending one, so only the latest delay counts.
    cancel(hideDelayTimer_);
    std::weak_ptr<UIView> weak = self();
    hideDelayTimer_ = schedule(afterDelay, [weak, animated] {
        auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (hud) hud->hideAnimated(animated);
    });
}

void ProgressHUD::showUsingAnimation(bool animated) {
    // Drops a delayed hide that is still pending when the HUD appears, so one left from an earlier
    // showing cannot end this one.
    cancel(hideDelayTimer_);
    showStarted_ = ProgramTime::now();
    setAlpha(1);
    setNSProgressDisplayLinkEnabled(true);
    if (animated) {
        animateIn(true, animationType_, nullptr);
    } else {
        bezelView_->setAlpha(1);
        backgroundView_->setAlpha(1);
    }
}

void ProgressHUD::hideUsingAnimation(bool animated) {
    cancel(hideDelayTimer_);
    if (animated && showStarted_) {
        // Emptied before the animation, so isShowing turns false when the fade-out starts. Another
        // hide during the fade then takes the unanimated branch.
        showStarted_.reset();
        std::weak_ptr<UIView> weak = self();
        animateIn(false, animationType_, [weak](bool) {
            if (auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock())) hud->done();
        });
    } else {
        showStarted_.reset();
        bezelView_->setAlpha(0);
        backgroundView_->setAlpha(1);
        done();
    }
}

// Zoom in grows the bezel from half size to full and leaves by growing to 1.5; zoom out shrinks it
// from 1.5 to full and leaves by shrinking to 0.5. Plain zoom takes the first when appearing and
// the second when leaving, so it comes from half size and returns to it. Fade changes only the
// alpha.
void ProgressHUD::animateIn(bool in, int type, std::function<void(bool)> completion) {
    if (type == ProgressHUDAnimationZoom) type = in ? ProgressHUDAnimationZoomIn : ProgressHUDAnimationZoomOut;
    const CGAffineTransform small = CGAffineTransformMakeScale(0.5, 0.5);
    const CGAffineTransform large = CGAffineTransformMakeScale(1.5, 1.5);
    HUDBackgroundView* bezel = bezelView_.get();
    // The starting scale is set only on an invisible bezel, so showing a HUD that is already up
    // does not make it jump.
    if (in && bezel->alpha() == 0) {
        if (type == ProgressHUDAnimationZoomIn) bezel->setTransform(small);
        else if (type == ProgressHUDAnimationZoomOut) bezel->setTransform(large);
    }
    HUDBackgroundView* background = backgroundView_.get();
    UIView::animateWithDuration(0.3, 0, 0, [=] {
        if (in) bezel->setTransform(CGAffineTransformIdentity);
        else if (type == ProgressHUDAnimationZoomIn) bezel->setTransform(large);
        else if (type == ProgressHUDAnimationZoomOut) bezel->setTransform(small);
        bezel->setAlpha(in ? 1 : 0);
        background->setAlpha(in ? 1 : 0);
    }, std::move(completion));
}

void ProgressHUD::done() {
    // Kept alive until the callbacks have run: removal may drop the last owner.
    UIViewPtr keep = self();
    setNSProgressDisplayLinkEnabled(false);
    // A new show during the fade-out clears finished_, and the HUD then keeps its alpha and its
    // superview.
    if (finished_) {
        setAlpha(0);
        if (removeFromSuperViewOnHide_) removeFromSuperview();
    }
    if (completionBlock_) {
        // Runs a copy, so the block may replace or clear completionBlock_ while it executes.
        auto block = completionBlock_;
        block();
    }
    if (auto delegate = delegate_.lock()) delegate->hudWasHidden(*this);
}

// Takes the member by reference to clear it as well as stop it. An empty timer is accepted, so
// callers need no check.
void ProgressHUD::cancel(NSTimerPtr& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

NSTimerPtr ProgressHUD::schedule(double seconds, std::function<void()> block) {
    NSTimerPtr timer = NSTimer::timerWithTimeInterval(seconds, false, [block](NSTimer&) { block(); });
    // The common modes let the timer fire while the run loop is tracking touches, not only in its
    // default mode.
    RunLoop::current().addTimer(timer, NSRunLoopCommonModes);
    return timer;
}

// MARK: - Properties

void ProgressHUD::setMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
    updateIndicators();
}

void ProgressHUD::setCustomView(UIViewPtr view) {
    if (view == customView_) return;
    customView_ = std::move(view);
    // In other modes the view is only stored; switching to the custom mode later picks it up.
    if (mode_ == ProgressHUDModeCustomView) updateIndicators();
}

void ProgressHUD::setContentColor(std::optional<UIColor> color) {
    if (color == contentColor_) return;
    contentColor_ = std::move(color);
    // An empty colour is stored but changes nothing on screen, since updateViewsForColor returns
    // at once and the views keep their last colour.
    updateViewsForColor(contentColor_);
}

void ProgressHUD::setOffset(CGPoint offset) {
    if (offset == offset_) return;
    offset_ = offset;
    setNeedsLayout();
}

void ProgressHUD::setMargin(double margin) {
    if (margin == margin_) return;
    margin_ = margin;
    setNeedsLayout();
}

void ProgressHUD::setMinSize(CGSize size) {
    if (size == minSize_) return;
    minSize_ = size;
    setNeedsLayout();
}

void ProgressHUD::setSquare(bool square) {
    if (square == square_) return;
    square_ = square;
    setNeedsLayout();
}

void ProgressHUD::setDefaultMotionEffectsEnabled(bool enabled) {
    // The screen does not tilt here, so there are no motion effects to add or remove.
    defaultMotionEffectsEnabled_ = enabled;
}

void ProgressHUD::setProgress(float progress) {
    if (progress == progress_) return;
    progress_ = progress;
    passProgress(indicator_.get(), progress_);
}

void ProgressHUD::setProgressObject(NSProgressPtr progress) {
    if (progress == progressObject_) return;
    progressObject_ = std::move(progress);
    // A link that is already running is kept, because it reads progressObject_ afresh on each tick
    // and so follows the new object.
    setNSProgressDisplayLinkEnabled(true);
}

void ProgressHUD::setNSProgressDisplayLinkEnabled(bool enabled) {
    if (!enabled) {
        setProgressObjectDisplayLink(nullptr);
        return;
    }
    // At most one link runs at a time, and none is started without an object to sample.
    if (!progressObject_ || progressObjectDisplayLink_) return;
    std::weak_ptr<UIView> weak = self();
    CADisplayLinkPtr link = CADisplayLink::displayLinkWithTarget([weak](CADisplayLink&) {
        if (auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock())) hud->updateProgressFromProgressObject();
    });
    link->addToRunLoop(RunLoop::main(), NSDefaultRunLoopMode);
    setProgressObjectDisplayLink(std::move(link));
}

void ProgressHUD::setProgressObjectDisplayLink(CADisplayLinkPtr link) {
    if (link == progressObjectDisplayLink_) return;
    // The old link is invalidated before it is replaced, so two links never drive the progress
    // together.
    if (progressObjectDisplayLink_) progressObjectDisplayLink_->invalidate();
    progressObjectDisplayLink_ = std::move(link);
}

void ProgressHUD::updateProgressFromProgressObject() {
    if (progressObject_) setProgress(float(progressObject_->fractionCompleted()));
}

void ProgressHUD::updateIndicators() {
    UIViewPtr indicator = indicator_;
    // Works on the local copy: it takes the old indicator out of the bezel, and a null replacement
    // just leaves the place empty. Subview order does not matter, as layoutSubviews builds the
    // column itself.
    auto replace = [&](UIViewPtr with) {
        if (indicator) indicator->removeFromSuperview();
        indicator = std::move(with);
        if (indicator) bezelView_->addSubview(indicator);
    };
    switch (mode_) {
    case ProgressHUDModeIndeterminate:
        if (!dynamic_cast<UIActivityIndicatorView*>(indicator.get())) {
            auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
            spinner->startAnimating();
            replace(spinner);
        }
        break;
    case ProgressHUDModeDeterminate:
    case ProgressHUDModeAnnularDeterminate:
        if (!dynamic_cast<HUDRoundProgressView*>(indicator.get())) replace(std::make_shared<HUDRoundProgressView>());
        // The unchecked cast below relies on the line above, which guarantees a round view at this
        // point.
        if (mode_ == ProgressHUDModeAnnularDeterminate)
            static_cast<HUDRoundProgressView*>(indicator.get())->setAnnular(true);
        break;
    case ProgressHUDModeDeterminateHorizontalBar:
        replace(std::make_shared<HUDBarProgressView>());
        break;
    case ProgressHUDModeCustomView:
        if (indicator != customView_) replace(customView_);
        break;
    // Text mode, and any value outside the enum, ends up without an indicator.
    default:
        replace(nullptr);
        break;
    }
    // Stored before the calls below, because updateViewsForColor reads indicator_ and would
    // otherwise tint the old view.
    indicator_ = indicator;
    passProgress(indicator_.get(), progress_);
    updateViewsForColor(contentColor_);
    setNeedsLayout();
}

void ProgressHUD::updateViewsForColor(const std::optional<UIColor>& color) {
    if (!color) return;
    label_->setTextColor(*color);
    detailsLabel_->setTextColor(*color);
    button_->setTitleColor(*color, UIControlStateNormal);
    UIView* indicator = indicator_.get();
    if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(indicator)) {
        spinner->setColor(*color);
    } else if (auto* round = dynamic_cast<HUDRoundProgressView*>(indicator)) {
        round->setProgressTintColor(*color);
        round->setBackgroundTintColor(color->colorWithAlphaComponent(0.1));
    } else if (auto* bar = dynamic_cast<HUDBarProgressView*>(indicator)) {
        bar->setProgressColor(*color);
        bar->setLineColor(*color);
    } else if (indicator) {
        indicator->setTintColor(*color);
    }
}

// MARK: - Layout

void ProgressHUD::didMoveToSuperview() {
    // The superview is null after a removal, and the frame is then left alone. Later size changes
    // of the host are followed through the autoresizing mask.
    if (superview()) setFrame(superview()->bounds());
}

void ProgressHUD::layoutSubviews() {
    // The column: spacer, indicator, label, details label, button, spacer. Visible members are
    // 4 points apart; hidden or empty ones take no room.
    std::vector<UIView*> column{topSpacer_.get()};
    if (indicator_) column.push_back(indicator_.get());
    column.insert(column.end(), {label_.get(), detailsLabel_.get(), button_.get(), bottomSpacer_.get()});

    std::vector<CGSize> sizes;
    double contentWidth = 0;
    for (UIView* member : column) {
        CGSize size = (member == topSpacer_.get() || member == bottomSpacer_.get()) ? CGSize{0, 0} : intrinsicSizeOf(member);
        sizes.push_back(size);
        contentWidth = std::max(contentWidth, size.width);
    }
    std::vector<double> padding(column.size(), 0);
    bool visibleAbove = false;
    // padding[i] is the gap above member i, given only if something visible stands higher up. With
    // an indicator, a label, no details text and a button without action, only the label gets 4.
    // visibleAbove carries the fact across members that are skipped.
    for (std::size_t i = 1; i < column.size(); ++i) {
        const bool upperVisible = isVisibleMember(column[i - 1]);
        if (isVisibleMember(column[i])) padding[i] = (upperVisible || visibleAbove) ? kPadding : 0;
        if (upperVisible) visibleAbove = true;
    }
    double inner = 0;
    // Sums the content without the spacers. An indicator of 40 by 40 and a label of 100 by 20 give
    // 40 + 4 + 20 = 64, so with the margin of 20 the bezel becomes 140 wide and 104 high.
    for (std::size_t i = 1; i + 1 < column.size(); ++i) inner += sizes[i].height + padding[i];
    inner += padding.back();

    const CGRect b = bounds();
    double width = contentWidth + 2 * margin_;
    double height = inner + 2 * margin_;  // each spacer is at least a margin high
    if (minSize_.width > 0 || minSize_.height > 0) {
        width = std::max(width, minSize_.width);
        height = std::max(height, minSize_.height);
    }
    // Runs after the minimum size, so the square has the larger side of both: 140 by 104 becomes
    // 140 by 140.
    if (square_) width = height = std::max(width, height);
    // The distance from the HUD's edges wins over the minimum size.
    width = std::min(width, std::max(0.0, b.size.width - 2 * margin_));
    height = std::min(height, std::max(0.0, b.size.height - 2 * margin_));

    CGPoint centre{CGRectGetMidX(b) + offset_.x, CGRectGetMidY(b) + offset_.y};
    // Keeps the bezel a margin away from the edges however large the offset is. In a host 320
    // wide, a bezel of 140 has its centre held between 90 and 230. The inner max keeps the upper
    // limit from falling below the lower one, which std::clamp does not allow.
    centre.x = std::clamp(centre.x, margin_ + width / 2, std::max(margin_ + width / 2, b.size.width - margin_ - width / 2));
    centre.y = std::clamp(centre.y, margin_ + height / 2, std::max(margin_ + height / 2, b.size.height - margin_ - height / 2));
    bezelView_->setBounds({{0, 0}, {width, height}});
    bezelView_->setCenter(centre);

    // Splits the spare height evenly, so the content sits in the middle: in the 140-point square
    // above, (140 - 64) / 2 = 38 on each side. A spacer never gets smaller than the margin.
    const double spacer = std::max(margin_, (height - inner) / 2);
    double y = 0;
    topSpacer_->setFrame(CGRectMake(0, 0, width, spacer));
    y = spacer;
    for (std::size_t i = 1; i + 1 < column.size(); ++i) {
        y += padding[i];
        // A member wider than the bezel less its margins is narrowed to fit, then centred; its
        // height stays as measured.
        const double w = std::min(sizes[i].width, std::max(0.0, width - 2 * margin_));
        column[i]->setFrame(CGRectMake((width - w) / 2, y, w, sizes[i].height));
        y += sizes[i].height;
    }
    y += padding.back();
    bottomSpacer_->setFrame(CGRectMake(0, y, width, spacer));
}
