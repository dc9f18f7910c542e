/*
 * Keeps a single choice inside the index list that a select section already has. The choice is the
 * front entry, and the "selected" property reads and writes just that entry.
 */
#include "forms/FormRadioSection.h"

namespace {

// Gives make_shared a public constructor, because the section's own constructor with a title is
// protected.
struct TitledRadioSection : FormRadioSection {
    explicit TitledRadioSection(std::optional<std::string> title) : FormRadioSection(std::move(title)) {}
};

}  // namespace

FormRadioSectionPtr FormRadioSection::initWithItems(Array items, std::uint64_t selected, std::optional<std::string> title) {
    FormRadioSectionPtr section = std::make_shared<TitledRadioSection>(std::move(title));
    section->fill(std::move(items), {selected});
    return section;
}

const PropertyTable& FormRadioSection::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormRadioSection>(FormSelectSection::classProperties())
                                           .property("selected", [](const FormRadioSection& s) { return s.selected(); }, &FormRadioSection::setSelected);
    return table;
}

// A negative index takes the front entry away: {3} becomes {} for -1 and {5} for 5, and an empty
// list becomes {5} for 5. The index is not compared with the number of items.
void FormRadioSection::setSelected(std::int64_t index) {
    std::vector<std::uint64_t>& chosen = mutableSelectedIndexes();
    if (index < 0) {
        if (!chosen.empty()) chosen.erase(chosen.begin());
        return;
    }
    if (chosen.empty()) chosen.push_back(std::uint64_t(index));
    else chosen.front() = std::uint64_t(index);
}
