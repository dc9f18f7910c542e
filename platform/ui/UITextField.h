#pragma once

// A one-line text entry: a tap makes it the first responder, typed text lands at its end,
// the return key asks the delegate. Secure entry draws bullets.

#include <memory>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

class UITextField;

enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField& field) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& field) {}
    virtual void textFieldDidEndEditing(UITextField& field) {}
    // The range counts UTF-16 code units of the present text.
    virtual bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldReturn(UITextField& field) { return true; }
};

class UITextField : public UIControl {
public:
    explicit UITextField(CGRect frame = CGRectZero);

    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    std::weak_ptr<UITextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsText() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void drawRect(CGRect rect) override;
    std::string accessibilityLabel() const override;

protected:
    void didTapInside() override;

private:
    bool replaceTail(std::size_t utf16Location, std::size_t utf16Length, const std::string& replacement);

    std::string text_;
    std::string placeholder_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    bool secure_ = false;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    std::weak_ptr<UITextFieldDelegate> delegate_;
};
