/*
 * Gives each newly made filter its identifier and adds the typed values to the keys of Filter.
 */
#include "bridge/FilterExtended.h"

#include "platform/foundation/NSUUID.h"

FilterExtended::FilterExtended() : id(NSUUID().UUIDString()) {}

const PropertyTable& FilterExtended::classProperties() {
    // Starts from Filter's table, so keys such as Column work here too. yesnoValue and
    // numericValue state NSNumber because their C++ type, Value, does not say what they hold.
    static const PropertyTable table = PropertyTable::declare<FilterExtended>(Filter::classProperties())
                                           .property("id", &FilterExtended::id)
                                           .property("textValue", &FilterExtended::textValue)
                                           .property("dateValue", &FilterExtended::dateValue)
                                           .property("yesnoValue", &FilterExtended::yesnoValue, {.type = "T@\"NSNumber\""})
                                           .property("numericValue", &FilterExtended::numericValue, {.type = "T@\"NSNumber\""});
    return table;
}
