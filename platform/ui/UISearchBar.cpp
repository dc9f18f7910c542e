/*
 * Puts a text field and two optional buttons in a bar and passes on what happens in them in the
 * bar's own terms. Questions and notices about editing come through FieldDelegate, while text
 * changes come through the field's editing-changed action, and both end at delegate_. That pointer
 * is weak and is locked for each call, so a delegate that is gone simply isn't told. The buttons
 * are made when first shown and afterwards only hidden or revealed, so code that touches them has
 * to allow for null.
 */
#include "platform/ui/UISearchBar.h"

#include "platform/ui/UIGraphics.h"

// The field's delegate: the bar's own delegate hears it in the bar's terms.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    // A plain pointer back, because the bar holds this object in fieldDelegate_: a shared pointer
    // here would make a cycle and neither would be freed.
    explicit FieldDelegate(UISearchBar* bar) : bar_(bar) {}
    UISearchBar* bar_;

    bool textFieldShouldBeginEditing(UITextField&) override {
        auto d = bar_->delegate_.lock();
        // Without a delegate the answer is yes, so a bar on its own can still be edited.
        return !d || d->searchBarShouldBeginEditing(*bar_);
    }
    void textFieldDidBeginEditing(UITextField&) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarTextDidBeginEditing(*bar_);
    }
    bool textFieldShouldEndEditing(UITextField&) override {
        auto d = bar_->delegate_.lock();
        return !d || d->searchBarShouldEndEditing(*bar_);
    }
    void textFieldDidEndEditing(UITextField&) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarTextDidEndEditing(*bar_);
    }
    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& text) override {
        auto d = bar_->delegate_.lock();
        return !d || d->shouldChangeTextInRange(*bar_, range, text);
    }
    bool textFieldShouldReturn(UITextField&) override {
        if (auto d = bar_->delegate_.lock()) d->searchBarSearchButtonClicked(*bar_);
        return true;
    }
};

UISearchBar::UISearchBar(CGRect frame) : UIView(frame) {
    field_ = std::make_shared<UITextField>();
    field_->setBorderStyle(UITextBorderStyle::RoundedRect);
    field_->setFont(UIFont::systemFontOfSize(14));
    field_->setReturnKeyType(UIReturnKeyType::Search);
    field_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field_->setPlaceholder("");
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    field_->setDelegate(fieldDelegate_);
    field_->addTarget(
        [this](UIControl&) {
            // The star is brought up to date first, so a delegate that asks for bookmarkButton()
            // in textDidChange gets an answer that fits the new text.
            updateBookmark();
            if (auto d = delegate_.lock()) d->textDidChange(*this, field_->text());
        },
        UIControlEventEditingChanged);
    addSubview(field_);

    cancelItem_ = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel, [this](UIBarButtonItem&) {
        if (auto d = delegate_.lock()) d->searchBarCancelButtonClicked(*this);
    });
    // Titles set on the item after its button was made (a new look) reach the button.
    cancelItem_->setChangeHandler([this] {
        // Until setShowsCancelButton has made the button there is nothing to restyle.
        if (!cancel_) return;
        if (auto attributes = cancelItem_->titleTextAttributesForState(UIControlStateNormal)) {
            if (attributes->font) cancel_->titleLabel()->setFont(*attributes->font);
            if (attributes->foregroundColor) cancel_->setTitleColor(*attributes->foregroundColor, UIControlStateNormal);
        }
        // A new font can change the button's fitted width, and the field's right edge depends on
        // it.
        setNeedsLayout();
    });
}

UISearchBar::~UISearchBar() = default;

const std::string& UISearchBar::text() const { return field_->text(); }

void UISearchBar::setText(std::string text) {
    field_->setText(std::move(text));
    // Called here because the bookmark's other text-driven update sits in the editing-changed
    // handler, which serves typing.
    updateBookmark();
}

const std::string& UISearchBar::placeholder() const { return field_->placeholder(); }
void UISearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

// The second argument is ignored: the change is not animated.
void UISearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancel_ = shows;
    if (shows && !cancel_) {
        cancel_ = std::dynamic_pointer_cast<UIButton>(cancelItem_->makeView(this));
        addSubview(cancel_);
    }
    if (cancel_) cancel_->setHidden(!shows);
    // Hiding the button gives its room back to the field, so both need placing again.
    setNeedsLayout();
}

void UISearchBar::setShowsBookmarkButton(bool shows) {
    showsBookmark_ = shows;
    if (shows && !bookmark_) {
        bookmark_ = std::make_shared<UIButton>(CGRectMake(0, 0, 24, 24), UIButtonType::Custom);
        bookmark_->setAccessibilityLabel("Bookmarks");
        bookmark_->setTitle("\xE2\x98\x86", UIControlStateNormal);  // a star
        bookmark_->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
        bookmark_->addTarget(
            [this](UIControl&) {
                if (auto d = delegate_.lock()) d->searchBarBookmarkButtonClicked(*this);
            },
            UIControlEventTouchUpInside);
        addSubview(bookmark_);
    }
    // The flag alone doesn't decide: turning the button on while the field holds text leaves it
    // hidden until the text is cleared.
    updateBookmark();
    setNeedsLayout();
}

// Has to run after a change to either the text or showsBookmark_, since the button's visibility
// depends on both.
void UISearchBar::updateBookmark() {
    // Shown inside the field while it is empty, as the platform does.
    if (bookmark_) bookmark_->setHidden(!showsBookmark_ || !field_->text().empty());
}

void UISearchBar::layoutSubviews() {
    CGRect b = bounds();
    // The right limit of the field. In a 320 by 44 bar it is 312, so the field is 304 wide; a
    // Cancel button 50 wide starts at 262, moves the limit to 256 and leaves the field 248.
    double right = b.size.width - 8;
    if (showsCancel_ && cancel_) {
        CGSize size = cancel_->sizeThatFits(CGSizeZero);
        cancel_->setFrame(CGRectMake(b.size.width - 8 - size.width, (b.size.height - 30) / 2, size.width, 30));
        right = cancel_->frame().origin.x - 6;
    }
    // A bar too narrow for the button gives a field of width 0, not a negative one.
    CGRect field = CGRectMake(8, (b.size.height - 28) / 2, std::max(0.0, right - 8), 28);
    field_->setFrame(field);
    // Leaves 4 points between the star and the field's right end: a field ending at 256 puts it at
    // 228 to 252.
    if (bookmark_) bookmark_->setFrame(CGRectMake(CGRectGetMaxX(field) - 28, field.origin.y + 2, 24, 24));
}

void UISearchBar::drawRect(CGRect) {
    // The minimal style paints neither the image nor the tint.
    if (style_ == UISearchBarStyle::Minimal) return;
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    if (backgroundImage_) {
        backgroundImage_->drawInRect(*c, bounds());
        return;
    }
    c->setFillColor(barTint_ ? barTint_->cgColor() : CGColor{0.79, 0.79, 0.81, 1});
    c->fillRect(bounds());
}
