/*
 * Declares a view that covers the window and owns its list panel and buttons, together with the
 * delegate interface it reports to. Changes to the title or buttons store the data and clear
 * built_; the next layout then remakes the views. The delegate is held weakly, so its owner must
 * keep it alive for it to hear anything.
 */
#pragma once

// A list of choices sliding up from the bottom (phone) or standing beside what it was
// shown from (pad): a destructive button first, the other buttons, the cancel button last.
// A tap outside the list cancels (the cancel button's index). The delegate hears clicked,
// will dismiss and did dismiss, in that order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

class UIActionSheet;
class UIBarButtonItem;
class UIToolbar;
using UIActionSheetPtr = std::shared_ptr<UIActionSheet>;

// The empty bodies let a delegate override just the messages it needs.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, std::int64_t buttonIndex) {}
    virtual void actionSheetCancel(UIActionSheet& actionSheet) {}
    virtual void willPresentActionSheet(UIActionSheet& actionSheet) {}
    virtual void didPresentActionSheet(UIActionSheet& actionSheet) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet& actionSheet, std::int64_t buttonIndex) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, std::int64_t buttonIndex) {}
};

class UIActionSheet : public UIView {
public:
    UIActionSheet(std::string title, std::weak_ptr<UIActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                  std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    // Creates the sheet under a shared_ptr, which build() and present() rely on when they take
    // references to it.
    static UIActionSheetPtr initWithTitle(std::string title, std::weak_ptr<UIActionSheetDelegate> delegate,
                                          std::optional<std::string> cancelButtonTitle,
                                          std::optional<std::string> destructiveButtonTitle,
                                          std::vector<std::string> otherButtonTitles = {});

    std::string className() const override { return "UIActionSheet"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); built_ = false; setNeedsLayout(); }
    std::weak_ptr<UIActionSheetDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    // Added before the cancel button, which stays last.
    std::int64_t addButtonWithTitle(std::string title);
    std::int64_t numberOfButtons() const { return std::int64_t(buttons_.size()); }
    std::string buttonTitleAtIndex(std::int64_t index) const;
    // -1 when there is no cancel button.
    std::int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(std::int64_t index);
    std::int64_t destructiveButtonIndex() const { return destructiveIndex_; }
    std::int64_t firstOtherButtonIndex() const;

    void showInView(UIView* view);
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated);
    void showFromToolbar(UIToolbar* toolbar);
    void showFromRect(CGRect rect, UIView* view, bool animated);
    // Sends no clicked message. isVisible() stays true until the dismissal has finished, not just
    // begun.
    void dismissWithClickedButtonIndex(std::int64_t buttonIndex, bool animated);
    bool isVisible() const { return visible_; }
    // Does what a tap on that button does: the clicked message, then an animated dismissal.
    // Ignored when the sheet is not shown, is already going, or has no such index.
    void pressButtonAtIndex(std::int64_t index);
    UIButton* buttonAtIndex(std::int64_t index) const;

    // Sheets on screen, oldest first.
    static std::vector<UIActionSheetPtr> visibleSheets();
    static void discardAll();

    void layoutSubviews() override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    // Nothing happens on touch down: what counts is where the finger lifts, in touchesEnded().
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override {}

private:
    void build();
    void present(CGRect anchorInWindow);

    std::string title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    // Titles in index order; cancelIndex_ and destructiveIndex_ are positions in this list, with
    // -1 for none.
    std::vector<std::string> buttons_;
    std::int64_t cancelIndex_ = -1;
    std::int64_t destructiveIndex_ = -1;
    bool visible_ = false;
    // True from the start of a dismissal to its end, while visible_ is still true, to block
    // another press or dismissal.
    bool dismissing_ = false;
    bool built_ = false;
    // In window coordinates; the pad layout places the list by it.
    CGRect anchor_;
    // Null until the first layout builds it, hence the check in touchesEnded().
    std::shared_ptr<UIView> panel_;
    std::vector<std::shared_ptr<UIButton>> buttonViews_;
};
