#include "platform/ui/UITextField.h"

#include "platform/ui/UIGraphics.h"

UITextField::UITextField(CGRect frame) : UIControl(frame) {}

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void UITextField::setFont(UIFont font) {
    noteExplicitlySet("font");
    font_ = std::move(font);
    setNeedsDisplay();
}

void UITextField::setTextColor(UIColor color) {
    noteExplicitlySet("textColor");
    textColor_ = std::move(color);
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void UITextField::didTapInside() {
    if (!isFirstResponder()) becomeFirstResponder();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    if (delegate) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    setNeedsDisplay();
    return true;
}

bool UITextField::resignFirstResponder() {
    bool was = isFirstResponder();
    UIControl::resignFirstResponder();
    if (was) {
        if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(*this);
        sendActionsForControlEvents(UIControlEventEditingDidEnd);
        setNeedsDisplay();
    }
    return true;
}

bool UITextField::replaceTail(std::size_t location, std::size_t length, const std::string& replacement) {
    auto delegate = delegate_.lock();
    if (delegate && !delegate->shouldChangeCharactersInRange(*this, {location, length}, replacement)) return false;
    std::size_t start = byteOffsetForUTF16Offset(text_, location);
    std::size_t end = byteOffsetForUTF16Offset(text_, location + length);
    text_.replace(start, end - start, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

void UITextField::insertText(const std::string& text) {
    // The return key ends a line of its own; what comes after it in one paste is typed on.
    std::size_t newline = text.find_first_of("\r\n");
    if (newline == std::string::npos) {
        replaceTail(utf16Length(text_), 0, text);
        return;
    }
    if (newline > 0) replaceTail(utf16Length(text_), 0, text.substr(0, newline));
    auto keep = self();
    auto delegate = delegate_.lock();
    if (!delegate || delegate->textFieldShouldReturn(*this)) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    std::size_t rest = newline + 1;
    if (rest < text.size() && text[newline] == '\r' && text[rest] == '\n') ++rest;
    if (rest < text.size()) insertText(text.substr(rest));
}

void UITextField::deleteBackward() {
    std::size_t length = utf16Length(text_);
    if (length == 0) return;
    // A character outside the basic plane is two units: delete both.
    std::size_t lead = text_.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text_[lead]) & 0xC0) == 0x80) --lead;
    std::size_t last = utf16OffsetForByteOffset(text_, lead);
    replaceTail(last, length - last, "");
}

void UITextField::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    if (borderStyle_ == UITextBorderStyle::RoundedRect || borderStyle_ == UITextBorderStyle::Bezel) {
        c->setFillColor({1, 1, 1, 1});
        c->beginPath();
        c->addRoundedRect(CGRectInset(b, 0.5, 0.5), 5);
        c->fillPath();
        c->setStrokeColor({0.8, 0.8, 0.8, 1});
        c->setLineWidth(1);
        c->beginPath();
        c->addRoundedRect(CGRectInset(b, 0.5, 0.5), 5);
        c->strokePath();
    } else if (borderStyle_ == UITextBorderStyle::Line) {
        c->setStrokeColor({0, 0, 0, 1});
        c->setLineWidth(1);
        c->strokeRect(CGRectInset(b, 0.5, 0.5));
    }
    CGRect box = borderStyle_ == UITextBorderStyle::None ? b : CGRectInset(b, 7, 0);
    bool empty = text_.empty();
    std::string shown = text_;
    if (secure_ && !empty) {
        shown.clear();
        for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i) shown += "\xE2\x80\xA2";
    }
    TextStyle style;
    style.font = font_.description();
    style.alignment = textAlignmentFor(alignment_);
    style.lineBreak = LineBreakMode::Clip;
    style.color = empty ? CGColor{0.7, 0.7, 0.7, 1} : textColor_.cgColor();
    const std::string& text = empty ? placeholder_ : shown;
    CGSize size = TextLayout::size(text.empty() ? std::string("Ag") : text, style);
    double y = box.origin.y + (box.size.height - size.height) / 2;
    if (!text.empty()) TextLayout::draw(*c, text, CGRectMake(box.origin.x, y, box.size.width, size.height), style);
    if (isFirstResponder()) {
        double caret = box.origin.x + (empty ? 0 : std::min(TextLayout::size(shown, style).width, box.size.width - 2));
        c->setFillColor(tintColor().cgColor());
        c->fillRect(CGRectMake(caret, y, 2, size.height));
    }
}

std::string UITextField::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    return text_.empty() ? placeholder_ : (secure_ ? std::string() : text_);
}
