#pragma once

// A one-line text entry: a tap makes it the first responder (bringing up the keyboard),
// typed text replaces the selection (a caret at the end, unless code sets a selection), the
// return key asks the delegate. Every change a person makes goes through the delegate's
// should-change question first, with the range in UTF-16 units, and is announced by the
// editing-changed action and the text-did-change notification; text set by code is not.
// Secure entry draws bullets, and the first change after the field becomes the first responder
// replaces the whole text (a backspace empties it): what a secure field shows is never edited
// in part. The clear button empties the field when the delegate agrees.
// The text stays on one line: while editing, scrolled so that the caret is in view; otherwise
// showing its start, cut at the right edge.

#include <memory>
#include <string>

#include "platform/foundation/UTF16.h"
#include "platform/ui/TextEditingBuffer.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

class UITextField;

enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };
enum class UITextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class UIReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
enum class UIKeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class UITextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class UITextAutocorrectionType { Default, No, Yes };

// Posted on the default notification center with the field as object.
inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField& field) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& field) {}
    virtual bool textFieldShouldEndEditing(UITextField& field) { return true; }
    virtual void textFieldDidEndEditing(UITextField& field) {}
    // The range counts UTF-16 code units of the present text.
    virtual bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField& field) { return true; }
    virtual bool textFieldShouldReturn(UITextField& field) { return true; }
};

class UITextField : public UIControl {
public:
    explicit UITextField(CGRect frame = CGRectZero);

    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return buffer_.text(); }
    // Puts the caret at the end; no delegate call, no notification.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const UIFont& font() const { return font_; }
    virtual void setFont(UIFont font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { autocapitalization_ = type; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType type) { autocorrection_ = type; }
    std::weak_ptr<UITextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    // The selection in UTF-16 units; a caret is a range of length 0. Clamped to the text.
    NSRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(NSRange range);

    std::shared_ptr<UIView> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    std::shared_ptr<UIView> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }

    // Where the text goes, and the clear button (its own rect whether shown or not).
    virtual CGRect textRectForBounds(CGRect bounds) const;
    virtual CGRect editingRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }
    virtual CGRect placeholderRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }
    virtual CGRect clearButtonRectForBounds(CGRect bounds) const;
    bool isClearButtonShown() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsText() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // The editing commands; paste goes through the delegate like typing.
    void copy();
    void cut();
    void paste();
    void selectAll();

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void drawRect(CGRect rect) override;
    std::string accessibilityLabel() const override;

protected:
    void didTapInside() override;

private:
    // The person's change of a range into text, if the delegate allows it; announced.
    bool replaceCharacters(NSRange range, const std::string& replacement);
    void textChangedByUser();
    void clearByButton();
    TextStyle textStyle() const;
    std::string shownText() const;
    // Where the line of text starts in its box of the given width, from the box's left edge:
    // aligned when it fits, else scrolled (when it follows the caret) so that the caret, this
    // far from the text's start, stays in view.
    double lineStart(double textWidth, double caret, double boxWidth, bool followsCaret);
    // What of the shown text is laid out while it is edited: a long text only about the caret,
    // from the anchor it is scrolled from to a box's width past the caret; a short one whole.
    struct Stretch {
        std::size_t start = 0;  // a byte of the shown text
        std::string text;
        bool whole = true;  // the shown text itself
        bool reachesEnd = true;
    };
    Stretch editedStretch(const std::string& shown, std::size_t caretByte, const TextStyle& style, double boxWidth);
    // The byte of the shown text where a UTF-16 offset of the text falls.
    std::size_t shownByte(std::size_t utf16Offset) const;

    TextEditingBuffer buffer_;
    std::string placeholder_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    bool secure_ = false;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    // A secure field that became the first responder and has not been changed since.
    bool replacesWholeText_ = false;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationType::Sentences;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionType::Default;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    std::shared_ptr<UIView> inputView_;
    std::shared_ptr<UIView> inputAccessoryView_;
    CGPoint touchStart_;
    // How far the line of a text wider than its box is scrolled left while editing, from the
    // start of the text, or of a long one from the anchor, a byte of its shown text that stays
    // put while the caret stays near it.
    double scrollOffset_ = 0;
    std::size_t scrollAnchor_ = 0;
};
