/*
 * Makes the fields of a table condition reachable by key, each key spelled as its field.
 */
#include "bridge/Filter.h"

const PropertyTable& Filter::classProperties() {
    // FilterExtended builds its table on this one, so a key added here appears there too.
    static const PropertyTable table = PropertyTable::declare<Filter>(Object::classProperties())
                                           .property("AndOr", &Filter::AndOr)
                                           .property("Header", &Filter::Header)
                                           .property("Operator", &Filter::Operator)
                                           .property("Value", &Filter::Value)
                                           .property("SQL", &Filter::SQL)
                                           .property("Column", &Filter::Column);
    return table;
}
