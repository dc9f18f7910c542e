/*
 * Moves or removes rows by number and reports the resulting order as an array of row keys.
 * Fetching reads the element list from the top at that moment, so no separate order is kept.
 */
#include "forms/FormSortingSection.h"

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/KeyValueCoding.h"

const PropertyTable& FormSortingSection::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormSortingSection>(FormSection::classProperties())
            .property("sortingEnabled", &FormSortingSection::sortingEnabled, &FormSortingSection::setSortingEnabled);
    return table;
}

void FormSortingSection::moveElementFromRow(std::size_t from, std::size_t to) { moveElement(from, to); }

bool FormSortingSection::removeElementForRow(std::size_t row) {
    if (row >= elements().size()) return false;
    // The list is copied, shortened and handed back through setElements(), so the base section
    // receives the removal as a complete new list.
    std::vector<FormElementPtr> rows = elements();
    rows.erase(rows.begin() + std::ptrdiff_t(row));
    setElements(std::move(rows));
    return true;
}

void FormSortingSection::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    Array keys;
    for (const FormElementPtr& element : elements()) {
        // Only a key can stand for a row in the result: rows keyed a, none, b give [a, b].
        if (element->key().empty()) {
            logLine(LocalizedStrings::fillFormat("A row without a key was left out of the order of %@", {Value(key())}));
            continue;
        }
        keys.push_back(Value(element->key()));
    }
    ::setValueForKey(data, key(), Value(std::move(keys)));
}
