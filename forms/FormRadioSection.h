#pragma once

// An inline single choice: a select section holding exactly one chosen index.

#include "forms/FormSelectSection.h"

class FormRadioSection;
using FormRadioSectionPtr = std::shared_ptr<FormRadioSection>;

class FormRadioSection : public FormSelectSection {
public:
    FormRadioSection() = default;
    // initWithItems:selected:title:
    static FormRadioSectionPtr initWithItems(Array items, std::uint64_t selected, std::optional<std::string> title = std::nullopt);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The first chosen index; -1 when none.
    std::int64_t selected() const { return selectedIndexes().empty() ? -1 : std::int64_t(selectedIndexes().front()); }
    void setSelected(std::int64_t index);

protected:
    explicit FormRadioSection(std::optional<std::string> title) : FormSelectSection(std::move(title)) {}
};
