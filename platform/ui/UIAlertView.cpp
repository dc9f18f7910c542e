/*
 * Shows alerts one at a time from a queue shared by them. show() appends an alert and presents it
 * if it is alone; later ones wait. build() makes the views on first presentation and after changes
 * to buttons or style, and layoutSubviews() fits them between the screen's edges and the keyboard.
 * A button press tells the delegate and leads to dismissWithClickedButtonIndex(), whose completion
 * removes the alert from the queue and presents the next. The queue holds strong references, so a
 * waiting alert needs no other owner.
 */
#include "platform/ui/UIAlertView.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kFade = 0.2;
// Room kept between the panel and the screen's edges, and the text's top padding.
constexpr double kScreenMargin = 10;
constexpr double kTextTop = 20;
// However many buttons and fields, a few lines of text stay readable.
constexpr double kMinimumTextRoom = 40;

// Shown and waiting alerts, in order; the first is on screen. Main thread only.
std::vector<UIAlertViewPtr>& queue() {
    UIView::checkMainThread("the alert queue");
    static std::vector<UIAlertViewPtr> alerts;
    return alerts;
}

}  // namespace

// The cancel button takes index 0 and the others follow: a cancel title with two others gives 0, 1
// and 2. Without a cancel title the others start at 0 and cancelIndex_ stays -1.
UIAlertView::UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

UIAlertView::~UIAlertView() = default;

UIAlertViewPtr UIAlertView::initWithTitle(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                                          std::optional<std::string> cancelButtonTitle,
                                          std::vector<std::string> otherButtonTitles) {
    return std::make_shared<UIAlertView>(std::move(title), std::move(message), std::move(delegate),
                                         std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

// Before the first build there are no labels, and build() will read title_ itself. Afterwards a
// new text needs no rebuild, just a layout for its new height.
void UIAlertView::setTitle(std::string title) {
    title_ = std::move(title);
    if (titleLabel_) titleLabel_->setText(title_);
    setNeedsLayout();
}

void UIAlertView::setMessage(std::string message) {
    message_ = std::move(message);
    if (messageLabel_) messageLabel_->setText(message_);
    setNeedsLayout();
}

// Makes new fields, so text typed into the old ones is lost and pointers from textFieldAtIndex()
// no longer hold. The default style has none, login and password two with the second one secure,
// the others one.
void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    style_ = style;
    fields_.clear();
    int count = style == UIAlertViewStyle::Default ? 0 : style == UIAlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto field = std::make_shared<UITextField>(CGRectMake(0, 0, kPanelWidth - 32, 26));
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        field->setFont(UIFont::systemFontOfSize(13));
        bool secure = style == UIAlertViewStyle::SecureTextInput || (style == UIAlertViewStyle::LoginAndPasswordInput && i == 1);
        field->setSecureTextEntry(secure);
        if (style == UIAlertViewStyle::LoginAndPasswordInput) field->setPlaceholder(i == 0 ? "Login" : "Password");
        fields_.push_back(field);
    }
    if (panel_) build();
}

// The new button goes at the end, so existing indices, the cancel one included, do not move. An
// alert already built is rebuilt to show it.
std::int64_t UIAlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    if (panel_) build();
    return std::int64_t(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[std::size_t(index)];
}

// An index out of range means no cancel button. The font, the place in a column and the choice of
// first other button depend on it, hence the rebuild.
void UIAlertView::setCancelButtonIndex(std::int64_t index) {
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (panel_) build();
}

std::int64_t UIAlertView::firstOtherButtonIndex() const {
    for (std::int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

// Raises a range exception instead of returning null, so in the default style, which has no
// fields, any index raises.
UITextField* UIAlertView::textFieldAtIndex(std::int64_t index) {
    if (index < 0 || index >= std::int64_t(fields_.size()))
        NSException::raise(NSRangeException,
                           "textFieldIndex (" + std::to_string(index) + ") is outside of the bounds of the array of text fields");
    return fields_[std::size_t(index)].get();
}

// Null for an index out of range and before the first build. The alert owns the button, and a
// rebuild replaces it.
UIButton* UIAlertView::buttonAtIndex(std::int64_t index) const {
    if (index < 0 || index >= std::int64_t(buttonViews_.size())) return nullptr;
    return buttonViews_[std::size_t(index)].get();
}

// With no delegate, or one that gives no answer, the button is enabled.
bool UIAlertView::firstOtherEnabled() {
    auto delegate = delegate_.lock();
    if (!delegate) return true;
    return delegate->alertViewShouldEnableFirstOtherButton(*this).value_or(true);
}

// Starts from nothing on each call: removes the subviews and makes new ones, except the text
// fields, which are reused so that typed text survives. The loop runs over a copy because removing
// a view changes the list it came from.
void UIAlertView::build() {
    for (const auto& sub : std::vector(subviews())) sub->removeFromSuperview();
    panel_ = std::make_shared<UIView>(CGRectMake(0, 0, kPanelWidth, 100));
    panel_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    panel_->layer()->setCornerRadius(13);
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    messageLabel_ = std::make_shared<UILabel>();
    messageLabel_->setFont(UIFont::systemFontOfSize(13));
    messageLabel_->setTextAlignment(NSTextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    // Title and message scroll together when they are taller than the screen leaves them.
    textScroll_ = std::make_shared<UIScrollView>();
    textScroll_->setShowsHorizontalScrollIndicator(false);
    textScroll_->setClipsToBounds(true);
    textScroll_->addSubview(titleLabel_);
    textScroll_->addSubview(messageLabel_);
    panel_->addSubview(textScroll_);
    for (auto& field : fields_) panel_->addSubview(field);
    buttonViews_.clear();
    // The alert owns its buttons, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<UIView> weak = self();
    std::int64_t firstOther = firstOtherButtonIndex();
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle(buttons_[std::size_t(i)], UIControlStateNormal);
        button->titleLabel()->setFont(i == cancelIndex_ ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
        button->setTag(i);
        button->layer()->setBorderColor(UIColor::colorWithWhite(0.8, 1));
        button->layer()->setBorderWidth(0.5);
        // The delegate is asked at each build about this one button; the others keep their default
        // state.
        if (i == firstOther) button->setEnabled(firstOtherEnabled());
        button->addTarget(
            [weak, i](UIControl&) {
                if (auto alert = std::static_pointer_cast<UIAlertView>(weak.lock())) alert->pressButtonAtIndex(i);
            },
            UIControlEventTouchUpInside);
        buttonViews_.push_back(button);
        panel_->addSubview(button);
    }
    setNeedsLayout();
}

// Works from top to bottom: measures the text, adds up the fixed part, gives the text the room
// that is left, then places fields and buttons and sizes the panel to the total.
void UIAlertView::layoutSubviews() {
    if (!panel_) return;
    const double inner = kPanelWidth - 32;
    // Title and message, in the scrolling part's own coordinates. A word wider than the
    // alert breaks anywhere (the labels wrap by word, else by letter).
    double textBottom = kTextTop;
    // Places one label at textBottom and moves textBottom past it with a 6-point gap. An empty
    // text takes neither height nor gap, so an alert without a message leaves no hole.
    auto text = [&](UILabel* label) {
        if (label->text().empty()) {
            label->setFrame(CGRectMake(16, textBottom, inner, 0));
            return;
        }
        CGSize s = label->sizeThatFits({inner, 0});
        label->setFrame(CGRectMake(16, textBottom, inner, s.height));
        textBottom += s.height + 6;
    };
    text(titleLabel_.get());
    text(messageLabel_.get());

    // What stays fixed under the text: the fields, then the buttons.
    const double fieldsHeight = 34 * double(fields_.size());
    // Two buttons share one row of 44 points; any other number is stacked, so three take 132.
    const double buttonsHeight =
        buttonViews_.size() == 2 ? kButtonHeight : kButtonHeight * double(buttonViews_.size());
    const double fixedHeight = fieldsHeight + 12 + buttonsHeight;

    CGRect b = bounds();
    // Centred in what the keyboard leaves free, so its fields and buttons stay reachable.
    double free = b.size.height;
    // The keyboard's top edge, converted from window coordinates, becomes the lower limit. The
    // floor keeps room for the fixed part and a little text even when the keyboard leaves less.
    if (UIWindow* w = window())
        if (w->keyboard().isVisible())
            free = std::max(fixedHeight + kTextTop + 20, std::min(free, convertPointFromView(w->keyboard().frame().origin, nullptr).y));
    // The text gets what the screen's margins and the fixed part leave, and scrolls past that.
    const double textRoom = std::max(kTextTop + kMinimumTextRoom, free - 2 * kScreenMargin - fixedHeight);
    // Login style with two buttons has a fixed part of 68 + 12 + 44 = 124. With 264 points free
    // the text gets 264 - 20 - 124 = 120, so a text of 300 is cut to 120 and scrolls, while one of
    // 80 keeps its 80.
    const double textHeight = std::min(textBottom, textRoom);
    textScroll_->setFrame(CGRectMake(0, 0, kPanelWidth, textHeight));
    textScroll_->setContentSize({kPanelWidth, textBottom});
    textScroll_->setScrollEnabled(textBottom > textHeight);
    // After the text shrinks or its room grows, the old offset could lie past the end, so it goes
    // back to the top.
    if (textScroll_->contentOffset().y > textBottom - textHeight) textScroll_->setContentOffset({0, 0});

    double y = textHeight;
    for (auto& field : fields_) {
        field->setFrame(CGRectMake(16, y + 4, inner, 26));
        y += 34;
    }
    y += 12;
    // Two buttons side by side (cancel on the left), else one under the other.
    if (buttonViews_.size() == 2) {
        buttonViews_[0]->setFrame(CGRectMake(0, y, kPanelWidth / 2, kButtonHeight));
        buttonViews_[1]->setFrame(CGRectMake(kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // The cancel button goes last in a column.
        std::vector<std::size_t> order;
        // With three buttons and cancel at 0 the order is 1, 2, 0. This changes just the places on
        // screen; the indices reported to the delegate stay the same.
        for (std::size_t i = 0; i < buttonViews_.size(); ++i)
            if (std::int64_t(i) != cancelIndex_) order.push_back(i);
        if (cancelIndex_ >= 0 && std::size_t(cancelIndex_) < buttonViews_.size()) order.push_back(std::size_t(cancelIndex_));
        for (std::size_t i : order) {
            buttonViews_[i]->setFrame(CGRectMake(0, y, kPanelWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // In a 320-point width x is 25. A panel taller than the free height is pinned to the top
    // instead of starting above it.
    panel_->setFrame(CGRectMake((b.size.width - kPanelWidth) / 2, std::max(0.0, (free - y) / 2), kPanelWidth, y));
}

void UIAlertView::show() {
    auto self = alertSelf();
    // Shown from another thread, it goes up on the main thread.
    if (!DispatchQueue::isMainThread()) {
        // The captured reference keeps the alert alive until the main thread gets to it.
        DispatchQueue::main()->async([self] { self->show(); });
        return;
    }
    auto& q = queue();
    // An alert already showing or waiting is not queued twice.
    if (std::find(q.begin(), q.end(), self) != q.end()) return;
    q.push_back(self);
    // Alone in the queue means nothing is on screen; otherwise the dismissal of the one in front
    // will present it.
    if (q.size() == 1) present();
}

// Called for the alert at the head of the queue. Without a key window it joins no window but is
// still marked visible and keeps its place at the head.
void UIAlertView::present() {
    if (!panel_) build();
    auto self = alertSelf();
    if (auto delegate = delegate_.lock()) delegate->willPresentAlertView(*this);
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    visible_ = true;
    if (window) {
        setFrame(window->bounds());
        UIView::performWithoutAnimation([this] { setAlpha(0); });
        window->addSubview(self);
        // Comes after the alert has joined the window, so the field is part of it when it asks for
        // the keyboard.
        if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    }
    UIView::animateWithDuration(kFade, [this] { setAlpha(1); },
                                [self](bool) {
                                    // An alert dismissed or discarded during the fade does not
                                    // report that it was presented.
                                    if (!self->visible_) return;
                                    if (auto delegate = self->delegate_.lock()) delegate->didPresentAlertView(*self);
                                });
}

// self keeps the alert alive while the delegate runs. If the delegate dismisses the alert in its
// callback, the call at the end returns at its guard.
void UIAlertView::pressButtonAtIndex(std::int64_t index) {
    if (dismissing_ || index < 0 || index >= numberOfButtons()) return;
    auto self = alertSelf();
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// Also works for an alert still waiting its turn: it leaves the queue without a fade, and the one
// on screen stays. An alert not in the queue is ignored.
void UIAlertView::dismissWithClickedButtonIndex(std::int64_t index, bool animated) {
    auto& q = queue();
    auto self = alertSelf();
    auto it = std::find(q.begin(), q.end(), self);
    if (it == q.end() || dismissing_) return;
    // Set before the delegate is called, so a dismissal or press from inside its callback does
    // nothing.
    dismissing_ = true;
    if (auto delegate = delegate_.lock()) delegate->alertViewWillDismissWithButtonIndex(*this, index);
    for (auto& field : fields_) field->resignFirstResponder();
    bool wasOnScreen = visible_;
    UIViewAnimation::perform(wasOnScreen && animated, kFade, [this] { setAlpha(0); },
                                [self, index](bool) {
                                    self->removeFromSuperview();
                                    self->visible_ = false;
                                    self->dismissing_ = false;
                                    auto& q = queue();
                                    // Must be read before the erase, which changes the front. Just
                                    // the removal of the front alert lets the next one up.
                                    bool wasFirst = !q.empty() && q.front() == self;
                                    std::erase(q, self);
                                    if (auto delegate = self->delegate_.lock())
                                        delegate->alertViewDidDismissWithButtonIndex(*self, index);
                                    // The delegate may have shown another alert in the callback
                                    // above. If the queue was empty then, show() has already
                                    // presented that one, and the visible_ check keeps it from
                                    // being presented again.
                                    if (wasFirst && !q.empty() && !q.front()->visible_) q.front()->present();
                                });
}

// Returns a copy, the alert on screen first and then those waiting, so the caller can dismiss
// alerts while looping over it.
std::vector<UIAlertViewPtr> UIAlertView::pendingAlerts() { return queue(); }

// Empties the queue with no fade and no dismissal messages, and presents nothing in its place. The
// loop runs over a copy, which holds the alerts until it ends.
void UIAlertView::discardAll() {
    for (const auto& alert : std::vector(queue())) {
        alert->removeFromSuperview();
        alert->visible_ = false;
    }
    queue().clear();
}
