#pragma once

// A section whose rows the person puts in order by dragging them: a form holding one opens
// its table in editing mode with reorder controls, and fetching the section gives the keys
// of its rows in the order shown (the column-ordering form).

#include "forms/FormSection.h"

class FormSortingSection : public FormSection {
public:
    FormSortingSection() = default;
    explicit FormSortingSection(std::string title) : FormSection(std::move(title)) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    bool sortingEnabled() const { return sortingEnabled_; }
    void setSortingEnabled(bool enabled) { sortingEnabled_ = enabled; }
    bool needsEditing() const override { return sortingEnabled_; }

    // Moves the element at one row to the other (within this section).
    void moveElementFromRow(std::size_t from, std::size_t to);
    // Removes the element at the row; true when it did.
    bool removeElementForRow(std::size_t row);
    bool canRemoveElementForRow(std::size_t row) const { return true; }

    // The keys of the rows in their order, under the section's key; rows without a key are
    // left out, with a log line.
    void fetchValueIntoObject(Value& data) override;

private:
    bool sortingEnabled_ = true;
};

using FormSortingSectionPtr = std::shared_ptr<FormSortingSection>;
