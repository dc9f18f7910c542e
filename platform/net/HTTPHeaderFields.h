#pragma once

// The header fields of a URL request or response: kept in the order they were first set,
// looked up without regard to case. A field set again keeps its first spelling and place.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HTTPHeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaderFields() = default;
    HTTPHeaderFields(std::initializer_list<Field> fields);

    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    // Sets or replaces; std::nullopt removes the field.
    void setValue(std::optional<std::string> value, std::string_view name);
    // Appends to an existing value with "," as the platform does, else sets.
    void addValue(std::string_view value, std::string_view name);
    bool remove(std::string_view name);

    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }
    const std::vector<Field>& fields() const { return fields_; }
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }

    friend bool operator==(const HTTPHeaderFields&, const HTTPHeaderFields&) = default;

private:
    std::vector<Field>::iterator find(std::string_view name);
    std::vector<Field>::const_iterator find(std::string_view name) const;

    std::vector<Field> fields_;
};
