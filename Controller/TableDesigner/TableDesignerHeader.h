#pragma once

// What the table designer's data controller asks of the designer screen: the table's name and
// schema as its header holds them. The screen hands itself to its data controller as it makes
// it. Main queue only.

#include <optional>
#include <string>

class TableDesignerHeader {
public:
    virtual ~TableDesignerHeader() = default;

    // The table's name as typed or shown.
    virtual std::string tableName() const = 0;
    // The schema the script goes to: the locked field's when editing, the picked one for a new
    // table; std::nullopt when there is none to take.
    virtual std::optional<std::string> selectedSchema() const = 0;
};
