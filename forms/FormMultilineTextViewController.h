#pragma once

// The editor of a multi-line element: a text view that is the controller's whole view. It
// reports to the element's delegate while the text changes, and follows the keyboard, its
// caret's line kept above the keys (pushed on a phone, in a popover on the pad).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormEntryTableViewCell.h"
#include "forms/FormMultilineElement.h"
#include "forms/FormPopoverContent.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

class FormMultilineTextViewController : public UIViewController, public UITextViewDelegate, public FormPopoverContent {
public:
    FormMultilineTextViewController() = default;
    // initWithTitle: a nil title gives the localized "Note". The text view needs the
    // controller shared, so this is a factory.
    static std::shared_ptr<FormMultilineTextViewController> initWithTitle(const std::optional<std::string>& title);
    ~FormMultilineTextViewController() override;

    std::string className() const override { return "FormMultilineTextViewController"; }

    const std::shared_ptr<UITextView>& textView() const { return textView_; }
    bool resizeWhenKeyboardPresented() const { return resizeWhenKeyboardPresented_; }
    void setResizeWhenKeyboardPresented(bool resize);
    void setWillDisappearCallback(std::function<void()> callback) { willDisappearCallback_ = std::move(callback); }
    const std::shared_ptr<FormMultilineElement>& entryElement() const { return entryElement_; }
    void setEntryElement(std::shared_ptr<FormMultilineElement> element) { entryElement_ = std::move(element); }
    void setEntryCell(std::shared_ptr<UITableViewCell> cell) { entryCell_ = std::move(cell); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The keyboard comes up once the view is in its window.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }
    // The element's popup size.
    std::optional<CGSize> getPopupSize() const override;

    void textViewDidBeginEditing(UITextView& textView) override;
    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacementText) override;
    void textViewDidChange(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;
    void resizeForKeyboard(const NSNotification& notification);

private:
    std::shared_ptr<UITextView> textView_;
    bool resizeWhenKeyboardPresented_ = false;
    std::function<void()> willDisappearCallback_;
    std::shared_ptr<FormMultilineElement> entryElement_;
    std::shared_ptr<UITableViewCell> entryCell_;
    bool viewOnScreen_ = false;
    bool keyboardVisible_ = false;
};
