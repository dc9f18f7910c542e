#pragma once

// The pick-one field: a row showing the chosen item that, when tapped, opens a list of every
// item (one FormRadioItemElement per row, a checkmark on the chosen one); a choice closes the
// list 0.3 s later. `values` may run parallel to the items (what is fetched for a choice), and
// `itemsImageNames` names each item's themed image.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forms/FormEntryElement.h"

class FormRadioElement : public FormEntryElement {
public:
    // Nothing chosen. The list is built by setItems, so the initialisers below (which need
    // the element shared) are factories.
    FormRadioElement() = default;
    // initWithItems:selected:title:
    static std::shared_ptr<FormRadioElement> initWithItems(Array items, std::int64_t selected, std::optional<std::string> title);
    // initWithItems:selected:title:images:
    static std::shared_ptr<FormRadioElement> initWithItems(Array items, std::int64_t selected, std::optional<std::string> title,
                                                           std::vector<std::string> imageNames);
    // initWithItems:selected: starts with nothing chosen (the list still scrolls to `selected`).
    static std::shared_ptr<FormRadioElement> initWithItems(Array items, std::int64_t selected);
    // initWithItems:selected:images: the same, with the rows' image names.
    static std::shared_ptr<FormRadioElement> initWithItems(Array items, std::int64_t selected,
                                                           std::vector<std::string> imageNames);
    // initWithDict:selected:title: the keys are the items, the values what is fetched;
    // nothing chosen.
    static std::shared_ptr<FormRadioElement> initWithDict(const Dictionary& items, std::int64_t selected,
                                                          std::optional<std::string> title);
    // initWithDict:selected:title:images:
    static std::shared_ptr<FormRadioElement> initWithDict(const Dictionary& items, std::int64_t selected,
                                                          std::optional<std::string> title,
                                                          std::vector<std::string> imageNames);

    // Fills an element made by a kind's own factory (the segmented element).
    void initWithItems(Array items, std::int64_t selected, std::optional<std::string> title, std::vector<std::string> imageNames,
                       bool startUnchosen);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const Array& items() const { return items_; }
    // Stores the items and builds the list again.
    virtual void setItems(Array items);
    const std::optional<Array>& values() const { return values_; }
    void setValues(std::optional<Array> values) { values_ = std::move(values); }
    // -1: nothing chosen; NSNotFound (as a signed number): the chosen item was not in the list.
    std::int64_t selected() const { return selected_; }
    // Stores the index, points the list at it, picks the row image, runs onValueChanged.
    void setSelected(std::int64_t index);
    // Without the effects of setSelected.
    void setSelectedDirectly(std::int64_t index) { selected_ = index; }
    bool hasValidSelection() const { return selected_ >= 0 && std::size_t(selected_) < items_.size(); }
    Value selectedItem() const;
    void setSelectedItem(const Value& item);
    Value selectedValue() const;
    void setSelectedValue(const Value& value);
    const std::vector<std::string>& itemsImageNames() const { return itemsImageNames_; }
    void setItemsImageNames(std::vector<std::string> names) { itemsImageNames_ = std::move(names); }
    // The section of the list.
    const FormSectionPtr& itemSection() const { return itemSection_; }

    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Opens the list when enabled and not empty.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // The parallel value, else the index, under the key.
    void fetchValueIntoObject(Value& data) override;
    bool canTakeFocus() const override { return false; }

protected:
    void createElements();
    // Only the items, for a kind that shows them without a list.
    void storeItems(Array items) { items_ = std::move(items); }

private:
    // The row's shown value, in the look's colours.
    void updateCell(UITableViewCell& cell, const Value& selectedValue);

    Array items_;
    std::optional<Array> values_;
    std::int64_t selected_ = -1;
    std::vector<std::string> itemsImageNames_;
    FormSectionPtr itemSection_;
};

using FormRadioElementPtr = std::shared_ptr<FormRadioElement>;

// A choice among `items` on the first of them, bound to `bind`.
FormRadioElementPtr radioChoice(Array items, const std::string& title, const std::string& bind);
