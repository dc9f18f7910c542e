/*
 * Registers the three fields of a sort key by name on top of Object's own table, built once on
 * first use.
 */
#include "bridge/Sort.h"

const PropertyTable& Sort::classProperties() {
    static const PropertyTable table = PropertyTable::declare<Sort>(Object::classProperties())
                                           .property("Header", &Sort::Header)
                                           .property("Ascending", &Sort::Ascending)
                                           .property("Column", &Sort::Column);
    return table;
}
