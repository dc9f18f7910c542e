#include "Controller/VisualStudio/SourceContentViewController.h"

#include <algorithm>
#include <functional>

#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "foundation/ColorPalette.h"
#include "foundation/DeviceHelper.h"
#include "foundation/UIColor+Palette.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {

// The page is designed for the base screens (568 points high on a phone, 1024 on a tablet);
// the taller ones give the text view their extra height.
double extraHeight() {
    if (DeviceHelper::isIPHONE6PLUS()) return 168;
    if (DeviceHelper::isIPHONE6()) return 99;
    if (DeviceHelper::isIPADPRO()) return 342;
    return 0;
}

// The page's view: tells the page when it was laid out at a new size (the strip placed it, the
// device turned), so that the editor fits above the keys again.
class SourcePageView : public UIView {
public:
    using UIView::UIView;
    std::function<void()> laidOut;
    void layoutSubviews() override {
        UIView::layoutSubviews();
        if (laidOut) laidOut();
    }
};

}  // namespace

SourceContentViewController::~SourceContentViewController() {
    // Nothing that outlives the page may show its bar or call it.
    if (keyboardBar_) keyboardBar_->clearTextFields();
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void SourceContentViewController::loadView() {
    auto page = std::make_shared<SourcePageView>(UIScreen::mainScreen().bounds());
    page->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    page->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<SourceContentViewController> weak = std::static_pointer_cast<SourceContentViewController>(self());
    page->laidOut = [weak] {
        if (auto shown = weak.lock()) shown->fitAboveKeyboard(0);
    };
    setView(page);
    const CGRect bounds = view()->bounds();
    scrollView_ = std::make_shared<UIScrollView>(bounds);
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(scrollView_);
    source_ = std::make_shared<UITextView>(CGRectMake(0, 0, bounds.size.width, std::max(0.0, bounds.size.height - extraHeight())));
    source_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    source_->setFont(UIFont::fontWithName("Courier", 14).value_or(UIFont::systemFontOfSize(14)));
    scrollView_->addSubview(source_);
}

void SourceContentViewController::viewDidLoad() {
    source_->setAutoresizingMask(source_->autoresizingMask() | UIViewAutoresizingFlexibleWidth);
    source_->setBackgroundColor(colorFromComponents(ColorPalette::Grey234()));
    auto self = std::static_pointer_cast<SourceContentViewController>(UIViewController::self());
    source_->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self));
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    center.addObserver<SourceContentViewController>(self, UIKeyboardWillShowNotification, nullptr,
                                                    &SourceContentViewController::keyboardWillShow);
    center.addObserver<SourceContentViewController>(self, UIKeyboardWillHideNotification, nullptr,
                                                    &SourceContentViewController::keyboardWillHide);
    keyboardBar_ = KeyboardBar::init();
    keyboardBar_->setDelegate(std::static_pointer_cast<KeyboardBarDelegate>(self));
    keyboardBar_->setTextFields({source_});
    keyboardBar_->reloadTextFields();
    if (const double extra = extraHeight(); extra > 0) {
        CGRect frame = source_->frame();
        frame.size.height += extra;
        source_->setFrame(frame);
    }
}

// ----- The text -----

void SourceContentViewController::setSourceText(const std::string& text) {
    view();
    source_->setText(text);
    savedText_ = text;
}

bool SourceContentViewController::isModified() const {
    return source_ && source_->isEditable() && source_->text() != savedText_;
}

NSRange SourceContentViewController::lineRange(const std::string& text, std::uint64_t index) {
    std::size_t start = 0;
    for (std::uint64_t line = 0; line < index; ++line) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return NSMakeRange(utf16Length(text), 0);
        start = end + 1;
    }
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::size_t location = utf16Length(std::string_view(text).substr(0, start));
    return NSMakeRange(location, utf16Length(std::string_view(text).substr(start, end - start)));
}

NSRange SourceContentViewController::getLine(std::uint64_t index) const {
    return source_ ? lineRange(source_->text(), index) : NSRange{};
}

void SourceContentViewController::gotoLine(std::uint64_t index) {
    view();
    const NSRange line = getLine(index);
    source_->setSelectedRange(line);
    source_->scrollRangeToVisible(line);
    source_->becomeFirstResponder();
}

NSAttributedString SourceContentViewController::createAttributedString(const std::string& text) {
    return syntax_ ? syntax_->createAttributedString(text) : NSAttributedString(text);
}

void SourceContentViewController::keywordHighlight() {
    view();
    if (syntax_ && syntax_->hasPatterns()) {
        // Colouring keeps the caret where the user left it.
        const NSRange selection = source_->selectedRange();
        source_->setAttributedText(createAttributedString(source_->text()));
        source_->setSelectedRange(selection);
    }
    if (syntax_ && syntax_->highlightLine() != 0) {
        view()->setNeedsDisplay();
        gotoLine(syntax_->highlightLine());
        syntax_->setHighlightLine(0);
    }
}

// ----- Editing and the keyboard bar -----

void SourceContentViewController::textViewDidBeginEditing(UITextView& textView) {
    for (const UIViewPtr& field : keyboardBar_->textFields())
        if (field.get() == &textView) keyboardBar_->setActiveTextField(field);
}

void SourceContentViewController::textViewDidEndEditing(UITextView&) { keywordHighlight(); }

void SourceContentViewController::textViewDidChangeSelection(UITextView&) {
    // A tap that puts the caret on a line the keys have just covered.
    if (keyboardFrame_) keepCaretInView();
}

void SourceContentViewController::keyboardBarDonePressed(KeyboardBar& keyboardBar) { keyboardBar.keyboardBarDonePressed(keyboardBar); }

void SourceContentViewController::keyboardBarPreviousNextPressed(KeyboardBar&, int, const UIViewPtr& andActiveTextField) {
    if (andActiveTextField) andActiveTextField->becomeFirstResponder();
}

// ----- The on-screen keyboard -----

void SourceContentViewController::keyboardWillShow(const NSNotification& notification) {
    UIWindow* window = view()->window();
    if (!view()->superview() || !window) return;
    // Reaching below the window's bottom edge: only a hardware keyboard is in use, nothing is
    // covered. (The superview's own bottom may lie above the window's, over a toolbar: on-screen
    // keys end below it too.)
    const CGRect keyboard = CGRectFromString(notification.userInfo.get(UIKeyboardFrameEndUserInfoKey).stringValue());
    if (CGRectGetMaxY(keyboard) > window->bounds().size.height) {
        hardwwareKeyboardPresent_ = true;
        return;
    }
    // Kept, not applied once: a turn or a new place in the strip lays the page out again
    // while the keys stay up.
    keyboardFrame_ = keyboard;
    fitAboveKeyboard(notification.userInfo.get(UIKeyboardAnimationDurationUserInfoKey).doubleValue());
}

void SourceContentViewController::keyboardWillHide(const NSNotification& notification) {
    if (hardwwareKeyboardPresent_) {
        hardwwareKeyboardPresent_ = false;
        return;
    }
    keyboardFrame_.reset();
    fitAboveKeyboard(notification.userInfo.get(UIKeyboardAnimationDurationUserInfoKey).doubleValue());
}

void SourceContentViewController::fitAboveKeyboard(double duration) {
    if (!source_ || !scrollView_ || !isViewLoaded()) return;
    // Without keys the editor fills the page; with them it ends where they begin (in window
    // coordinates, as the keyboard reports its frame), over the toolbar too.
    const double full = std::max(0.0, scrollView_->bounds().size.height - source_->frame().origin.y);
    double height = full;
    if (keyboardFrame_ && view()->window()) {
        const double top = scrollView_->convertPointToView(source_->frame().origin, nullptr).y;
        height = std::clamp(keyboardFrame_->origin.y - top, 0.0, full);
    }
    CGRect frame = source_->frame();
    if (frame.size.height != height) {
        frame.size.height = height;
        std::shared_ptr<UITextView> editor = source_;
        // "ResizeForKeyboard": in step with the keyboard.
        UIView::animateWithDuration(duration, [editor, frame] { editor->setFrame(frame); });
    }
    keepCaretInView();
}

void SourceContentViewController::keepCaretInView() {
    if (!source_ || !source_->isFirstResponder()) return;
    // Its lines wrapped at its present width first, so that the caret is where it will be drawn.
    source_->layoutIfNeeded();
    source_->scrollRangeToVisible(source_->selectedRange());
}
