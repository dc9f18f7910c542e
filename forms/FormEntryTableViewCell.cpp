/*
 * Shows one form entry in a table cell and carries the user's edits back to it. prepareForElement
 * binds the cell to an element: it connects the field, copies text, traits and toolbar into it and
 * asks for layout, which lines the field up with the titled rows of its section. From then on the
 * field's events drive the work: the text is stored in the element before the delegate hears of
 * it, and Return and the toolbar ask the root element for the neighbouring entry. The handlers
 * depend on entryElement_, so binding comes first, and prepareForReuse undoes it.
 */
#include "forms/FormEntryTableViewCell.h"

#include <algorithm>

#include "forms/FormDialogTableView.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"
#include "toolkit/Theme+Controls.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

constexpr double kScrollDelay = 0.05;
// Seconds given to an animated scroll to bring a row on screen, before its cell is asked to take
// the focus.
constexpr double kFocusDelay = 0.3;

// The element's row to the middle of what the keyboard leaves of the table.
void scrollToMiddle(FormDialogTableView& table, const FormElement& element) {
    if (!table.window()) return;
    // Callers get here after a delay or from a notification, when rows may have gone. The path is
    // checked against the present counts because UIKit raises an exception for a row that does not
    // exist.
    if (std::optional<NSIndexPath> indexPath = element.getIndexPath())
        if (indexPath->section() < table.numberOfSections() && indexPath->row() < table.numberOfRowsInSection(indexPath->section()))
            table.scrollToRowAtIndexPath(*indexPath, UITableViewScrollPosition::Middle, true);
}

}  // namespace

FormEntryTableViewCell::FormEntryTableViewCell(std::string reuseIdentifier)
    : FormTableViewCell(std::move(reuseIdentifier), UITableViewCellStyle::Value1) {
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    createSubviews();
}

void FormEntryTableViewCell::createSubviews() {
    auto field = std::make_shared<FormTextField>();
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Fill);
    field->setBorderStyle(UITextBorderStyle::None);
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setTextField(std::move(field));
    setNeedsLayout();
}

void FormEntryTableViewCell::setTextField(std::shared_ptr<FormTextField> field) {
    if (textField_) textField_->removeFromSuperview();
    textField_ = std::move(field);
    // A new field has neither delegate nor target yet; clearing the flag makes the next
    // prepareForElement connect it.
    fieldConnected_ = false;
    contentView()->addSubview(textField_);
}

// Kept out of the constructor because shared_from_this works only once a shared_ptr owns the cell.
// The flag stops a reused cell from adding the target twice, which would report each edit twice.
void FormEntryTableViewCell::connectField() {
    if (fieldConnected_) return;
    fieldConnected_ = true;
    auto self = std::static_pointer_cast<FormEntryTableViewCell>(shared_from_this());
    textField_->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self));
    // The cell owns the field and the field keeps this closure, so a strong pointer here would be
    // a cycle and neither would be freed.
    std::weak_ptr<FormEntryTableViewCell> weak = self;
    textField_->addTarget([weak](UIControl& sender) {
        if (auto cell = weak.lock()) cell->textFieldEditingChanged(static_cast<UITextField&>(sender));
    }, UIControlEventEditingChanged);
}

void FormEntryTableViewCell::applyAppearanceForElement(FormElement& element) {
    FormTableViewCell::applyAppearanceForElement(element);
    FormAppearancePtr look = element.appearance();
    if (!look || !textField_) return;
    // Font and colour are set only where the appearance has them; otherwise the field keeps what
    // it has. The colour depends on whether the element is enabled.
    if (look->entryFont()) textField_->setFont(*look->entryFont());
    if (const auto& color = element.isEnabled() ? look->entryTextColorEnabled() : look->entryTextColorDisabled())
        textField_->setTextColor(*color);
}

void FormEntryTableViewCell::prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) {
    connectField();
    applyAppearanceForElement(element);
    textLabel()->setText(element.title());
    setLabelingPolicy(element.labelingPolicy());
    tableView_ = tableView ? std::static_pointer_cast<FormDialogTableView>(tableView->self()) : nullptr;
    // The cell shares ownership of the element, so the field's events can use it until
    // prepareForReuse lets go.
    entryElement_ = std::static_pointer_cast<FormEntryElement>(element.shared_from_this());

    FormTextField& field = *textField_;
    // A missing text or placeholder is shown as an empty string. These settings are written on
    // every binding, since a reused field still holds those of its former row.
    field.setText(element.textValue().value_or(std::string()));
    field.setPlaceholder(element.placeholder().value_or(std::string()));
    field.setPrefix(element.prefix());
    field.setSuffix(element.suffix());
    field.setAutocapitalizationType(UITextAutocapitalizationType(element.autocapitalizationType()));
    field.setAutocorrectionType(UITextAutocorrectionType(element.autocorrectionType()));
    field.setKeyboardType(UIKeyboardType(element.keyboardType()));
    field.setSecureTextEntry(element.isSecureTextEntry());
    field.setClearsOnBeginEditing(element.clearsOnBeginEditing());
    field.setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    FormAppearancePtr look = element.appearance();
    if (look) field.setTextAlignment(formTextAlignment(look->entryAlignment()));
    // Also undoes the Next or Done that textFieldDidBeginEditing put in place of a default return
    // key for the former row.
    field.setReturnKeyType(UIReturnKeyType(element.returnKeyType()));
    setAccessoryType(UITableViewCellAccessoryType(element.accessoryType()));

    if (element.hiddenToolbar()) {
        // Takes away a bar that an earlier element may have left on this field; actionBar_ itself
        // is kept for later rows.
        field.setInputAccessoryView(nullptr);
    } else {
        // One bar per cell, made on first use: a reused cell keeps its own.
        if (!actionBar_) actionBar_ = createActionBar();
        std::shared_ptr<UIToolbar> bar = actionBar_;
        if (look) {
            bar->setBarStyle(UIBarStyle(look->toolbarStyle()));
            bar->setTranslucent(look->toolbarTranslucent());
        }
        field.setInputAccessoryView(bar);
    }
    // Previous and Next are worked out when the field starts editing, the only time the bar
    // shows: each is a walk through the whole form.
    setNeedsLayout();
}

void FormEntryTableViewCell::layoutSubviews() {
    FormTableViewCell::layoutSubviews();
    recalculateEntryFieldPosition();
}

void FormEntryTableViewCell::recalculateEntryFieldPosition() {
    FormSectionPtr section = entryElement_ ? entryElement_->parentSection() : nullptr;
    // calculateFrameForEntryElement returns a stored non-zero position unchanged. Clearing it
    // first forces a new measurement, so a changed cell width or title takes effect.
    if (section) section->setEntryPosition(CGRectZero);
    const CGRect frame = calculateFrameForEntryElement();
    textField_->setFrame(frame);
    if (UILabel* detail = detailTextLabel(); detail && !detail->text().empty()) {
        CGRect value = detail->frame();
        const double right = CGRectGetMaxX(value);
        // The value label keeps its right edge and starts where the field does: with the field at
        // 110, a label at 200 of width 100 moves to 110 and becomes 190 wide. The maximum keeps
        // the width from going negative.
        value.origin.x = frame.origin.x;
        value.size.width = std::max(0.0, right - frame.origin.x);
        detail->setFrame(value);
    }
    const double border = entryElement_ && entryElement_->appearance() ? entryElement_->appearance()->cellBorderWidth() : 0;
    // Read only after the frame was calculated, which stores the section's position for a titled
    // row. An untitled row leaves it zero, so its title gets width 0. With a position of 110 and a
    // border of 10 the title is 100 wide.
    const double position = section ? section->entryPosition().origin.x : frame.origin.x;
    CGRect title = textLabel()->frame();
    title.size.width = std::max(0.0, position - border);
    textLabel()->setFrame(title);
}

// Picks one of three layouts: neither title nor image, image only, or titled. Only the titled one
// is shared through the section, so that its fields start at the same x.
CGRect FormEntryTableViewCell::calculateFrameForEntryElement() {
    const double CW = contentView()->bounds().size.width, CH = bounds().size.height;
    const double R = textField_->clearButtonMode() == UITextFieldViewMode::Never ? 15 : 10;
    const bool titled = entryElement_ && !entryElement_->title().empty();
    const UIImagePtr image = entryElement_ ? entryElement_->image() : nullptr;
    // With CW 320 and R 10 the field starts at 10 and is 300 wide, ending 10 short of the right
    // edge.
    if (!titled && !image) return CGRectMake(10, 10, CW - 10 - R, CH - 20);
    if (!titled) {
        imageView()->setImage(image);
        const double I = image->size().width + 16;
        return CGRectMake(I + 10, 10, CW - 10 - I - R, CH - 20);
    }
    FormSectionPtr section = entryElement_->parentSection();
    if (section && !CGRectEqualToRect(section->entryPosition(), CGRectZero)) return section->entryPosition();
    const UIFont font = titleLabelFont();
    const UIImagePtr& shown = imageView()->image();
    const double shownWidth = shown ? shown->size().width : 0;
    double widest;
    if (section) {
        FormSection::TitleWidths widths = section->titleWidths(FormSection::TitledRows::Entries, font);
        widest = widths.withoutImage;
        // A negative withImage leaves the image rows out of the comparison. Otherwise the wider
        // group decides: with 80 for titles without image, 70 for those with one and a shown image
        // 24 wide, it is max(80, 16 + 24 + 70) = 110.
        if (widths.withImage >= 0) widest = std::max(widest, 16 + shownWidth + widths.withImage);
    } else {
        // Without a section there are no other rows to line up with, so this title alone is
        // measured.
        widest = font.sizeOfString(entryElement_->title()).width + (image ? 16 + shownWidth : 0);
    }
    const double T = widest + 10;
    const double border = entryElement_->appearance() ? entryElement_->appearance()->cellBorderWidth() : 0;
    // For a widest title of 80, T is 90 and the field starts at 110; with CW 320, border 10 and R
    // 10 its width is 320 - 90 - 10 - 10 = 210.
    const CGRect position = CGRectMake(T + 20, 10, CW - T - border - R, CH - 20);
    if (section) section->setEntryPosition(position);
    return position;
}

std::shared_ptr<UIToolbar> FormEntryTableViewCell::createActionBar() {
    auto bar = std::make_shared<UIToolbar>();
    ThemePtr theme = currentTheme();
    if (theme) theme->applyStyleForToolbar(*bar);
    bar->setTranslucent(true);
    bar->sizeToFit();
    // If sizeToFit leaves the bar without a width, it gets the screen's width and a height of 44,
    // so that it does not come up empty.
    if (bar->frame().size.width == 0) bar->setFrame(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, 44));
    // The cell keeps the bar, and the bar's controls keep the callbacks; weak pointers avoid a
    // cycle.
    std::weak_ptr<FormEntryTableViewCell> weak = std::static_pointer_cast<FormEntryTableViewCell>(shared_from_this());
    const std::string done = LocalizedStrings::getLocalizedString("Done");
    auto onDone = [weak](auto&) {
        if (auto cell = weak.lock()) cell->handleActionBarDone();
    };
    UIBarButtonItemPtr doneItem = theme ? createBarButtonItemWithTitle(*theme, done, onDone)
                                        : UIBarButtonItem::initWithTitle(done, UIBarButtonItemStyle::Done, onDone);
    std::vector<std::string> items{LocalizedStrings::getLocalizedString("Previous"), LocalizedStrings::getLocalizedString("Next")};
    auto onPreviousNext = [weak](UIControl& control) {
        if (auto cell = weak.lock()) cell->handleActionBarPreviousNext(static_cast<UISegmentedControl&>(control));
    };
    if (theme) {
        prevNext_ = createSegmentedControlWithItems(*theme, std::move(items), onPreviousNext);
    } else {
        prevNext_ = std::make_shared<UISegmentedControl>(std::move(items));
        prevNext_->setMomentary(true);
        prevNext_->addTarget(onPreviousNext, UIControlEventValueChanged);
    }
    prevNext_->sizeToFit();
    bar->setItems({UIBarButtonItem::initWithCustomView(prevNext_),
                   UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr), doneItem});
    return bar;
}

// Finds the neighbouring entry through the table's root or, without a table or root there, through
// the section's root. The result is null when there is no root, no neighbour, or the element found
// is not an entry; callers take null as nowhere to go.
FormEntryElementPtr FormEntryTableViewCell::focusTarget(bool next) const {
    if (!entryElement_) return nullptr;
    FormRootElementPtr root;
    if (FormDialogTableView* table = tableView()) root = table->root();
    if (!root)
        if (FormSectionPtr section = entryElement_->parentSection()) root = section->rootElement();
    if (!root) return nullptr;
    FormElementPtr found = next ? root->findElementToFocusOnAfter(entryElement_.get()) : root->findElementToFocusOnBefore(entryElement_.get());
    return std::dynamic_pointer_cast<FormEntryElement>(found);
}

void FormEntryTableViewCell::updatePrevNextStatus() {
    // No segments exist until the first element with a toolbar is bound. Segment 0 is Previous and
    // segment 1 is Next.
    if (!prevNext_) return;
    prevNext_->setEnabled(focusTarget(false) != nullptr, 0);
    prevNext_->setEnabled(focusTarget(true) != nullptr, 1);
}

void FormEntryTableViewCell::handleActionBarPreviousNext(UISegmentedControl& control) {
    // Moving the focus ends editing here and runs delegate and selection callbacks, which may drop
    // the cell; this pointer keeps it alive to the end of the method.
    auto keep = shared_from_this();
    // The target is looked up before the focus moves, while entryElement_ is still the row being
    // edited.
    FormEntryElementPtr target = focusTarget(control.selectedSegmentIndex() == 1);
    FormDialogTableView* table = tableView();
    if (target && table) {
        // A row with a cell takes the focus at once. One without is first scrolled into view and
        // its cell asked for again after kFocusDelay, since the table makes cells only for rows on
        // or near the screen.
        if (UITableViewCellPtr cell = table->cellForElement(*target)) {
            cell->becomeFirstResponder();
        } else if (std::optional<NSIndexPath> indexPath = target->getIndexPath()) {
            table->scrollToRowAtIndexPath(*indexPath, UITableViewScrollPosition::Middle, true);
            // The form may be gone by then: both are held weakly.
            std::weak_ptr<FormDialogTableView> weakTable = std::static_pointer_cast<FormDialogTableView>(table->self());
            std::weak_ptr<FormElement> weakTarget = target;
            DispatchQueue::main()->after(kFocusDelay, [weakTable, weakTarget] {
                auto table = weakTable.lock();
                auto element = weakTarget.lock();
                if (!table || !element || !table->window()) return;
                if (UITableViewCellPtr cell = table->cellForElement(*element)) cell->becomeFirstResponder();
            });
        }
    }
    if (entryElement_ && entryElement_->keepSelected() && table)
        if (std::optional<NSIndexPath> own = entryElement_->getIndexPath()) table->deselectRowAtIndexPath(*own, true);
    // -1 means no segment is selected, so pressing the same one again counts as a change.
    control.setSelectedSegmentIndex(-1);
}

void FormEntryTableViewCell::handleActionBarDone() {
    auto keep = shared_from_this();
    textField_->resignFirstResponder();
    // The focus may rest somewhere other than this cell's field; whatever still holds it in the
    // key window gives it up too, so that the keyboard closes.
    if (UIWindow* window = UIApplication::sharedApplication().keyWindow())
        if (UIResponder* responder = window->firstResponder()) responder->resignFirstResponder();
    // Checked after the focus is given up, because the callbacks run by the end of editing may
    // have reset the element.
    if (!entryElement_) return;
    if (auto delegate = entryElement_->delegate().lock()) delegate->FormEntryMustReturnForElement(*entryElement_, *this);
}

// ----- The field's events -----

void FormEntryTableViewCell::textFieldEditingChanged(UITextField& field) {
    if (!entryElement_) return;
    // The local pointer keeps the element alive should a callback reuse the cell and reset
    // entryElement_. The text is stored first, so the delegate and onValueChanged already read the
    // new one.
    auto element = entryElement_;
    element->setTextValue(field.text());
    element->handleEditingChanged(*this);
}

void FormEntryTableViewCell::textFieldDidBeginEditing(UITextField& field) {
    if (!entryElement_) return;
    auto element = entryElement_;
    if (FormDialogTableView* table = tableView()) {
        // Weak pointers let the form close during the delay; the scroll is then dropped.
        std::weak_ptr<FormDialogTableView> weakTable = std::static_pointer_cast<FormDialogTableView>(table->self());
        std::weak_ptr<FormElement> weakElement = element;
        DispatchQueue::main()->after(kScrollDelay, [weakTable, weakElement] {
            auto table = weakTable.lock();
            auto element = weakElement.lock();
            if (table && element) scrollToMiddle(*table, *element);
        });
    }
    keepRowAboveKeyboard(true);
    updatePrevNextStatus();
    // Only a default key is replaced: Next if another entry follows, Done if this is the last. A
    // key chosen by the element stays.
    if (field.returnKeyType() == UIReturnKeyType::Default)
        field.setReturnKeyType(focusTarget(true) ? UIReturnKeyType::Next : UIReturnKeyType::Done);
    if (auto delegate = element->delegate().lock()) delegate->FormEntryDidBeginEditingElement(*element, *this);
}

void FormEntryTableViewCell::textFieldDidEndEditing(UITextField& field) {
    // Comes before the element check, so the keyboard observer is removed even if the cell was
    // unbound while its field was being edited.
    keepRowAboveKeyboard(false);
    if (!entryElement_) return;
    auto element = entryElement_;
    // The final text is stored before the delegate and then the selection steps run, as both may
    // read it from the element.
    element->setTextValue(field.text());
    if (auto delegate = element->delegate().lock()) delegate->FormEntryDidEndEditingElement(*element, *this);
    element->fieldDidEndEditing();
}

void FormEntryTableViewCell::keepRowAboveKeyboard(bool keep) {
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // Removing first means that starting twice still leaves a single observer, and a stop without
    // a start does no harm.
    center.removeObserver(this, UIKeyboardDidShowNotification, nullptr);
    if (!keep) return;
    // The keyboard moves while the field is edited when the device turns: the row follows,
    // once the turned table has its new size.
    center.addObserver<FormEntryTableViewCell>(
        std::static_pointer_cast<FormEntryTableViewCell>(shared_from_this()), UIKeyboardDidShowNotification, nullptr,
        [](FormEntryTableViewCell& cell, const NSNotification&) {
            FormDialogTableView* table = cell.tableView();
            // Tested when the notification arrives, since by then the cell may be unbound or the
            // focus may be in another field.
            if (table && cell.entryElement_ && cell.textField_->isFirstResponder()) scrollToMiddle(*table, *cell.entryElement_);
        });
}

bool FormEntryTableViewCell::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    if (!entryElement_) return true;
    const std::size_t current = utf16Length(field.text());
    // Lengths count UTF-16 units, the unit of the field's range. The minimum stops the unsigned
    // subtraction from wrapping when the range is longer than the text.
    const std::size_t proposed = current - std::min(range.length, current) + utf16Length(replacement);
    const int limit = entryElement_->maxLength();
    // Only growth is refused, so a full field can still be shortened or overwritten. With a limit
    // of 5 and 5 units present, replacing 2 by 2 gives 5 and passes, while typing one more gives 6
    // and is refused before the delegate is asked.
    if (proposed > current && limit != 0 && current >= std::size_t(limit)) return false;
    // The delegate may leave the question open by returning no value; the change is then allowed.
    if (auto delegate = entryElement_->delegate().lock())
        if (std::optional<bool> answer = delegate->FormEntryShouldChangeCharactersInRange(range.location, range.length, replacement,
                                                                                          *entryElement_, *this))
            return *answer;
    return true;
}

bool FormEntryTableViewCell::textFieldShouldReturn(UITextField& field) {
    if (!entryElement_) return true;
    // Moving the focus below ends editing and may unbind the cell, so the element is held here for
    // the delegate call that follows.
    auto element = entryElement_;
    FormEntryElementPtr next = focusTarget(true);
    FormDialogTableView* table = tableView();
    if (next) {
        if (UITableViewCellPtr cell = table ? table->cellForElement(*next) : nullptr) cell->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
    }
    if (auto delegate = element->delegate().lock())
        if (std::optional<bool> answer = delegate->FormEntryShouldReturnForElement(*element, *this)) return *answer;
    return true;
}

bool FormEntryTableViewCell::becomeFirstResponder() {
    // Focus given to the cell passes to its field, so Previous, Next and Return need only the cell
    // and not its class.
    textField_->becomeFirstResponder();
    return true;
}

void FormEntryTableViewCell::prepareForReuse() {
    // Late events of the field find no element and do nothing to the former row. The field, its
    // connection and the toolbar stay for the next prepareForElement.
    entryElement_.reset();
    tableView_.reset();
}
