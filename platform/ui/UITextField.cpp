/*
 * Runs the editing, selection and drawing of a one-line text field around a text buffer counted in
 * UTF-16 units. Typing, backspace, cut and paste meet in replaceCharacters, which asks the
 * delegate, changes the buffer and announces the result through textChangedByUser; the clear
 * button asks its own question and joins at the announcement. Becoming first responder arms
 * replacesWholeText_ for a secure field, and the first accepted change through replaceCharacters
 * disarms it. Drawing builds the shown text, picks the stretch of it to lay out and scrolls that
 * by state kept between draws, so editedStretch has to run before lineStart.
 */
#include "platform/ui/UITextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/VisibleText.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITouch.h"

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kCaretWidth = 2;

// The lock gives null when no shared_ptr owns the field, as on the stack or during destruction;
// the notification is then posted without an object. The cast is needed because the shared pointer
// comes back as a base type.
void postFieldNotification(const char* name, UITextField* field) {
    std::shared_ptr<UITextField> object;
    if (auto self = field->weak_from_this().lock()) object = std::static_pointer_cast<UITextField>(self);
    NSNotificationCenter::defaultCenter().postNotificationName(name, object);
}

}  // namespace

UITextField::UITextField(CGRect frame) : UIControl(frame) {}

// Leaves replacesWholeText_ as it is: in a secure field still waiting for its first change, text
// set here is also replaced whole by the next typing.
void UITextField::setText(std::string text) {
    buffer_.setText(std::move(text));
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
    // Once the text is readable it can be edited in part, so the pending replacement is dropped.
    // Turning secure entry on during editing does not arm it; becomeFirstResponder does that.
    if (!secure) replacesWholeText_ = false;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

void UITextField::setSelectedRange(NSRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
}

// Geometry -----------------------------------------------------------------------------------

bool UITextField::isClearButtonShown() const {
    // An empty field has nothing to clear, so this comes before the mode and holds even for
    // Always.
    if (text().empty()) return false;
    switch (clearButtonMode_) {
    case UITextFieldViewMode::Never: return false;
    case UITextFieldViewMode::Always: return true;
    case UITextFieldViewMode::WhileEditing: return isEditing();
    case UITextFieldViewMode::UnlessEditing: return !isEditing();
    }
    return false;
}

CGRect UITextField::clearButtonRectForBounds(CGRect bounds) const {
    return CGRectMake(CGRectGetMaxX(bounds) - kClearButtonSize - 6, bounds.origin.y + (bounds.size.height - kClearButtonSize) / 2,
                      kClearButtonSize, kClearButtonSize);
}

CGRect UITextField::textRectForBounds(CGRect bounds) const {
    CGRect box = borderStyle_ == UITextBorderStyle::None ? bounds : CGRectInset(bounds, 7, 0);
    if (isClearButtonShown()) {
        // Ends the text 2 points before the button. In bounds 200 wide the button starts at 200 -
        // 19 - 6 = 175; without a border the cut is 200 - 175 + 2 = 27 and the width 173. With a
        // border the box ends at 193, the cut is 20, and the text again ends at 173.
        double cut = CGRectGetMaxX(box) - clearButtonRectForBounds(bounds).origin.x + 2;
        box.size.width = std::max(0.0, box.size.width - std::max(0.0, cut));
    }
    return box;
}

// Editing ------------------------------------------------------------------------------------

void UITextField::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    // Kept for didTapInside, which receives no touch and must still tell a tap on the clear button
    // from one on the text.
    if (!touches.empty()) touchStart_ = (*touches.begin())->locationInView(this);
    UIControl::touchesBegan(touches, event);
}

void UITextField::didTapInside() {
    // The place where the touch began decides, not where it ended. Growing the 19-point button by
    // 6 on each side gives a target of 31 by 31.
    if (isClearButtonShown() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -6, -6), touchStart_)) {
        // Clearing happens within an editing session, so a delegate that refuses to begin editing
        // also keeps the text from being cleared.
        if (!isFirstResponder() && !becomeFirstResponder()) return;
        clearByButton();
        return;
    }
    if (!isFirstResponder()) becomeFirstResponder();
}

void UITextField::clearByButton() {
    if (auto delegate = delegate_.lock())
        if (!delegate->textFieldShouldClear(*this)) return;
    // Text may already be gone here, since becomeFirstResponder empties it when
    // clearsOnBeginEditing_ is set. Nothing is then announced, as this step changed nothing.
    if (text().empty()) return;
    buffer_.setText("");
    textChangedByUser();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate is asked before the responder changes, so a refusal leaves the text, selection
    // and flags untouched.
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Holds the field through the callbacks below, any of which may release its last other owner.
    auto keep = self();
    // This emptying skips textChangedByUser: listeners hear that editing began, not that the text
    // changed.
    if (clearsOnBeginEditing_) buffer_.setText("");
    else buffer_.setSelectedRange({buffer_.wholeRange().length, 0});
    // Set before the callbacks, so that a change made from one of them already follows the rule
    // for secure text.
    replacesWholeText_ = secure_;
    if (delegate) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    postFieldNotification(UITextFieldTextDidBeginEditingNotification, this);
    setNeedsDisplay();
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return UIControl::resignFirstResponder();
    auto delegate = delegate_.lock();
    // A refusal returns before any state changes, so the field stays first responder and a pending
    // whole replacement stays armed.
    if (delegate && !delegate->textFieldShouldEndEditing(*this)) return false;
    auto keep = self();
    UIControl::resignFirstResponder();
    replacesWholeText_ = false;
    if (delegate) delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    postFieldNotification(UITextFieldTextDidEndEditingNotification, this);
    setNeedsDisplay();
    return true;
}

// Shared end of replaceCharacters and clearByButton, called after the buffer holds the new text,
// so that the action and the notification both find it there. The field is held because an action
// may release it.
void UITextField::textChangedByUser() {
    auto keep = self();
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    postFieldNotification(UITextFieldTextDidChangeNotification, this);
}

bool UITextField::replaceCharacters(NSRange range, const std::string& replacement) {
    // Typing into a password shown as bullets starts a new one: appended to, a stored secret
    // would turn into a text nobody typed.
    if (replacesWholeText_) range = buffer_.wholeRange();
    auto delegate = delegate_.lock();
    // The delegate sees the widened range. With a secure "abc" and the caret at its end, typing
    // "x" is asked as range {0, 3}, not {3, 0}, and leaves "x".
    if (delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    // Dropped only after the delegate agrees: a refused change leaves the next one still replacing
    // the whole text. It must also precede the announcement, whose listeners may edit the field
    // again.
    replacesWholeText_ = false;
    buffer_.replace(range, replacement);
    textChangedByUser();
    return true;
}

void UITextField::insertText(const std::string& text) {
    // The return key ends a line of its own; what comes after it in one paste is typed on.
    std::size_t newline = text.find_first_of("\r\n");
    if (newline == std::string::npos) {
        replaceCharacters(selectedRange(), text);
        return;
    }
    // A lone return has nothing before it, so the delegate is not asked about an empty change.
    if (newline > 0) replaceCharacters(selectedRange(), text.substr(0, newline));
    auto keep = self();
    auto delegate = delegate_.lock();
    // The delegate can suppress the action by answering false; without a delegate it is sent.
    if (!delegate || delegate->textFieldShouldReturn(*this)) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    std::size_t rest = newline + 1;
    // Counts "\r\n" as one return. For "ab\r\ncd" the break is at 2 and rest moves from 3 to 4, so
    // "ab" is typed, return is asked once, and "cd" goes through the recursive call.
    if (rest < text.size() && text[newline] == '\r' && text[rest] == '\n') ++rest;
    if (rest < text.size()) insertText(text.substr(rest));
}

void UITextField::deleteBackward() {
    // Passes the whole range outright, so the first backspace in a secure field empties it
    // wherever the caret is. Otherwise, when the buffer has nothing to delete, the delegate is not
    // asked.
    if (replacesWholeText_ && !text().empty()) replaceCharacters(buffer_.wholeRange(), "");
    else if (auto range = buffer_.rangeForBackspace()) replaceCharacters(*range, "");
}

void UITextField::copy() {
    // Secure text stays off the pasteboard, and an empty selection leaves what is already there.
    if (secure_ || selectedRange().length == 0) return;
    UIPasteboard::generalPasteboard().setString(buffer_.selectedText());
}

void UITextField::cut() {
    // Repeats the test in copy, which returns nothing: without it, cutting in a secure field would
    // delete text that was never copied.
    if (secure_ || selectedRange().length == 0) return;
    copy();
    replaceCharacters(selectedRange(), "");
}

void UITextField::paste() {
    auto text = UIPasteboard::generalPasteboard().string();
    if (!text) return;
    // One line: what follows a line break is left out.
    std::string line = text->substr(0, text->find_first_of("\r\n"));
    // Unlike in insertText, a line break in the pasted string does not act as the return key.
    replaceCharacters(selectedRange(), line);
}

void UITextField::selectAll() { setSelectedRange(buffer_.wholeRange()); }

// Drawing ------------------------------------------------------------------------------------

TextStyle UITextField::textStyle() const {
    TextStyle style;
    style.font = font_.description();
    // One line, placed by drawRect: aligned when it fits, else scrolled.
    style.alignment = TextAlignment::Left;
    style.lineBreak = LineBreakMode::Clip;
    style.color = textColor_.cgColor();
    return style;
}

std::size_t UITextField::shownByte(std::size_t utf16Offset) const {
    // A bullet of three bytes stands for each unit of a secure text.
    return secure_ ? 3 * std::min(utf16Offset, buffer_.wholeRange().length) : buffer_.byteOffsetOf(utf16Offset);
}

UITextField::Stretch UITextField::editedStretch(const std::string& shown, std::size_t caretByte, const TextStyle& style,
                                                double boxWidth) {
    // A short text is laid out whole. Resetting the anchor makes a text that later grows long
    // start from its beginning.
    if (shown.size() <= VisibleText::kShortText) {
        scrollAnchor_ = 0;
        return {};
    }
    // Characters enough to span the box, however narrow (an eighth of the font's size).
    const std::size_t reach = std::size_t(boxWidth / std::max(font_.pointSize() / 8, 0.5)) + 16;
    // The anchor may lie at most reach characters before the caret. For a box 200 wide and a
    // 17-point font, 200 / 2.125 gives 94, plus 16 makes 110.
    const std::size_t earliest = charactersBack(shown, caretByte, reach, 0);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. An edit can shift the text under a
    // kept anchor, and cutting there would split a character.
    const bool insideCharacter = scrollAnchor_ < shown.size() && (static_cast<unsigned char>(shown[scrollAnchor_]) & 0xC0) == 0x80;
    if (scrollAnchor_ < earliest || scrollAnchor_ > caretByte || insideCharacter) {
        // The caret went past the stretch: it comes into view at the edge it went past.
        const bool wentLeft = caretByte < scrollAnchor_;
        scrollAnchor_ = earliest;
        const double caret = TextLayout::size(shown.substr(earliest, caretByte - earliest), style).width;
        // Scrolling by the caret's own width puts it at the left edge; taking off the box less the
        // caret's width puts it at the right edge, still fully visible.
        scrollOffset_ = wentLeft ? caret : caret - (boxWidth - kCaretWidth);
    }
    const std::size_t end = charactersForward(shown, caretByte, reach, shown.size()).first;
    return {scrollAnchor_, shown.substr(scrollAnchor_, end - scrollAnchor_), false, end == shown.size()};
}

std::string UITextField::shownText() const {
    if (!secure_) return text();
    std::string bullets;
    // One bullet for each UTF-16 unit, so a character of two units shows two. shownByte relies on
    // this and on the bullet's three bytes.
    for (std::size_t i = 0, n = buffer_.wholeRange().length; i < n; ++i) bullets += "\xE2\x80\xA2";
    return bullets;
}

// Returns the offset and updates scrollOffset_, which carries over to the next draw. With a box of
// 100, room is 98; for text 150 wide with the caret at its end, an offset of 0 is raised to 52,
// and the line starts at -52. Moving the caret back to 60 leaves 52 in place, as the caret is
// still in view.
double UITextField::lineStart(double textWidth, double caret, double boxWidth, bool followsCaret) {
    const double room = boxWidth - (followsCaret ? kCaretWidth : 0);
    if (!followsCaret || textWidth <= room) {
        scrollOffset_ = 0;
        // Text too wide for the box shows its start whatever the alignment.
        if (textWidth > room) return 0;
        switch (alignment_) {
        case NSTextAlignment::Center: return (room - textWidth) / 2;
        case NSTextAlignment::Right: return room - textWidth;
        default: return 0;
        }
    }
    // As little scrolling as keeps the caret in view, and no room left after the text's end.
    scrollOffset_ = std::clamp(scrollOffset_, caret - room, caret);
    scrollOffset_ = std::clamp(scrollOffset_, 0.0, textWidth - room);
    return -scrollOffset_;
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
    CGRect box = textRectForBounds(b);
    bool empty = text().empty();
    const bool editing = isFirstResponder();
    const NSRange selection = selectedRange();
    // Not copied: the text may be long.
    const std::string bullets = secure_ ? shownText() : std::string();
    const std::string& shown = secure_ ? bullets : this->text();
    TextStyle style = textStyle();
    if (empty) style.color = {0.7, 0.7, 0.7, 1};
    const std::string& text = empty ? placeholder_ : shown;
    static const std::string lineSample = "Ag";
    // The sample lends its height when there is neither text nor placeholder, so that the caret
    // still has a size and a vertical place.
    CGSize size = TextLayout::size(text.empty() ? lineSample : text, style);
    const bool followsCaret = editing && !empty;
    const std::size_t caretUnits = selection.location + selection.length;
    const Stretch stretch = followsCaret ? editedStretch(shown, shownByte(caretUnits), style, box.size.width) : Stretch{};
    const std::string& line = stretch.whole ? text : stretch.text;
    const double textWidth = line.empty() ? 0 : stretch.whole ? size.width : TextLayout::size(line, style).width;
    // From the start of the line laid out.
    auto widthOfFirst = [&](std::size_t units) {
        // Clamping to the laid-out stretch lets a selection that begins before it be drawn from
        // the stretch's start.
        const std::size_t byte = std::clamp(shownByte(units), stretch.start, stretch.start + line.size()) - stretch.start;
        return TextLayout::size(line.substr(0, byte), style).width;
    };
    // The line keeps its caret (the selection's end) in view while editing, else shows its
    // start; a placeholder shows its start, the caret where typing would begin.
    const double caret = followsCaret ? widthOfFirst(caretUnits) : 0;
    // A stretch that stops before the text's end counts as endlessly wide, so lineStart scrolls it
    // and does not mistake its end for the end of the text.
    const double x = box.origin.x + lineStart(stretch.reachesEnd ? textWidth : HUGE_VAL, caret, box.size.width, followsCaret);
    // An empty field places its caret by alignment, apart from the placeholder: centered in a box
    // of 100, it stands at (98 - 0) / 2 = 49.
    const double caretX = empty ? box.origin.x + lineStart(0, 0, box.size.width, editing) : x + caret;
    double y = box.origin.y + (box.size.height - size.height) / 2;
    c->saveGState();
    c->clipToRect(box);
    if (editing && selection.length > 0 && !empty) {
        // The selection, behind its text.
        const double from = x + widthOfFirst(selection.location);
        c->setFillColor({0.70, 0.84, 1, 1});
        c->fillRect(CGRectMake(from, y, caretX - from, size.height));
    }
    if (!line.empty()) TextLayout::draw(*c, line, CGRectMake(x, y, std::max(textWidth, 1.0), size.height), style);
    if (editing && selection.length == 0) {
        c->setFillColor(tintColor().cgColor());
        c->fillRect(CGRectMake(caretX, y, kCaretWidth, size.height));
    }
    c->restoreGState();
    // Drawn after the clip is lifted, because the text box was shortened to end before the button.
    if (isClearButtonShown()) {
        CGRect r = clearButtonRectForBounds(b);
        c->setFillColor({0.78, 0.78, 0.8, 1});
        c->fillEllipseInRect(r);
        c->setStrokeColor({1, 1, 1, 1});
        c->setLineWidth(1.5);
        c->beginPath();
        c->moveTo(r.origin.x + 6, r.origin.y + 6);
        c->lineTo(CGRectGetMaxX(r) - 6, CGRectGetMaxY(r) - 6);
        c->moveTo(CGRectGetMaxX(r) - 6, r.origin.y + 6);
        c->lineTo(r.origin.x + 6, CGRectGetMaxY(r) - 6);
        c->strokePath();
    }
}

std::string UITextField::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    // A secure text gives an empty label, so accessibility does not reveal what the bullets hide.
    return text().empty() ? placeholder_ : (secure_ ? std::string() : text());
}
