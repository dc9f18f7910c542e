/*
 * Keeps a text, its selection and a cached paragraph layout in step, and turns touches, typing and
 * drawing into questions to them. Setters that change the text or its look mark the layout out of
 * date, and laidOutText brings it up to date at the next question. Typing, deleting, cutting and
 * pasting all pass through replaceCharacters, which asks the delegate, edits, then announces the
 * change. Callers count in UTF-16 units from the view's corner, while the layout counts bytes from
 * inside the text inset, so offsets and points are converted on the way in and out.
 */
#include "platform/ui/UITextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"

namespace {

// A view that no shared_ptr owns posts with a null object; weak_from_this allows that where
// shared_from_this would throw.
void postTextViewNotification(const char* name, UITextView* view) {
    std::shared_ptr<UITextView> object;
    if (auto self = view->weak_from_this().lock()) object = std::static_pointer_cast<UITextView>(self);
    NSNotificationCenter::defaultCenter().postNotificationName(name, object);
}

}  // namespace

UITextView::UITextView(CGRect frame) : UIScrollView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    setAlwaysBounceVertical(false);
}

void UITextView::setDelegate(std::weak_ptr<UITextViewDelegate> delegate) {
    // Copied before the move below, as the base class keeps its own pointer for the scroll
    // callbacks.
    delegate_ = delegate;
    UIScrollView::setDelegate(std::move(delegate));
}

void UITextView::setText(std::string text) {
    buffer_.setText(std::move(text));
    // The old ranges do not fit the new text; without them textStyle gives no runs and the view's
    // font and colour apply throughout.
    attributed_.reset();
    textOrLookChanged();
    updateContentSize();
    setNeedsDisplay();
}

NSAttributedString UITextView::attributedText() const {
    if (attributed_) return *attributed_;
    NSTextAttributes plain;
    plain.font = font_;
    plain.foregroundColor = textColor_;
    return NSAttributedString(text(), plain);
}

void UITextView::setAttributedText(NSAttributedString text) {
    // The string has to be read before the next line moves the text away.
    buffer_.setText(text.string());
    attributed_ = std::move(text);
    textOrLookChanged();
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(UIFont font) {
    noteExplicitlySet("font");
    font_ = std::move(font);
    textOrLookChanged();
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(UIColor color) {
    noteExplicitlySet("textColor");
    textColor_ = std::move(color);
    textOrLookChanged();
    // A colour changes no line's height, so the content size is not measured again as it is in
    // setFont.
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    textOrLookChanged();
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void UITextView::setTextContainerInset(UIEdgeInsets inset) {
    textInset_ = inset;
    textOrLookChanged();
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setSelectedRange(NSRange range) {
    // When the buffer answers false nothing is redrawn or announced. Edits do not come this way:
    // replaceCharacters tells the delegate of the moved selection itself.
    if (!buffer_.setSelectedRange(range)) return;
    setNeedsDisplay();
    if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
}

// Layout -------------------------------------------------------------------------------------

TextStyle UITextView::textStyle() const {
    TextStyle style;
    style.font = font_.description();
    style.color = textColor_.cgColor();
    style.alignment = textAlignmentFor(alignment_);
    style.lineBreak = LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    if (attributed_) style.runs = attributed_->runs();
    return style;
}

// Never below 1, so the layout gets a positive width even in a view narrower than its insets: a
// zero frame with insets of 5 and 5 would otherwise give -10.
double UITextView::textWidth() const { return std::max(1.0, bounds().size.width - textInset_.left - textInset_.right); }

void UITextView::textOrLookChanged() { layoutCurrent_ = false; }

ParagraphLayout& UITextView::laidOutText() const {
    const double width = textWidth();
    // The width is compared as well as the flag because a resize of the bounds goes through no
    // setter here and leaves the flag set.
    if (!layoutCurrent_ || width != laidOutWidth_) {
        layout_.update(text(), textStyle(), width);
        layoutCurrent_ = true;
        laidOutWidth_ = width;
    }
    return layout_;
}

void UITextView::updateContentSize() {
    // An empty text still counts as one line, so the caret has room: a line of 14.3 with insets of
    // 8 and 8 gives 30.3, rounded up to 31.
    double height = text().empty() ? font_.lineHeight() : laidOutText().size().height;
    setContentSize({bounds().size.width, std::ceil(height + textInset_.top + textInset_.bottom)});
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    layOutShownText();
}

void UITextView::layOutShownText() {
    ParagraphLayout& layout = laidOutText();
    updateContentSize();
    // This and atEnd are taken before the rounds, since each round may change the content's height
    // and with it the maximum they compare against.
    const bool withinContent = contentOffset().y <= maximumContentOffset().y;
    // A view scrolled to the text's end keeps showing the end as the text there is laid out.
    const bool atEnd = contentOffset().y >= maximumContentOffset().y && maximumContentOffset().y > minimumContentOffset().y;
    // Each round lays out what the view shows; text laid out above it moves it, and the view
    // follows, which may bring text not laid out into view at an edge: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        // The move is measured from the anchor left by the last call. At offset 500 with a move of
        // 30 and a maximum of 510, the view ends at 510, not 530.
        const double move = layout.anchorMove();
        CGPoint offset = contentOffset();
        offset.y += move;
        // Text shorter than estimated leaves no blank below its end.
        if (withinContent) offset.y = std::min(offset.y, maximumContentOffset().y);
        if (atEnd) offset.y = maximumContentOffset().y;
        // Applied last, so the lower limit wins when the content is too short to scroll.
        offset.y = std::max(offset.y, minimumContentOffset().y);
        // The first round goes on to lay out even if the offset stands still, as the text in view
        // may not be laid out yet; later rounds stop once nothing moves.
        if (offset != contentOffset()) setContentOffset(offset);
        else if (round > 0) break;
        // Moves the visible area into the layout's coordinates: with a top inset of 8, bounds
        // starting at 100 ask for text from 92.
        layout.layOut(CGRectOffset(bounds(), -textInset_.left, -textInset_.top));
        updateContentSize();
    }
    layout.setAnchor(contentOffset().y - textInset_.top);
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    const double width = std::max(1.0, size.width - textInset_.left - textInset_.right);
    double height = font_.lineHeight();
    if (!text().empty()) {
        // A width other than the view's is measured in a throwaway layout, because layout_ must go
        // on matching laidOutWidth_.
        ParagraphLayout other;
        ParagraphLayout* layout = &other;
        if (width == textWidth()) layout = &laidOutText();
        else other.update(text(), textStyle(), width);
        const double shown = size.height > 0 ? size.height : UIScreen::mainScreen().bounds().size.height;
        layout->layOut(CGRectMake(0, 0, width, std::max(1.0, shown - textInset_.top)));
        height = layout->size().height;
    }
    return {size.width, std::ceil(height + textInset_.top + textInset_.bottom)};
}

CGRect UITextView::caretRectForPosition(std::size_t utf16Offset) const {
    double line = font_.lineHeight();
    if (text().empty()) return CGRectMake(textInset_.left, textInset_.top, 2, line);
    CGRect caret = laidOutText().caretRect(buffer_.byteOffsetOf(utf16Offset));
    // A run of blanks at the end of a wrapped line does not push the caret past the edge.
    return CGRectMake(textInset_.left + std::min(caret.origin.x, textWidth()), textInset_.top + caret.origin.y, 2, line);
}

void UITextView::scrollRangeToVisible(NSRange range) {
    CGRect caret = caretRectForPosition(range.location);
    // The text laid out on the way there makes the content as tall as it is.
    updateContentSize();
    // The negative inset makes the rectangle taller: a first-line caret from 8 to 22 with a top
    // inset of 8 becomes 0 to 30, so the margin above the text scrolls into view too.
    scrollRectToVisible(CGRectInset(caret, 0, -textInset_.top), false);
}

std::optional<CGRect> UITextView::typingLineRect() const {
    return CGRectInset(caretRectForPosition(selectedRange().location), 0, -textInset_.top);
}

// Editing ------------------------------------------------------------------------------------

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto delegate = delegate_.lock();
    // A view that is only selectable takes focus without asking or telling the delegate.
    if (editable_ && delegate && !delegate->textViewShouldBeginEditing(*this)) return false;
    if (!UIScrollView::becomeFirstResponder()) return false;
    // Holds the view through the callbacks, which may let go of its last other owner.
    auto keep = self();
    if (editable_) {
        if (delegate) delegate->textViewDidBeginEditing(*this);
        postTextViewNotification(UITextViewTextDidBeginEditingNotification, this);
    }
    setNeedsDisplay();
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return UIScrollView::resignFirstResponder();
    auto delegate = delegate_.lock();
    if (editable_ && delegate && !delegate->textViewShouldEndEditing(*this)) return false;
    auto keep = self();
    UIScrollView::resignFirstResponder();
    if (editable_) {
        if (delegate) delegate->textViewDidEndEditing(*this);
        postTextViewNotification(UITextViewTextDidEndEditingNotification, this);
    }
    setNeedsDisplay();
    return true;
}

bool UITextView::replaceCharacters(NSRange range, const std::string& replacement) {
    if (!editable_) return false;
    auto delegate = delegate_.lock();
    if (delegate && !delegate->shouldChangeTextInRange(*this, range, replacement)) return false;
    auto keep = self();
    // Both copies take the same range of the old text and must change together: the layout reads
    // its characters from buffer_ and its runs from attributed_.
    if (attributed_) attributed_->replaceCharactersInRange(range, replacement);
    buffer_.replace(range, replacement);
    textOrLookChanged();
    updateContentSize();
    setNeedsDisplay();
    if (delegate) {
        // Called only after the text, layout flag and content size are up to date, so a delegate
        // may query the view from here.
        delegate->textViewDidChangeSelection(*this);
        delegate->textViewDidChange(*this);
    }
    postTextViewNotification(UITextViewTextDidChangeNotification, this);
    return true;
}

void UITextView::insertText(const std::string& text) {
    // A return from the keyboard arrives as "\r" or "\n": it becomes the text's own line break.
    if (!replaceCharacters(selectedRange(), buffer_.withLineBreaksOfText(text))) return;
    // The selection is read afresh because the edit has changed it.
    scrollRangeToVisible(selectedRange());
    typingMoved();
}

void UITextView::deleteBackward() {
    if (auto range = buffer_.rangeForBackspace()) replaceCharacters(*range, "");
}

void UITextView::copy() {
    if (selectedRange().length == 0) return;
    UIPasteboard::generalPasteboard().setString(buffer_.selectedText());
}

void UITextView::cut() {
    // Checked before copying, so a read-only view leaves the pasteboard alone. If the delegate
    // refuses the deletion below, the copied text stays there.
    if (selectedRange().length == 0 || !editable_) return;
    copy();
    replaceCharacters(selectedRange(), "");
}

void UITextView::paste() {
    // Goes the way of typed text, so line breaks are converted and the delegate can refuse.
    if (auto text = UIPasteboard::generalPasteboard().string()) insertText(*text);
}

void UITextView::selectAll() { setSelectedRange(buffer_.wholeRange()); }

void UITextView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty() || !canBecomeFirstResponder()) return;
    CGPoint p = (*touches.begin())->locationInView(this);
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    CGPoint inText{p.x - textInset_.left, p.y - textInset_.top};
    auto byte = laidOutText().byteIndexAt(inText);
    const std::size_t length = buffer_.wholeRange().length;
    // The end of the text is the answer for a tap that hits no character, unless the tap is above
    // the text, which gives 0.
    std::size_t caret = length;
    if (byte) {
        caret = utf16OffsetForByteOffset(text(), *byte);
        // Past the middle of a character puts the caret after it.
        std::size_t next = std::min(length, caret + 1);
        CGRect at = caretRectForPosition(caret), after = caretRectForPosition(next);
        // With carets at x 10 and 18 the middle is 14: a tap at 15 goes after the character, one
        // at 13 before it. If the next caret is on another line the two x values cannot be
        // compared, so the caret stays.
        if (next > caret && at.origin.y == after.origin.y && p.x > (at.origin.x + after.origin.x) / 2) caret = next;
    } else if (inText.y < 0) {
        caret = 0;
    }
    setSelectedRange({caret, 0});
}

// Drawing ------------------------------------------------------------------------------------

void UITextView::drawRect(CGRect rect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    double width = textWidth();
    // The selection is filled before the text is drawn, or it would cover the letters.
    if (isFirstResponder() && selectedRange().length > 0) {
        CGRect from = caretRectForPosition(selectedRange().location);
        CGRect to = caretRectForPosition(NSMaxRange(selectedRange()));
        c->setFillColor({0.70, 0.84, 1, 1});
        if (from.origin.y == to.origin.y) {
            c->fillRect(CGRectMake(from.origin.x, from.origin.y, to.origin.x - from.origin.x, from.size.height));
        } else {
            double right = textInset_.left + width;
            c->fillRect(CGRectMake(from.origin.x, from.origin.y, right - from.origin.x, from.size.height));
            // The full lines between the first and the last. If the first ends at 22 and the last
            // starts at 50 this is 28 high; for neighbouring lines it is 0.
            c->fillRect(CGRectMake(textInset_.left, CGRectGetMaxY(from), width, to.origin.y - CGRectGetMaxY(from)));
            c->fillRect(CGRectMake(textInset_.left, to.origin.y, to.origin.x - textInset_.left, to.size.height));
        }
    }
    if (!text().empty()) {
        // Only the part being redrawn is passed on, in the layout's coordinates, so a long text is
        // not drawn whole.
        CGRect visible = CGRectOffset(rect, -textInset_.left, -textInset_.top);
        laidOutText().draw(*c, {textInset_.left, textInset_.top}, visible);
    }
    if (isFirstResponder() && editable_ && selectedRange().length == 0) {
        c->setFillColor(tintColor().cgColor());
        c->fillRect(caretRectForPosition(selectedRange().location));
    }
}

std::string UITextView::accessibilityLabel() const {
    // The view's own label wins; the text stands in when there is none.
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? text() : own;
}
