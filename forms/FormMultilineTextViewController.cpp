/*
 * Runs a text editor on behalf of a multi-line element. Typed text goes from the text view's
 * delegate methods into the element, and from there to the element's own delegate, together with
 * the row's cell. The element and the cell are set from outside after creation, so each method
 * copes with either being absent. Keyboard changes are followed only while the view is on screen.
 */
#include "forms/FormMultilineTextViewController.h"

#include "forms/FormKeyboardChange.h"
#include "foundation/LocalizedStrings.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"

std::shared_ptr<FormMultilineTextViewController> FormMultilineTextViewController::initWithTitle(const std::optional<std::string>& title) {
    auto controller = std::make_shared<FormMultilineTextViewController>();
    controller->setTitle(title ? *title : LocalizedStrings::getLocalizedString("Note"));
    controller->textView_ = std::make_shared<UITextView>();
    controller->textView_->setDelegate(std::static_pointer_cast<UITextViewDelegate>(controller));
    controller->textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    controller->textView_->setFont(UIFont::systemFontOfSize(18));
    return controller;
}

// Drops the notification registrations held under this object's address, which must not outlive
// it.
FormMultilineTextViewController::~FormMultilineTextViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// A controller made without initWithTitle has no text view and gets a bare one that textView_ does
// not point to, so the other methods test textView_ first.
void FormMultilineTextViewController::loadView() { setView(textView_ ? textView_ : std::make_shared<UITextView>()); }

void FormMultilineTextViewController::viewWillAppear(bool animated) {
    viewOnScreen_ = true;
    if (textView_) textView_->becomeFirstResponder();
    UIViewController::viewWillAppear(animated);
}

void FormMultilineTextViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // A view that is not yet in a window can be refused first responder, so the request from
    // viewWillAppear is repeated if it did not take.
    if (textView_ && !textView_->isFirstResponder()) textView_->becomeFirstResponder();
}

void FormMultilineTextViewController::viewWillDisappear(bool animated) {
    // Cleared before anything else, so keyboard notifications from here on no longer resize the
    // text.
    viewOnScreen_ = false;
    if (willDisappearCallback_) {
        // The copy keeps the function alive while it runs, even if the callback replaces the
        // stored one.
        auto callback = willDisappearCallback_;
        callback();
    }
    UIViewController::viewWillDisappear(animated);
}

std::optional<CGSize> FormMultilineTextViewController::getPopupSize() const {
    if (!entryElement_) return std::nullopt;
    return entryElement_->popupSize();
}

void FormMultilineTextViewController::setResizeWhenKeyboardPresented(bool resize) {
    // Setting the same value twice returns here, so followKeyboard runs only on a real change.
    if (resize == resizeWhenKeyboardPresented_) return;
    resizeWhenKeyboardPresented_ = resize;
    followKeyboard(std::static_pointer_cast<FormMultilineTextViewController>(shared_from_this()), resize,
                   &FormMultilineTextViewController::resizeForKeyboard);
}

void FormMultilineTextViewController::resizeForKeyboard(const NSNotification& notification) {
    // On the pad too: the keys cover the lower part of the popover the editor shows in.
    if (!viewOnScreen_ || !textView_) return;
    const FormKeyboardChange change = FormKeyboardChange::from(notification);
    // Keys already up that come again have moved (a turn): the text follows them as it follows
    // their first coming, its caret's line kept above them.
    if (!change.showing && !keyboardVisible_) return;
    // A hide gets this far only after a show: of show, hide, hide, the first two adjust the text
    // and the third is dropped.
    keyboardVisible_ = change.showing;
    makeRoomForKeys(textView_, change);
}

void FormMultilineTextViewController::textViewDidBeginEditing(UITextView&) {
    if (!entryElement_ || !entryCell_) return;
    if (auto delegate = entryElement_->delegate().lock()) delegate->FormEntryDidBeginEditingElement(*entryElement_, *entryCell_);
}

bool FormMultilineTextViewController::shouldChangeTextInRange(UITextView&, NSRange range, const std::string& replacementText) {
    if (!entryElement_ || !entryCell_) return true;
    // The delegate's answer is optional: nullopt leaves the decision open, and the change is then
    // allowed, as it is when the delegate is gone.
    if (auto delegate = entryElement_->delegate().lock())
        if (std::optional<bool> answer = delegate->FormEntryShouldChangeCharactersInRange(range.location, range.length, replacementText,
                                                                                          *entryElement_, *entryCell_))
            return *answer;
    return true;
}

void FormMultilineTextViewController::textViewDidChange(UITextView& textView) {
    if (!entryElement_) return;
    // The element takes the text before its delegate is told, so the delegate reads the new value,
    // and it takes it even when there is no cell.
    entryElement_->setTextValue(textView.text());
    if (!entryCell_) return;
    if (auto delegate = entryElement_->delegate().lock()) delegate->FormEntryEditingChangedForElement(*entryElement_, *entryCell_);
}

void FormMultilineTextViewController::textViewDidEndEditing(UITextView& textView) {
    if (!entryElement_) return;
    entryElement_->setTextValue(textView.text());
    // Unlike the other delegate methods, the end of editing is reported without a cell too,
    // through the overload that takes none.
    if (entryCell_) entryElement_->handleEditingChanged(*entryCell_);
    else entryElement_->handleEditingChanged();
}
