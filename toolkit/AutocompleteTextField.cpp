/*
 * Lays a second label over the text field and keeps the completion in it. A text-change
 * notification, or the field gaining focus, leads to tryToUpdateLabelWithNewCompletion, which
 * stores the delegate's answer in autoCompleteString_; updateAutocompleteLabel then puts that
 * string in the label and measures both texts to place it. Without a delegate of the completing
 * type, string and label stay as they were. Gaining focus shows the label, losing it hides the
 * label.
 */
#include "toolkit/AutocompleteTextField.h"

#include "foundation/NSMutableArray+ConcatStrings.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"

namespace {

// The completion on one line, cut at the right edge of its frame: never wrapped, never
// shortened with an ellipsis.
class CompletionLabel : public UILabel {
public:
    using UILabel::UILabel;
    std::string className() const override { return "UILabel"; }
    // The text is laid out at its full measured width and the clip cuts what passes the right
    // edge. It is centred in height: 19 points of text in a 31-point label start at 6.
    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c || text().empty()) return;
        TextStyle style;
        style.font = font().description();
        style.color = textColor().cgColor();
        style.lineBreak = LineBreakMode::Clip;
        CGSize size = TextLayout::size(text(), style);
        CGRect b = bounds();
        c->saveGState();
        c->clipToRect(b);
        TextLayout::draw(*c, text(), CGRectMake(0, (b.size.height - size.height) / 2, size.width, size.height), style);
        c->restoreGState();
    }
};

// The result is capped at the room given; no text or no room counts as 0, so a completion after
// text that fills the area gets no width.
double measuredWidth(const std::string& text, const UIFont& font, double width) {
    if (text.empty() || width <= 0) return 0;
    TextStyle style;
    style.font = font.description();
    style.lineBreak = LineBreakMode::CharWrap;
    style.numberOfLines = 0;
    return std::min(width, TextLayout::size(text, style, width).width);
}

}  // namespace

AutocompleteTextField::AutocompleteTextField(CGRect frame) : UITextField(frame) { setupSubviews(); }

// The notification block holds a bare pointer to the field, so the registration has to go before
// the field does.
AutocompleteTextField::~AutocompleteTextField() { NSNotificationCenter::defaultCenter().removeObserver(observation_); }

void AutocompleteTextField::setupSubviews() {
    autocompleteLabel_ = std::make_shared<CompletionLabel>(CGRectZero);
    autocompleteLabel_->setFont(font());
    autocompleteLabel_->setBackgroundColor(UIColor::clearColor());
    autocompleteLabel_->setTextColor(UIColor::lightGrayColor());
    autocompleteLabel_->setLineBreakMode(NSLineBreakMode::ByClipping);
    addSubview(autocompleteLabel_);
    bringSubviewToFront(autocompleteLabel_.get());
    // Only this field's changes; the registration ends with the field.
    observation_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UITextFieldTextDidChangeNotification, static_cast<const UITextField*>(this),
        [this](const NSNotification&) { textDidChange(); });
}

void AutocompleteTextField::setFont(UIFont font) {
    UITextField::setFont(font);
    if (autocompleteLabel_) autocompleteLabel_->setFont(std::move(font));
}

bool AutocompleteTextField::becomeFirstResponder() {
    // The update below returns early without a completing delegate, so the old completion is
    // emptied here first.
    if (clearsOnBeginEditing()) autocompleteLabel_->setText("");
    tryToUpdateLabelWithNewCompletion();
    autocompleteLabel_->setHidden(false);
    return UITextField::becomeFirstResponder();
}

bool AutocompleteTextField::resignFirstResponder() {
    // Hiding leaves the stored string alone: getAutoCompleteText still appends it.
    autocompleteLabel_->setHidden(true);
    return UITextField::resignFirstResponder();
}

void AutocompleteTextField::textDidChange() { tryToUpdateLabelWithNewCompletion(); }

void AutocompleteTextField::tryToUpdateLabelWithNewCompletion() {
    auto completer = std::dynamic_pointer_cast<AutocompleteTextFieldDelegate>(delegate().lock());
    if (!completer) return;
    autoCompleteString_ = completer->completionForPrefix(*this, text());
    updateAutocompleteLabel();
}

void AutocompleteTextField::updateAutocompleteLabel() {
    autocompleteLabel_->setText(autoCompleteString_.value_or(""));
    autocompleteLabel_->sizeToFit();
    autocompleteLabel_->setFrame(autocompleteRectForBounds(bounds()));
}

CGRect AutocompleteTextField::autocompleteRectForBounds(CGRect bounds) const {
    CGRect area = textRectForBounds(bounds);
    // In an area 200 wide, 60 points of typed text and a completion of 50 give a frame that starts
    // at 60 and is 50 wide; a completion of 170 would be held to the remaining 140.
    double typed = measuredWidth(text(), font(), area.size.width);
    double completion = measuredWidth(autoCompleteString_.value_or(""), font(), area.size.width - typed);
    return CGRectMake(area.origin.x + typed, area.origin.y, completion, area.size.height);
}

std::string AutocompleteTextField::getAutoCompleteText() const {
    if (!autoCompleteString_) return text();
    return concatStrings(Array{Value(text()), Value(*autoCompleteString_)});
}
