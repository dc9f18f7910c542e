/*
 * Shows a modal list of buttons over the dimmed key window and reports the choice to a delegate.
 * The show methods differ in the anchor they work out and meet in present(), which registers the
 * sheet in a shared list and fades it in. Layout calls build() when the title or buttons have
 * changed since the last build. A press or an outside tap leads to
 * dismissWithClickedButtonIndex(), whose completion takes the sheet off the window and out of the
 * list. visible_ and dismissing_ keep these steps from running twice.
 */
#include "platform/ui/UIActionSheet.h"

#include <algorithm>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kRow = 50;

// Holds strong references, so a shown sheet lives on even when its creator lets go of it. Entries
// go in at present() and come out when the dismissal finishes or in discardAll().
std::vector<UIActionSheetPtr>& sheets() {
    static std::vector<UIActionSheetPtr> list;
    return list;
}

bool onPad() { return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

}  // namespace

UIActionSheet::UIActionSheet(std::string title, std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    // Indices follow the order of pushing: a destructive button, two others and a cancel button
    // get 0, 1 and 2, and 3. A missing destructive or cancel title leaves its index at -1.
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (cancelButtonTitle) {
        cancelIndex_ = std::int64_t(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
    setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

UIActionSheetPtr UIActionSheet::initWithTitle(std::string title, std::weak_ptr<UIActionSheetDelegate> delegate,
                                              std::optional<std::string> cancelButtonTitle,
                                              std::optional<std::string> destructiveButtonTitle,
                                              std::vector<std::string> otherButtonTitles) {
    return std::make_shared<UIActionSheet>(std::move(title), std::move(delegate), std::move(cancelButtonTitle),
                                           std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

// Inserting at the cancel button's place pushes that button one along: with cancel at 2, the new
// button gets index 2 and cancel becomes 3. buttonAtIndex() still gives the old views until the
// next layout.
std::int64_t UIActionSheet::addButtonWithTitle(std::string title) {
    std::int64_t index;
    if (cancelIndex_ >= 0) {
        index = cancelIndex_;
        buttons_.insert(buttons_.begin() + cancelIndex_, std::move(title));
        ++cancelIndex_;
    } else {
        index = std::int64_t(buttons_.size());
        buttons_.push_back(std::move(title));
    }
    built_ = false;
    setNeedsLayout();
    return index;
}

std::string UIActionSheet::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[std::size_t(index)];
}

// An index out of range means no cancel button. The views are remade because the bold font, and on
// the pad the left-out row, depend on this index.
void UIActionSheet::setCancelButtonIndex(std::int64_t index) {
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    built_ = false;
    setNeedsLayout();
}

std::int64_t UIActionSheet::firstOtherButtonIndex() const {
    for (std::int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

// Looks in the views, not the titles, so it gives null before the first build(). The sheet owns
// the button, and a rebuild replaces it.
UIButton* UIActionSheet::buttonAtIndex(std::int64_t index) const {
    if (index < 0 || index >= std::int64_t(buttonViews_.size())) return nullptr;
    return buttonViews_[std::size_t(index)].get();
}

void UIActionSheet::build() {
    built_ = true;
    if (panel_) panel_->removeFromSuperview();
    panel_ = std::make_shared<UIView>();
    panel_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    panel_->layer()->setCornerRadius(13);
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    if (!title_.empty()) {
        auto label = std::make_shared<UILabel>();
        label->setText(title_);
        label->setFont(UIFont::systemFontOfSize(13));
        label->setTextColor(UIColor::grayColor());
        label->setTextAlignment(NSTextAlignment::Center);
        // layoutSubviews() finds the label again by this tag; without a title there is no label
        // and its 44 points are not reserved.
        label->setTag(-1);
        panel_->addSubview(label);
    }
    buttonViews_.clear();
    // The sheet owns its buttons, so a strong reference in their handlers would form a cycle and
    // keep the sheet alive.
    std::weak_ptr<UIView> weak = self();
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle(buttons_[std::size_t(i)], UIControlStateNormal);
        button->titleLabel()->setFont(i == cancelIndex_ ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20));
        if (i == destructiveIndex_) button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
        button->layer()->setBorderColor(UIColor::colorWithWhite(0.85, 1));
        button->layer()->setBorderWidth(0.5);
        button->addTarget(
            [weak, i](UIControl&) {
                if (auto sheet = std::static_pointer_cast<UIActionSheet>(weak.lock())) sheet->pressButtonAtIndex(i);
            },
            UIControlEventTouchUpInside);
        // Stored even when it is not added to the panel, so positions in buttonViews_ match those
        // in buttons_.
        buttonViews_.push_back(button);
        // The pad shows no cancel button: a tap outside cancels.
        if (onPad() && i == cancelIndex_) continue;
        panel_->addSubview(button);
    }
}

void UIActionSheet::layoutSubviews() {
    if (!built_) build();
    CGRect b = bounds();
    bool pad = onPad();
    // On a phone 320 points wide the list is 304 wide, 8 points from either edge; from 416 points
    // on it stays at 400.
    double width = pad ? 300 : std::min(b.size.width - 16, 400.0);
    double y = 0;
    if (UIView* label = panel_->viewWithTag(-1); label && label != panel_.get()) {
        label->setFrame(CGRectMake(8, 0, width - 16, 44));
        y = 44;
    }
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        auto& button = buttonViews_[std::size_t(i)];
        // A button left out of the panel takes no row.
        if (button->superview() != panel_.get()) continue;
        button->setFrame(CGRectMake(0, y, width, kRow));
        y += kRow;
    }
    if (pad) {
        // Centred on the anchor but kept 8 points inside the edges: an anchor centred at x 100
        // would give 100 - 150 = -50, so x becomes 8. The list goes below the anchor, or above it
        // when its end would pass the bottom margin.
        double x = std::clamp(CGRectGetMidX(anchor_) - width / 2, 8.0, b.size.width - width - 8);
        double top = CGRectGetMaxY(anchor_) + 8;
        if (top + y > b.size.height - 8) top = std::max(8.0, CGRectGetMinY(anchor_) - 8 - y);
        panel_->setFrame(CGRectMake(x, top, width, y));
    } else {
        double bottomInset = safeAreaInsets().bottom;
        // With a title and three buttons y is 44 + 150 = 194, so in a 480-point window with no
        // bottom inset the panel starts at 480 - 194 - 8 = 278.
        panel_->setFrame(CGRectMake((b.size.width - width) / 2, b.size.height - y - 8 - bottomInset, width, y));
    }
}

// Converting to a null view gives window coordinates, which present() expects. The view supplies
// just the anchor; the sheet itself goes into the key window.
void UIActionSheet::showInView(UIView* view) {
    CGRect anchor = view ? view->convertRectToView(view->bounds(), nullptr) : CGRectZero;
    present(anchor);
}

void UIActionSheet::showFromBarButtonItem(UIBarButtonItem* item, bool) {
    UIView* view = item ? item->view() : nullptr;
    present(view ? view->convertRectToView(view->bounds(), nullptr) : CGRectZero);
}

void UIActionSheet::showFromToolbar(UIToolbar* toolbar) { showInView(toolbar); }

void UIActionSheet::showFromRect(CGRect rect, UIView* view, bool) {
    present(view ? view->convertRectToView(rect, nullptr) : rect);
}

// When the sheet is already shown, or there is no key window, it returns before the delegate hears
// anything.
void UIActionSheet::present(CGRect anchorInWindow) {
    if (visible_) return;
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    if (!window) return;
    anchor_ = anchorInWindow;
    auto self = std::static_pointer_cast<UIActionSheet>(UIView::self());
    if (auto delegate = delegate_.lock()) delegate->willPresentActionSheet(*this);
    visible_ = true;
    sheets().push_back(self);
    setFrame(window->bounds());
    window->addSubview(self);
    setNeedsLayout();
    // Alpha drops to 0 outside the animation, so that the fade has a start to run from.
    UIView::performWithoutAnimation([this] { setAlpha(0); });
    UIView::animateWithDuration(0.2, [this] { setAlpha(1); },
                                [self](bool) {
                                    // The sheet may have been dismissed or discarded before the
                                    // fade ended.
                                    if (!self->visible_) return;
                                    if (auto delegate = self->delegate_.lock()) delegate->didPresentActionSheet(*self);
                                });
}

void UIActionSheet::pressButtonAtIndex(std::int64_t index) {
    if (!visible_ || dismissing_ || index < 0 || index >= numberOfButtons()) return;
    // Keeps the sheet alive while the delegate runs, since the callback may drop the last other
    // reference. If the callback dismisses the sheet itself, the dismissal below returns at its
    // guard.
    auto self = UIView::self();
    if (auto delegate = delegate_.lock()) delegate->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    // A tap on the dimmed area (not on the list) cancels.
    if (touches.empty() || !panel_) return;
    CGPoint p = (*touches.begin())->locationInView(panel_.get());
    if (CGRectContainsPoint(panel_->bounds(), p)) return;
    pressButtonAtIndex(cancelIndex_ >= 0 ? cancelIndex_ : -1);
    // With no cancel button the press above was given -1 and did nothing, so the sheet goes away
    // here with index -1 and no clicked message.
    if (cancelIndex_ < 0) dismissWithClickedButtonIndex(-1, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(std::int64_t index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Set before the delegate is called, so a second dismissal from inside its callback returns at
    // the guard.
    dismissing_ = true;
    auto self = std::static_pointer_cast<UIActionSheet>(UIView::self());
    if (auto delegate = delegate_.lock()) delegate->actionSheetWillDismissWithButtonIndex(*this, index);
    UIViewAnimation::perform(animated, 0.2, [this] { setAlpha(0); },
                                [self, index](bool) {
                                    self->removeFromSuperview();
                                    // The flags and the list are cleared before the delegate hears
                                    // of it, so it can show this same sheet again from its
                                    // callback.
                                    self->visible_ = false;
                                    self->dismissing_ = false;
                                    std::erase(sheets(), self);
                                    if (auto delegate = self->delegate_.lock())
                                        delegate->actionSheetDidDismissWithButtonIndex(*self, index);
                                });
}

std::vector<UIActionSheetPtr> UIActionSheet::visibleSheets() { return sheets(); }

// Takes the sheets down without a fade or a dismissal message. Clearing visible_ also silences a
// didPresentActionSheet() still waiting for its fade.
void UIActionSheet::discardAll() {
    for (const auto& sheet : std::vector(sheets())) {
        sheet->removeFromSuperview();
        sheet->visible_ = false;
    }
    sheets().clear();
}
