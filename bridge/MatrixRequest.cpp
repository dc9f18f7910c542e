/*
 * Builds the dictionary sent for a matrix call. toDictionary() makes the label table once and
 * hands it down through tableBody() to filterBody(), where labels in the user's language become
 * the bridge's words. Null tables, filters and sorts are skipped, while the lists that hold them
 * are sent even when empty.
 */
#include "bridge/MatrixRequest.h"

#include <unordered_map>

#include "bridge/WireObjects.h"
#include "foundation/LocalizedStrings.h"

namespace {

// Interface label -> the bridge's word, in the language of the moment. Later rows win when two
// labels coincide in a translation.
std::unordered_map<std::string, std::string> labelTable() {
    static const char* const words[] = {"Equal To",  "Not Equal To", "Greater Than", "Greater Than or Equal To",
                                        "Less Than", "Less Than or Equal To", "Contains", "Not Contains",
                                        "And",       "Or"};
    std::unordered_map<std::string, std::string> table;
    // Keyed by the translation: if "Contains" is shown as "Enthält", the entry is "Enthält" ->
    // "Contains".
    for (const char* word : words) table[LocalizedStrings::getLocalizedString(word)] = word;
    return table;
}

Value textOrNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value::null(); }

// An absent Column, Value or SQL is sent as null, but Operator and AndOr are sent only when their
// label is known.
Value filterBody(const Filter& filter, const std::unordered_map<std::string, std::string>& labels) {
    Dictionary body;
    body.set("AndOr", textOrNull(filter.AndOr));
    body.set("Column", textOrNull(filter.Column));
    body.set("Operator", textOrNull(filter.Operator));
    body.set("Value", textOrNull(filter.Value));
    body.set("SQL", textOrNull(filter.SQL));
    const auto translate = [&](const char* key, const std::optional<std::string>& label) {
        // A missing label takes the same path as an unknown one, so the null set above is removed
        // again: a filter without AndOr ends up with no "AndOr" key at all.
        const auto found = label ? labels.find(*label) : labels.end();
        if (found == labels.end()) body.remove(key);
        else body.set(key, Value(found->second));
    };
    translate("Operator", filter.Operator);
    translate("AndOr", filter.AndOr);
    return Value(std::move(body));
}

Value tableBody(const RequestTable& table, const std::unordered_map<std::string, std::string>& labels) {
    Dictionary body;
    // Unlike a filter's texts, a missing name leaves its key out instead of sending null.
    if (table.Name) body.set("Name", Value(*table.Name));
    body.set("PageSize", Value(static_cast<long long>(table.PageSize)));
    body.set("Page", Value(static_cast<long long>(table.Page)));
    Array filters;
    for (const auto& filter : table.Filters)
        if (filter) filters.push_back(filterBody(*filter, labels));
    body.set("Filters", Value(std::move(filters)));
    Array sorts;
    for (const auto& sort : table.Sorts) {
        if (!sort) continue;
        sorts.push_back(Value::dictionary({{"Column", textOrNull(sort->Column)}, {"Ascending", Value(sort->Ascending)}}));
    }
    body.set("Sorts", Value(std::move(sorts)));
    return Value(std::move(body));
}

}  // namespace

const PropertyTable& MatrixRequest::classProperties() {
    // Built once, on the first call, on top of the single request's properties. Tables needs its
    // own getter and setter because its elements are converted between objects and dictionaries.
    static const PropertyTable table =
        PropertyTable::declare<MatrixRequest>(SingleRequest::classProperties())
            .property("PageSize", &MatrixRequest::PageSize)
            .property(
                "Tables", [](const MatrixRequest& r) { return wire::arrayOfObjects(r.Tables); },
                [](MatrixRequest& r, Array tables) { r.Tables = wire::objectsOfArray<RequestTable>(r, "Tables", tables); },
                {.type = "T@\"NSMutableArray\""});
    return table;
}

Dictionary MatrixRequest::toDictionary() const {
    // Taken once per call, so all filters of one body are translated with the same table.
    const auto labels = labelTable();
    Dictionary body;
    // The page size is sent even when it is 0; the optional fields below are sent only when they
    // hold a value.
    body.set("PageSize", Value(static_cast<long long>(PageSize)));
    if (Type) body.set("Type", Value(*Type));
    if (Method) body.set("Method", Value(*Method));
    if (Parameters) body.set("Parameters", Value(*Parameters));
    if (Id) body.set("Id", Value(*Id));
    Array tables;
    for (const auto& table : Tables)
        if (table) tables.push_back(tableBody(*table, labels));
    body.set("Tables", Value(std::move(tables)));
    return body;
}
