#pragma once

// Scrolling text of many lines, plain or attributed (colour and font ranges). When editable,
// a tap makes it the first responder with the caret where the finger was; typed text
// replaces the selection after the delegate agrees (ranges in UTF-16 units), takes the
// attributes in force where it lands, and is announced to the delegate and by the
// text-did-change notification. The content grows with the text and scrolls.
//
// The text is laid out where it is shown and the layout kept (ParagraphLayout): an edit lays out
// again what it changed, the caret and a tap look up one paragraph, and drawing and scrolling lay
// out what comes into view, so a long script edits as quickly as a short one. The content's
// height is estimated where the text is not laid out yet; when text above what the view shows
// comes out taller or shorter than estimated, the view scrolls along with what it shows, which
// stays where it was on screen.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UTF16.h"
#include "platform/graphics/ParagraphLayout.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/TextEditingBuffer.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"

class UITextView;

inline constexpr const char* UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView& textView) { return true; }
    virtual void textViewDidBeginEditing(UITextView& textView) {}
    virtual bool textViewShouldEndEditing(UITextView& textView) { return true; }
    virtual void textViewDidEndEditing(UITextView& textView) {}
    // The range counts UTF-16 code units of the present text.
    virtual bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacementText) {
        return true;
    }
    virtual void textViewDidChange(UITextView& textView) {}
    virtual void textViewDidChangeSelection(UITextView& textView) {}
};

class UITextView : public UIScrollView {
public:
    explicit UITextView(CGRect frame = CGRectZero);

    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return buffer_.text(); }
    // Plain text in the view's font and colour; the caret goes to the end.
    void setText(std::string text);
    // The text with its attribute ranges (the view's font and colour where a range says none).
    NSAttributedString attributedText() const;
    void setAttributedText(NSAttributedString text);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    UIEdgeInsets textContainerInset() const { return textInset_; }
    void setTextContainerInset(UIEdgeInsets inset);
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }

    std::weak_ptr<UITextViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate);

    // In UTF-16 units, clamped to the text.
    NSRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(NSRange range);
    // Scrolls so the start of the range is on screen.
    void scrollRangeToVisible(NSRange range);
    // Where the caret at a UTF-16 offset is drawn (content coordinates; a line high).
    CGRect caretRectForPosition(std::size_t utf16Offset) const;
    // The caret's line with the text's own margin above and below it.
    std::optional<CGRect> typingLineRect() const override;

    std::shared_ptr<UIView> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    std::shared_ptr<UIView> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }

    bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsText() const override { return editable_; }
    // Replaces the selection. A return is a line break here: the text's own (CR LF in a text
    // whose lines end so, else LF), as are the line breaks of pasted text.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void copy();
    void cut();
    void paste();
    void selectAll();

    void layoutSubviews() override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void drawRect(CGRect rect) override;
    std::string accessibilityLabel() const override;
    // The text's size at the width, measured as far as a view of that size (with no height, a
    // screen) shows it from its top and estimated below, as the content is: a long text is not
    // laid out whole to answer.
    CGSize sizeThatFits(CGSize size) const override;

private:
    bool replaceCharacters(NSRange range, const std::string& replacement);
    TextStyle textStyle() const;
    double textWidth() const;
    // The present text laid out at the present width.
    ParagraphLayout& laidOutText() const;
    void updateContentSize();
    // Lays out the text in view, keeping what was shown in its place on screen.
    void layOutShownText();

    // Marks the layout out of date with the text or its look.
    void textOrLookChanged();

    TextEditingBuffer buffer_;
    mutable ParagraphLayout layout_;
    // Whether layout_ has the present text and look at laidOutWidth_, so that the many
    // questions of one edit and one drawing do not compare the whole text again each time.
    mutable bool layoutCurrent_ = false;
    mutable double laidOutWidth_ = 0;
    // Ranges over the text; empty for plain text.
    std::optional<NSAttributedString> attributed_;
    UIFont font_ = UIFont::systemFontOfSize(12);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    bool editable_ = true;
    bool selectable_ = true;
    UIEdgeInsets textInset_{8, 5, 8, 5};
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    std::weak_ptr<UITextViewDelegate> delegate_;
    std::shared_ptr<UIView> inputView_;
    std::shared_ptr<UIView> inputAccessoryView_;
};
