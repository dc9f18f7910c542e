#include "bridge/ResponseRowColumn.h"

const PropertyTable& ResponseRowColumn::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<ResponseRowColumn>(Object::classProperties())
            .property("Column", &ResponseRowColumn::Column)
            // JSON null is no value, as an absent one.
            .property(
                "Value", [](const ResponseRowColumn& cell) -> const ::Value& { return cell.Value; },
                [](ResponseRowColumn& cell, const ::Value& value) { cell.Value = value.isNull() ? ::Value() : value; });
    return table;
}
