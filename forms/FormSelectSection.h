#pragma once

// An inline list of items with single or multiple choice: one FormSelectItemElement per item,
// checked when its index is among `selectedIndexes`. Every row's index is its place among the
// section's item rows, also after an insertion, and chosen indexes move with their rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/FormDynamicDataSection.h"

class FormSelectSection;
using FormSelectSectionPtr = std::shared_ptr<FormSelectSection>;

class FormSelectSection : public FormDynamicDataSection {
public:
    // The dynamic section's start (a loading row), nothing chosen, single choice.
    FormSelectSection() = default;
    // initWithItems:selectedIndexes:title: several given indexes allow several choices. The
    // rows need the section shared, so the initialisers are factories.
    static FormSelectSectionPtr initWithItems(Array items, std::vector<std::uint64_t> selectedIndexes,
                                              std::optional<std::string> title = std::nullopt);
    // initWithItems:selectedItems:title: the given items found in the list, in the given order.
    static FormSelectSectionPtr initWithItemsSelectedItems(Array items, const Array& selectedItems, std::optional<std::string> title);
    // initWithItems:selected:title:
    static FormSelectSectionPtr initWithItems(Array items, std::uint64_t selected, std::optional<std::string> title = std::nullopt);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const Array& items() const { return items_; }
    // Replaces the rows.
    void setItems(Array items);
    const std::vector<std::uint64_t>& selectedIndexes() const { return selectedIndexes_; }
    std::vector<std::uint64_t>& mutableSelectedIndexes() { return selectedIndexes_; }
    void setSelectedIndexes(std::vector<std::uint64_t> indexes) { selectedIndexes_ = std::move(indexes); }
    // The items at the chosen indexes, in their order.
    Array selectedItems() const;
    bool multipleAllowed() const { return multipleAllowed_; }
    void setMultipleAllowed(bool allowed) { multipleAllowed_ = allowed; }
    bool deselectAllowed() const { return deselectAllowed_; }
    void setDeselectAllowed(bool allowed) { deselectAllowed_ = allowed; }
    const std::function<void()>& onSelected() const { return onSelected_; }
    void setOnSelected(std::function<void()> block) { onSelected_ = std::move(block); }

    void createElements();
    // Item rows are numbered by their place among the item rows.
    void insertElement(const FormElementPtr& element, std::size_t index) override;
    void addOption(const Value& option) { insertOption(option, items_.size()); }
    // A new item and row at the index; later rows and chosen indexes move up by one.
    void insertOption(const Value& option, std::size_t index);
    // The chosen indexes under the key.
    void fetchValueIntoObject(Value& data) override;

protected:
    explicit FormSelectSection(std::optional<std::string> title) : FormDynamicDataSection(title.value_or(std::string())) {}
    void fill(Array items, std::vector<std::uint64_t> selectedIndexes);

private:
    Array items_;
    std::vector<std::uint64_t> selectedIndexes_;
    bool multipleAllowed_ = false;
    bool deselectAllowed_ = false;
    std::function<void()> onSelected_;
};
