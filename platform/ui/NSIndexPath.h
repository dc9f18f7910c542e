#pragma once

// A place in a sectioned list: a section and an item (a row, in a table). Index paths order
// by section, then item. The platform's nil index path is an empty std::optional.

#include <compare>
#include <cstdint>
#include <string>

class NSIndexPath {
public:
    NSIndexPath() = default;
    static NSIndexPath indexPathForItem(std::int64_t item, std::int64_t section) { return NSIndexPath(section, item); }
    static NSIndexPath indexPathForRow(std::int64_t row, std::int64_t section) { return NSIndexPath(section, row); }

    std::int64_t section() const { return section_; }
    std::int64_t item() const { return item_; }
    std::int64_t row() const { return item_; }

    // "<NSIndexPath: {section, item}>" style, for messages.
    std::string description() const {
        return "{" + std::to_string(section_) + ", " + std::to_string(item_) + "}";
    }

    friend bool operator==(const NSIndexPath&, const NSIndexPath&) = default;
    friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;

private:
    NSIndexPath(std::int64_t section, std::int64_t item) : section_(section), item_(item) {}

    std::int64_t section_ = 0;
    std::int64_t item_ = 0;
};
