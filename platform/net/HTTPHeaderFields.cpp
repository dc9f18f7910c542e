/*
 * Keeps header fields in a flat vector that is searched from the front, which preserves the order
 * of first setting at the cost of a pass per operation. Lookups and changes all go through find,
 * and a field is appended only when find comes back with nothing, so no two entries have names
 * that differ only in case.
 */
#include "platform/net/HTTPHeaderFields.h"

#include <algorithm>
#include <cctype>

namespace {

// The sizes must be compared first, since std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for a negative char.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Going through setValue merges repeats: {"A", "1"} then {"a", "2"} leaves one field, A with value
// 2.
HTTPHeaderFields::HTTPHeaderFields(std::initializer_list<Field> fields) {
    for (const auto& [name, value] : fields) setValue(value, name);
}

std::vector<HTTPHeaderFields::Field>::iterator HTTPHeaderFields::find(std::string_view name) {
    return std::find_if(fields_.begin(), fields_.end(), [&](const Field& field) { return sameName(field.first, name); });
}

std::vector<HTTPHeaderFields::Field>::const_iterator HTTPHeaderFields::find(std::string_view name) const {
    return std::find_if(fields_.begin(), fields_.end(), [&](const Field& field) { return sameName(field.first, name); });
}

std::optional<std::string> HTTPHeaderFields::valueForHTTPHeaderField(std::string_view name) const {
    const auto found = find(name);
    if (found == fields_.end()) return std::nullopt;
    return found->second;
}

void HTTPHeaderFields::setValue(std::optional<std::string> value, std::string_view name) {
    const auto found = find(name);
    if (!value) {
        if (found != fields_.end()) fields_.erase(found);
        return;
    }
    if (found != fields_.end()) {
        found->second = std::move(*value);
    } else {
        fields_.emplace_back(std::string(name), std::move(*value));
    }
}

void HTTPHeaderFields::addValue(std::string_view value, std::string_view name) {
    const auto found = find(name);
    if (found != fields_.end()) {
        // No space follows the comma: "a" then "b" gives "a,b".
        found->second += ",";
        found->second += value;
    } else {
        fields_.emplace_back(std::string(name), std::string(value));
    }
}

bool HTTPHeaderFields::remove(std::string_view name) {
    const auto found = find(name);
    if (found == fields_.end()) return false;
    fields_.erase(found);
    return true;
}
