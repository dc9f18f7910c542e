/*
 * Declares the keys by which a result column's fields are read and set, added to those of Object.
 */
#include "bridge/ResponseColumn.h"

const PropertyTable& ResponseColumn::classProperties() {
    // Being static, the table is built once, on the first call; later calls return a reference to
    // the same one.
    static const PropertyTable table = PropertyTable::declare<ResponseColumn>(Object::classProperties())
                                           .property("Name", &ResponseColumn::Name)
                                           .property("Header", &ResponseColumn::Header)
                                           .property("Type", &ResponseColumn::Type)
                                           .property("Length", &ResponseColumn::Length)
                                           .property("Order", &ResponseColumn::Order)
                                           .property("Hide", &ResponseColumn::Hide);
    return table;
}
