/*
 * Builds the toolbar above the keyboard for a set of text fields: previous and next segments, Done
 * and, in the query variant, an SQL button that swaps the keyboard for a keyword pad. The fields
 * are held weakly, and the buttons work from the active one, which setActiveTextField reports. A
 * tap goes through a sender handler to previous, next or done, where the bar's own reaction runs
 * first and the delegate's second. Titles, tints and bar style are kept in members, so they
 * outlast a rebuilt toolbar.
 */
#include "Controller/QueryStudio/KeyboardBar.h"

#include <algorithm>

#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UTF16.h"
#include "toolkit/Theme+Controls.h"

namespace {

const char* const kStringsTable = "KeyboardBar";
const CGSize kBarSize{320, 44};

std::string localized(const std::string& key) { return LocalizedStrings::localizedStringFromTable(key, kStringsTable); }

// The look of the running application; a bar made before any look exists takes the plain
// values of an empty one.
Theme& barTheme() {
    // Made once and never freed, so a reference to it stays valid until the process ends.
    static Theme* bare = new Theme;
    const ThemePtr& theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    return theme ? *theme : *bare;
}

// The setter is reached through the two text classes, and a view of another class is left as it
// is. Passing nullptr brings the standard keyboard back.
void setInputView(UIView& field, std::shared_ptr<UIView> view) {
    if (auto text = dynamic_cast<UITextField*>(&field)) text->setInputView(std::move(view));
    else if (auto text = dynamic_cast<UITextView*>(&field)) text->setInputView(std::move(view));
}

void setInputAccessoryView(UIView& field, std::shared_ptr<UIView> view) {
    if (auto text = dynamic_cast<UITextField*>(&field)) text->setInputAccessoryView(std::move(view));
    else if (auto text = dynamic_cast<UITextView*>(&field)) text->setInputAccessoryView(std::move(view));
}

bool takesText(const UIView& field) { return dynamic_cast<const UITextField*>(&field) || dynamic_cast<const UITextView*>(&field); }

}  // namespace

KeyboardBar::KeyboardBar(CGRect frame) : UIView(frame) {}

KeyboardBar::~KeyboardBar() = default;

// Building takes two steps because addDefault needs a bar that a shared pointer already owns: its
// handlers capture a weak pointer to it. The titles are set before that call, as the toolbar's
// controls are made from them.
KeyboardBarPtr KeyboardBar::init() {
    auto bar = std::make_shared<KeyboardBar>(CGRectMake(0, 0, kBarSize.width, kBarSize.height));
    bar->previousTitle_ = localized("Previous");
    bar->nextTitle_ = localized("Next");
    bar->doneTitle_ = localized("Done");
    bar->addDefault();
    return bar;
}

void KeyboardBar::registerDefaultBar() {
    KeyboardBarProtocol::setMaker([](const std::vector<UIViewPtr>& fields) -> KeyboardBarProtocolPtr {
        KeyboardBarPtr bar = init();
        bar->setTextFields(fields);
        bar->reloadTextFields();
        // The screen is no delegate of its fields: the bar follows them itself.
        for (const UIViewPtr& field : fields) {
            // The handler holds the field weakly, so the notification centre does not keep it
            // alive. Both names are observed because a field may be of either text class, and the
            // object filter lets through only what this field posts.
            std::weak_ptr<UIView> weakField = field;
            for (const char* name : {UITextFieldTextDidBeginEditingNotification, UITextViewTextDidBeginEditingNotification})
                NSNotificationCenter::defaultCenter().addObserver<KeyboardBar>(
                    bar, name, field.get(), [weakField](KeyboardBar& self, const NSNotification&) {
                        if (auto editing = weakField.lock()) self.setActiveTextField(editing);
                    });
        }
        return bar;
    });
}

// Variants ------------------------------------------------------------------------------------

void KeyboardBar::addDefault() { setupToolbar(false, defaultVariantTag); }

void KeyboardBar::addQuery() { setupToolbar(true, queryVariantTag); }

void KeyboardBar::setupToolbar(bool query, std::int64_t tag) {
    // The tag records which variant is up, so asking for the same one again keeps the current
    // toolbar and its controls.
    if (toolbar_ && toolbar_->tag() == tag) return;
    if (toolbar_) toolbar_->removeFromSuperview();
    Theme& theme = barTheme();
    toolbar_ = std::make_shared<UIToolbar>(bounds());
    // Applied before the theme, which therefore has the last word here on whatever both of them
    // set.
    applyBarStyle();
    theme.applyStyleForToolbar(*toolbar_);
    toolbar_->setTag(tag);

    // The bar owns the controls that own these handlers, so they capture it weakly. A strong
    // capture would close a cycle and the bar would never be freed.
    std::weak_ptr<KeyboardBar> weak = strongSelf();
    segmentedPreviousNext_ = createSegmentedControlWithItems(theme, {previousTitle_, nextTitle_}, [weak](UIControl& sender) {
        if (auto self = weak.lock()) self->segmentedControlPreviousNextChangedValue(sender);
    });
    segmentedPreviousNext_->setTintColor(previousNextTintColor_);
    segmentedPreviousNext_->sizeToFit();
    // The flexible space takes up the free width, which keeps the segments at the leading end and
    // pushes the buttons after it to the other.
    std::vector<UIBarButtonItemPtr> items = {
        UIBarButtonItem::initWithCustomView(segmentedPreviousNext_),
        UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {}),
    };
    // Cleared first, so that going back from the query variant leaves no pointer to a button of
    // the removed toolbar.
    buttonSQL_ = nullptr;
    if (query) {
        buttonSQL_ = createBarButtonItemWithTitle(theme, "SQL", [weak](UIControl& sender) {
            if (auto self = weak.lock()) self->buttonSQLPressed(sender);
        });
        items.push_back(buttonSQL_);
    }
    buttonDone_ = createBarButtonItemWithTitle(theme, doneTitle_, [weak](UIControl& sender) {
        if (auto self = weak.lock()) self->buttonDonePressed(sender);
    });
    // Applied only when a colour was chosen; otherwise the button keeps the one the theme gave it.
    if (doneTintColor_) buttonDone_->customView()->setTintColor(doneTintColor_);
    items.push_back(buttonDone_);
    toolbar_->setItems(std::move(items));
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(toolbar_);
    // The new segments know nothing of the active field yet, so their enabled state is worked out
    // again.
    updateSegments();
}

void KeyboardBar::applyBarStyle() {
    if (!toolbar_) return;
    // 1 is the opaque black bar, 2 the translucent one.
    toolbar_->setBarStyle(barStyle_ == 0 ? UIBarStyle::Default : UIBarStyle::Black);
    // Style 0 comes out translucent as well, and a value outside 0 to 2 looks like 2.
    toolbar_->setTranslucent(barStyle_ != 1);
}

// Fields --------------------------------------------------------------------------------------

std::vector<UIViewPtr> KeyboardBar::textFields() const {
    // Fields that no longer exist are skipped, so positions count only living ones: once the
    // second of three is gone, the third has index 1.
    std::vector<UIViewPtr> alive;
    for (const auto& weak : textFields_)
        if (auto field = weak.lock()) alive.push_back(std::move(field));
    return alive;
}

void KeyboardBar::setTextFields(const std::vector<UIViewPtr>& fields) {
    // This stores weak references only. The fields get the bar when reloadTextFields runs, and
    // fields left out of the new list keep theirs unless clearTextFields ran first.
    textFields_.assign(fields.begin(), fields.end());
    updateSegments();
}

void KeyboardBar::reloadTextFields() {
    for (const UIViewPtr& field : textFields())
        if (takesText(*field)) setInputAccessoryView(*field, self());
}

void KeyboardBar::clearTextFields() {
    // The fields let go of the bar before the list is emptied, since the list is the only way to
    // reach them.
    for (const UIViewPtr& field : textFields())
        if (takesText(*field)) setInputAccessoryView(*field, nullptr);
    textFields_.clear();
    updateSegments();
}

void KeyboardBar::setActiveTextField(const UIViewPtr& field) {
    activeTextField_ = field;
    updateSegments();
}

// Fields are compared by identity. The result is empty when no field is active or the active one
// is not in the list, and move then does nothing.
std::optional<std::size_t> KeyboardBar::activeIndex() const {
    UIViewPtr active = activeTextField();
    if (!active) return std::nullopt;
    const std::vector<UIViewPtr> fields = textFields();
    auto found = std::find(fields.begin(), fields.end(), active);
    if (found == fields.end()) return std::nullopt;
    return std::size_t(found - fields.begin());
}

void KeyboardBar::updateSegments() {
    if (!segmentedPreviousNext_) return;
    const std::optional<std::size_t> index = activeIndex();
    // With three fields, index 0 disables Previous, index 1 leaves both enabled and index 2
    // disables Next, because 2 + 1 is not below 3.
    segmentedPreviousNext_->setEnabled(!(index && *index == 0), previousSegment);
    segmentedPreviousNext_->setEnabled(index && *index + 1 < textFields().size(), nextSegment);
}

void KeyboardBar::hidePrevNextButtons(bool hide) {
    if (segmentedPreviousNext_) segmentedPreviousNext_->setHidden(hide);
}

// Previous, Next and Done ---------------------------------------------------------------------

void KeyboardBar::previous() { move(0); }

void KeyboardBar::next() { move(1); }

// Direction 0 steps back and 1 steps forward, without wrapping round: at index 2 of three fields a
// forward step ends at the test 2 + 1 >= 3.
void KeyboardBar::move(int direction) {
    const std::optional<std::size_t> index = activeIndex();
    const std::vector<UIViewPtr> fields = textFields();
    if (!index) return;
    if (direction == 0 && *index == 0) return;
    if (direction == 1 && *index + 1 >= fields.size()) return;
    UIViewPtr field = fields[direction == 0 ? *index - 1 : *index + 1];
    // The active field changes before the focus does, so the bar's reaction and the delegate both
    // find the new field and segments in place.
    setActiveTextField(field);
    // Keeps the bar alive through the calls below, in which a focus change or the delegate could
    // drop its last other owner.
    auto keep = strongSelf();
    keyboardBarPreviousNextPressed(*this, direction, field);
    if (auto delegate = delegate_.lock()) delegate->keyboardBarPreviousNextPressed(*this, direction, field);
}

void KeyboardBar::done() {
    auto keep = strongSelf();
    keyboardBarDonePressed(*this);
    if (auto delegate = delegate_.lock()) delegate->keyboardBarDonePressed(*this);
}

void KeyboardBar::segmentedControlPreviousNextChangedValue(UIControl& sender) {
    auto control = dynamic_cast<UISegmentedControl*>(&sender);
    if (!control) return;
    if (control->selectedSegmentIndex() == previousSegment) previous();
    else if (control->selectedSegmentIndex() == nextSegment) next();
}

void KeyboardBar::buttonDonePressed(UIControl&) { done(); }

void KeyboardBar::keyboardBarDonePressed(KeyboardBar&) {
    // Resigning first responder is what dismisses the keyboard.
    if (UIViewPtr field = activeTextField()) field->resignFirstResponder();
}

void KeyboardBar::keyboardBarPreviousNextPressed(KeyboardBar&, int, const UIViewPtr& andActiveTextField) {
    // In a bar made by the registered maker, the focus change also posts a begin-editing
    // notification, which makes the same field active once more.
    if (andActiveTextField) andActiveTextField->becomeFirstResponder();
}

// The keyword pad -----------------------------------------------------------------------------

void KeyboardBar::setupSqlKeyboard() { sqlKeyboardView_ = SqlKeyboardView::initWithParent(strongSelf()); }

void KeyboardBar::buttonSQLPressed(UIControl&) {
    UIViewPtr field = activeTextField();
    if (!field || !takesText(*field)) return;
    // An input view already in place means the pad is up, so the button works as a toggle. The pad
    // is made on first use and then shared by the bar's fields.
    if (field->inputView()) {
        setInputView(*field, nullptr);
    } else {
        if (!sqlKeyboardView_) setupSqlKeyboard();
        setInputView(*field, sqlKeyboardView_);
    }
    // The keyboard shows what the field asks for when it becomes first responder again.
    auto keep = strongSelf();
    field->resignFirstResponder();
    field->becomeFirstResponder();
}

void KeyboardBar::clickedSql(const std::string& sql) {
    UIViewPtr field = activeTextField();
    // With no active field both casts give null, and the keyword is dropped.
    if (auto view = std::dynamic_pointer_cast<UITextView>(field)) insertStringInTextView(sql, *view);
    else if (auto text = std::dynamic_pointer_cast<UITextField>(field)) insertStringInTextField(sql, *text);
}

void KeyboardBar::insertStringInTextView(const std::string& text, UITextView& intoTextView) {
    // The keyword and a blank go in before the selection, which is not replaced: it moves
    // along, still selected. Offsets count UTF-16 units.
    const NSRange selected = intoTextView.selectedRange();
    const std::string& before = intoTextView.text();
    // The selection counts UTF-16 units but the string is cut by bytes, so the location is
    // converted first: in UTF-8 text that starts with "é", location 1 is byte 2.
    const std::size_t at = byteOffsetForUTF16Offset(before, selected.location);
    std::string changed;
    changed.reserve(before.size() + text.size() + 1);
    changed.append(before, 0, at).append(text).append(" ").append(before, at, std::string::npos);
    const bool scrolls = intoTextView.isScrollEnabled();
    // Scrolling is off while the text changes and then returns to its earlier setting, so a view
    // that did not scroll before does not start to.
    intoTextView.setScrollEnabled(false);
    intoTextView.setText(std::move(changed));
    intoTextView.setScrollEnabled(scrolls);
    // This comes last because setting the text moves the selection. With location 4, length 2 and
    // the keyword SELECT, the new location is 4 + 6 + 1 = 11 and the length stays 2.
    intoTextView.setSelectedRange({selected.location + utf16Length(text) + 1, selected.length});
}

// The field inserts at its own cursor, and unlike in a text view no blank is added after the
// keyword.
void KeyboardBar::insertStringInTextField(const std::string& text, UITextField& intoTextView) { intoTextView.insertText(text); }

// Appearance ----------------------------------------------------------------------------------

void KeyboardBar::setBarStyle(std::int64_t style) {
    barStyle_ = style;
    applyBarStyle();
}

void KeyboardBar::setPreviousNextTintColor(UIColor color) {
    previousNextTintColor_ = std::move(color);
    if (segmentedPreviousNext_) segmentedPreviousNext_->setTintColor(previousNextTintColor_);
}

void KeyboardBar::setPreviousTitle(std::string title) {
    previousTitle_ = std::move(title);
    // The live segment is changed in place, so the active field and the enabled states are not
    // touched.
    if (segmentedPreviousNext_) segmentedPreviousNext_->setTitle(previousTitle_, previousSegment);
}

void KeyboardBar::setNextTitle(std::string title) {
    nextTitle_ = std::move(title);
    if (segmentedPreviousNext_) segmentedPreviousNext_->setTitle(nextTitle_, nextSegment);
}

void KeyboardBar::setDoneTitle(std::string title) {
    doneTitle_ = std::move(title);
    if (!buttonDone_) return;
    // The bar item shows a button as its custom view, so the title has to be set on that button
    // and for its normal state; a title on the item would not appear.
    if (auto button = std::dynamic_pointer_cast<UIButton>(buttonDone_->customView())) button->setTitle(doneTitle_, UIControlStateNormal);
}

void KeyboardBar::setDoneTintColor(UIColor color) {
    doneTintColor_ = std::move(color);
    // A bar item need not have a custom view, so the view is tested as well as the item.
    if (buttonDone_ && buttonDone_->customView()) buttonDone_->customView()->setTintColor(doneTintColor_);
}
