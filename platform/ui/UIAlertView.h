#pragma once

// The old-style alert: title, message, buttons (the cancel button first, index 0, when
// there is one), optional text entry, a weak delegate. Alerts shown while one is on screen
// wait their turn; a button tap tells the delegate clicked, will dismiss, did dismiss, in
// that order, and the next waiting alert comes up. The buttons always stay on screen: a title
// and message taller than the room left scroll above them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

class UIAlertView;
using UIAlertViewPtr = std::shared_ptr<UIAlertView>;

enum class UIAlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView& alertView, std::int64_t buttonIndex) {}
    virtual void alertViewCancel(UIAlertView& alertView) {}
    virtual void willPresentAlertView(UIAlertView& alertView) {}
    virtual void didPresentAlertView(UIAlertView& alertView) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {}
    // std::nullopt: not implemented (the first other button stays enabled).
    virtual std::optional<bool> alertViewShouldEnableFirstOtherButton(UIAlertView& alertView) { return std::nullopt; }
};

class UIAlertView : public UIView, public UIAlertViewDelegate {
public:
    UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~UIAlertView() override;
    static UIAlertViewPtr initWithTitle(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                                        std::optional<std::string> cancelButtonTitle,
                                        std::vector<std::string> otherButtonTitles = {});

    std::string className() const override { return "UIAlertView"; }
    UIAlertViewPtr alertSelf() { return std::static_pointer_cast<UIAlertView>(self()); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::weak_ptr<UIAlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    UIAlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(UIAlertViewStyle style);

    std::int64_t addButtonWithTitle(std::string title);
    std::int64_t numberOfButtons() const { return std::int64_t(buttons_.size()); }
    // "" outside the buttons.
    std::string buttonTitleAtIndex(std::int64_t index) const;
    std::int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(std::int64_t index);
    // -1 when there is no other button.
    std::int64_t firstOtherButtonIndex() const;
    // Raises NSRangeException when the style has no such field.
    UITextField* textFieldAtIndex(std::int64_t index);

    // Queues the alert; it comes on screen at once when no other alert is showing. From
    // another thread it is handed to the main thread.
    void show();
    void dismissWithClickedButtonIndex(std::int64_t buttonIndex, bool animated);
    bool isVisible() const { return visible_; }
    // A tap on the button: clicked, then dismissed with that index.
    void pressButtonAtIndex(std::int64_t index);
    // The button view for an index (for touches), nullptr outside.
    UIButton* buttonAtIndex(std::int64_t index) const;

    // Alerts shown and not yet dismissed: the one on screen first.
    static std::vector<UIAlertViewPtr> pendingAlerts();
    // Drops every pending alert without telling delegates (tests).
    static void discardAll();

    void layoutSubviews() override;

private:
    void build();
    void present();
    bool firstOtherEnabled();

    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    UIAlertViewStyle style_ = UIAlertViewStyle::Default;
    std::vector<std::string> buttons_;
    std::int64_t cancelIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
    std::shared_ptr<UIView> panel_;
    std::shared_ptr<UIScrollView> textScroll_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> messageLabel_;
    std::vector<std::shared_ptr<UITextField>> fields_;
    std::vector<std::shared_ptr<UIButton>> buttonViews_;
};
