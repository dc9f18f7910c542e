/*
 * Builds one row per value and keeps the value list, the rows and the chosen indexes in step. The
 * factories first put the section under shared ownership and then call fill(), which stores the
 * list and the choice before making the rows. A row keeps its index and a weak link to the
 * section, not its value, so its number has to match the value's place in items_. insertOption()
 * therefore updates the list and the chosen indexes before insertElement() renumbers the rows.
 */
#include "forms/FormSelectSection.h"

#include <algorithm>

#include "forms/FormSelectItemElement.h"
#include "platform/foundation/KeyValueCoding.h"

namespace {

// Made through a factory: the constructor with a title is the kind's own.
struct TitledSelectSection : FormSelectSection {
    explicit TitledSelectSection(std::optional<std::string> title) : FormSelectSection(std::move(title)) {}
};

}  // namespace

FormSelectSectionPtr FormSelectSection::initWithItems(Array items, std::vector<std::uint64_t> selectedIndexes,
                                                      std::optional<std::string> title) {
    FormSelectSectionPtr section = std::make_shared<TitledSelectSection>(std::move(title));
    section->fill(std::move(items), std::move(selectedIndexes));
    return section;
}

FormSelectSectionPtr FormSelectSection::initWithItemsSelectedItems(Array items, const Array& selectedItems,
                                                                   std::optional<std::string> title) {
    std::vector<std::uint64_t> indexes;
    for (const Value& chosen : selectedItems) {
        // The first equal item wins, so of duplicates in the list only the earliest can be chosen;
        // a value not in the list is dropped. Items [a, b, c] with chosen [c, x, a] give indexes
        // {2, 0}.
        auto it = std::find(items.begin(), items.end(), chosen);
        if (it != items.end()) indexes.push_back(std::uint64_t(it - items.begin()));
    }
    return initWithItems(std::move(items), std::move(indexes), std::move(title));
}

FormSelectSectionPtr FormSelectSection::initWithItems(Array items, std::uint64_t selected, std::optional<std::string> title) {
    return initWithItems(std::move(items), std::vector<std::uint64_t>{selected}, std::move(title));
}

void FormSelectSection::fill(Array items, std::vector<std::uint64_t> selectedIndexes) {
    items_ = std::move(items);
    selectedIndexes_ = std::move(selectedIndexes);
    // Two or more given indexes turn multiple choice on; none or one turns it off.
    multipleAllowed_ = selectedIndexes_.size() > 1;
    createElements();
}

const PropertyTable& FormSelectSection::classProperties() {
    using S = FormSelectSection;
    static const PropertyTable table =
        PropertyTable::declare<S>(FormDynamicDataSection::classProperties())
            .property("items", &S::items, &S::setItems)
            .property("multipleAllowed", &S::multipleAllowed, &S::setMultipleAllowed)
            .property("deselectAllowed", &S::deselectAllowed, &S::setDeselectAllowed);
    return table;
}

void FormSelectSection::setItems(Array items) {
    items_ = std::move(items);
    // The chosen indexes are left as they are, so they now apply to places in the new list.
    removeAllElements();
    createElements();
}

void FormSelectSection::createElements() {
    // shared_from_this() needs an owning shared_ptr, so this can't run from a constructor.
    auto self = std::static_pointer_cast<FormSelectSection>(shared_from_this());
    for (std::size_t i = 0; i < items_.size(); ++i) addElement(std::make_shared<FormSelectItemElement>(i, self));
}

void FormSelectSection::insertElement(const FormElementPtr& element, std::size_t index) {
    FormDynamicDataSection::insertElement(element, index);
    auto self = std::static_pointer_cast<FormSelectSection>(shared_from_this());
    std::size_t place = 0;
    for (const FormElementPtr& row : elements()) {
        auto item = std::dynamic_pointer_cast<FormSelectItemElement>(row);
        // Rows of other kinds take no number: item, label, item are numbered 0, none, 1.
        if (!item) continue;
        item->setSelectSection(self);
        item->setIndex(place++);
    }
}

void FormSelectSection::insertOption(const Value& option, std::size_t index) {
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(index), option);
    // Choices at or after the new place follow their items: {0, 2} becomes {0, 3} after an
    // insertion at 1.
    for (std::uint64_t& chosen : selectedIndexes_)
        if (chosen >= index) ++chosen;
    // The row goes where the item row of that index was (rows other than items stay put).
    std::size_t position = elements().size(), seen = 0;
    // Turns an item number into a row number. With rows item, label, item, item index 1 is found
    // at row 2; an index equal to the count of item rows finds nothing and leaves the position at
    // the end.
    for (std::size_t i = 0; i < elements().size(); ++i) {
        if (!std::dynamic_pointer_cast<FormSelectItemElement>(elements()[i])) continue;
        if (seen++ == index) {
            position = i;
            break;
        }
    }
    auto self = std::static_pointer_cast<FormSelectSection>(shared_from_this());
    insertElement(std::make_shared<FormSelectItemElement>(index, self), position);
}

Array FormSelectSection::selectedItems() const {
    Array chosen;
    // An index at or past the end of the list is skipped, which keeps the lookup in range.
    for (std::uint64_t index : selectedIndexes_)
        if (index < items_.size()) chosen.push_back(items_[index]);
    return chosen;
}

void FormSelectSection::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    // With nothing chosen an empty array is still stored under the key.
    Array indexes;
    for (std::uint64_t index : selectedIndexes_) indexes.push_back(Value(index));
    ::setValueForKey(data, key(), Value(std::move(indexes)));
}
