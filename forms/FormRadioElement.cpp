/*
 * Offers a list of choices as an entry row that opens a sub-form with one row for each item. The
 * items are what is shown; the optional values_ runs parallel to them and holds what is stored,
 * and selected_ is one index into both, negative when nothing is chosen. Setting the items
 * rebuilds the sub-form, setting the selection updates the preselected row and the image and
 * reports the change, and fetchValueIntoObject writes the choice out under the element's key.
 */
#include "forms/FormRadioElement.h"

#include "forms/FormEntryTableViewCell.h"
#include "forms/FormRadioItemElement.h"
#include "forms/FormSection.h"
#include "forms/FormTableViewCell.h"
#include "foundation/UIImage+Themed.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"

// The image names go in first because setItems builds the item rows, which read them. The element
// must already be owned by a shared_ptr, since createElements calls shared_from_this; the static
// factories therefore make it before calling this.
void FormRadioElement::initWithItems(Array items, std::int64_t selected, std::optional<std::string> title,
                                     std::vector<std::string> imageNames, bool startUnchosen) {
    setItemsImageNames(std::move(imageNames));
    setItems(std::move(items));
    setSelected(selected);
    setTitle(title.value_or(std::string()));
    // Only the index is taken back; the preselected row and the image stay as setSelected left
    // them. With selected 2 the sub-form still preselects row 2, while selected_ is -1 and
    // fetchValueIntoObject writes nothing.
    if (startUnchosen) selected_ = -1;
}

std::shared_ptr<FormRadioElement> FormRadioElement::initWithItems(Array items, std::int64_t selected, std::optional<std::string> title) {
    auto element = std::make_shared<FormRadioElement>();
    element->initWithItems(std::move(items), selected, std::move(title), {}, false);
    return element;
}

std::shared_ptr<FormRadioElement> FormRadioElement::initWithItems(Array items, std::int64_t selected, std::optional<std::string> title,
                                                                  std::vector<std::string> imageNames) {
    auto element = std::make_shared<FormRadioElement>();
    element->initWithItems(std::move(items), selected, std::move(title), std::move(imageNames), false);
    return element;
}

// Of the factories that take an item list, those without a title start unchosen, and those with
// one keep the given index as the choice.
std::shared_ptr<FormRadioElement> FormRadioElement::initWithItems(Array items, std::int64_t selected) {
    auto element = std::make_shared<FormRadioElement>();
    element->initWithItems(std::move(items), selected, std::nullopt, {}, true);
    return element;
}

std::shared_ptr<FormRadioElement> FormRadioElement::initWithItems(Array items, std::int64_t selected,
                                                                  std::vector<std::string> imageNames) {
    auto element = std::make_shared<FormRadioElement>();
    element->initWithItems(std::move(items), selected, std::nullopt, std::move(imageNames), true);
    return element;
}

std::shared_ptr<FormRadioElement> FormRadioElement::initWithDict(const Dictionary& items, std::int64_t selected,
                                                                 std::optional<std::string> title) {
    return initWithDict(items, selected, std::move(title), {});
}

std::shared_ptr<FormRadioElement> FormRadioElement::initWithDict(const Dictionary& items, std::int64_t selected,
                                                                 std::optional<std::string> title,
                                                                 std::vector<std::string> imageNames) {
    Array keys, values;
    // One pass fills both arrays, so keys[i] and values[i] come from the same entry. A dictionary
    // that iterates as a:1, b:2 gives the items a, b and the values 1, 2; its iteration order is
    // the order of the rows.
    for (const auto& [key, value] : items) {
        keys.push_back(Value(key));
        values.push_back(value);
    }
    auto element = std::make_shared<FormRadioElement>();
    element->initWithItems(std::move(keys), selected, std::move(title), std::move(imageNames), true);
    element->values_ = std::move(values);
    return element;
}

const PropertyTable& FormRadioElement::classProperties() {
    using E = FormRadioElement;
    // "selected" is read through a lambda because the name is overloaded: the index getter and the
    // tap handler share it, and a bare member pointer would not say which is meant.
    static const PropertyTable table =
        PropertyTable::declare<E>(FormEntryElement::classProperties())
            .property("items", &E::items, [](E& e, Array items) { e.setItems(std::move(items)); })
            .property("values", &E::values, &E::setValues)
            .property("selected", [](const E& e) { return e.selected(); }, &E::setSelected)
            .property("selectedItem", &E::selectedItem, &E::setSelectedItem)
            .property("selectedValue", &E::selectedValue, &E::setSelectedValue);
    return table;
}

void FormRadioElement::setItems(Array items) {
    items_ = std::move(items);
    createElements();
}

// Drops the old sections and builds a single new one, so that item i is row i of section 0.
// setSelected depends on this when it turns an index into an index path.
void FormRadioElement::createElements() {
    setSections(std::nullopt);
    setPresentationMode(FormPresentationModeNavigationInPopover);
    itemSection_ = std::make_shared<FormSection>();
    addSection(itemSection_);
    auto self = std::static_pointer_cast<FormRadioElement>(shared_from_this());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto item = std::make_shared<FormRadioItemElement>(i, self);
        // There may be fewer image names than items: with three items and two names, the third row
        // is given no image here.
        if (i < itemsImageNames_.size()) item->setImageNamed(itemsImageNames_[i]);
        item->setTitle(items_[i].description());
        itemSection_->addElement(item);
    }
}

// Takes the index as it comes, without checking it against the items; the code that reads the
// choice does the range check. A negative index clears the preselection. The change is reported
// last, once the index and image are in place, and also when the index is the same as before.
void FormRadioElement::setSelected(std::int64_t index) {
    selected_ = index;
    setPreselectedElementIndex(index >= 0 ? std::optional(NSIndexPath::indexPathForRow(index, 0)) : std::nullopt);
    if (!itemsImageNames_.empty()) {
        // Once there are image names, an index without one, such as -1, or 5 with three names,
        // asks for the image named "unknown".
        const bool named = index >= 0 && std::size_t(index) < itemsImageNames_.size();
        setImage(themedimageNamed(named ? itemsImageNames_[std::size_t(index)] : "unknown"));
    }
    handleEditingChanged();
}

Value FormRadioElement::selectedItem() const { return hasValidSelection() ? items_[std::size_t(selected_)] : Value(); }

void FormRadioElement::setSelectedItem(const Value& item) {
    // A none item, or an empty list, leaves the present choice alone. An item that is merely not
    // in the list does not: it replaces the choice with NSNotFound.
    if (item.isNone() || items_.empty()) return;
    std::int64_t found = std::int64_t(NSNotFound);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) {
            // The first match wins when the list holds equal items.
            found = std::int64_t(i);
            break;
        }
    setSelected(found);
}

Value FormRadioElement::selectedValue() const {
    // The range check is against values_ and not the items, as the two are set separately and may
    // differ in length. An index outside it, NSNotFound included, gives an empty Value.
    if (!values_ || selected_ < 0 || std::size_t(selected_) >= values_->size()) return Value();
    return (*values_)[std::size_t(selected_)];
}

void FormRadioElement::setSelectedValue(const Value& value) {
    // A number is taken as the index itself and is not searched for: with the values "a", "b",
    // "c", setting 1 chooses "b", and setting "b" reaches the same index through the search below.
    if (value.isNumber()) {
        setSelected(value.intValue());
        return;
    }
    std::int64_t found = std::int64_t(NSNotFound);
    if (values_)
        for (std::size_t i = 0; i < values_->size(); ++i)
            if ((*values_)[i] == value) {
                found = std::int64_t(i);
                break;
            }
    setSelected(found);
}

UITableViewCellPtr FormRadioElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormEntryElement::getCellForTableView(tableView, controller);
    updateCell(*cell, selectedItem());
    const bool enabled = isEnabled();
    cell->setAccessoryType(enabled ? UITableViewCellAccessoryType::DisclosureIndicator : UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(enabled ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    // The field only displays the choice; with its interaction off, a touch on it goes to the row,
    // which opens the list.
    if (auto entry = std::dynamic_pointer_cast<FormEntryTableViewCell>(cell)) entry->textField()->setUserInteractionEnabled(false);
    cell->setNeedsLayout();
    return cell;
}

// Shows the choice in the cell's text field. A cell of another kind is accepted as well: field is
// then null, and each use of it is guarded.
void FormRadioElement::updateCell(UITableViewCell& cell, const Value& selectedValue) {
    auto entry = dynamic_cast<FormEntryTableViewCell*>(&cell);
    UITextField* field = entry ? entry->textField() : nullptr;
    FormAppearancePtr look = appearance();
    const bool enabled = isEnabled();
    const std::string shown = selectedValue.isNone() ? std::string() : selectedValue.description();
    if (field) field->setText(shown);
    // With a title, the field is the value beside it and takes the value alignment. Without one,
    // the choice stands in for the label and takes the label alignment, and the detail text is
    // emptied.
    if (!title().empty()) {
        cell.textLabel()->setText(title());
        if (look && field) {
            field->setTextAlignment(formTextAlignment(look->valueAlignment()));
            if (const auto& color = enabled ? look->labelColorEnabled() : look->labelColorDisabled()) field->setTextColor(*color);
        }
        if (look && cell.detailTextLabel())
            if (const auto& color = enabled ? look->entryTextColorEnabled() : look->entryTextColorDisabled())
                cell.detailTextLabel()->setTextColor(*color);
    } else {
        if (cell.detailTextLabel()) cell.detailTextLabel()->setText({});
        if (look && field) {
            field->setTextAlignment(formTextAlignment(look->labelAlignment()));
            if (const auto& color = enabled ? look->labelColorEnabled() : look->labelColorDisabled()) field->setTextColor(*color);
        }
    }
    // Assigned even when the element has no image, so a cell that showed another one loses it.
    cell.imageView()->setImage(image());
}

void FormRadioElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath&) {
    // The element is itself the root that holds the item section, so it passes itself on to be
    // shown. A tap does nothing on a disabled row or one without items.
    if (hasSections() && isEnabled() && !items_.empty()) controller.displayViewControllerForRoot(selfRoot());
}

// Writes the stored value if there are values, and the index otherwise: with the items Low, High
// and index 1 it writes 1, or "h" if the values are "l", "h". Without a key, a choice or an index
// in range, data stays untouched.
void FormRadioElement::fetchValueIntoObject(Value& data) {
    if (key().empty() || selected_ < 0) return;
    const std::size_t bound = values_ ? values_->size() : items_.size();
    if (std::size_t(selected_) >= bound) return;
    ::setValueForKey(data, key(), values_ ? (*values_)[std::size_t(selected_)] : Value(selected_));
}

// Uses a factory that takes a title, so the choice starts at item 0 and not unchosen.
FormRadioElementPtr radioChoice(Array items, const std::string& title, const std::string& bind) {
    FormRadioElementPtr element = FormRadioElement::initWithItems(std::move(items), 0, title);
    element->setBind(bind);
    return element;
}
