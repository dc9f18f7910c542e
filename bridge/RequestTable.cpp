/*
 * Declares the keys by which a matrix call's table is read and set, turning its filter and sort
 * objects into arrays and back.
 */
#include "bridge/RequestTable.h"

#include "bridge/WireObjects.h"

const PropertyTable& RequestTable::classProperties() {
    // Built on the first call and shared by all instances. The list setters assign only after the
    // whole array is converted, so an exception during conversion leaves the old list in place.
    static const PropertyTable table =
        PropertyTable::declare<RequestTable>(Object::classProperties())
            .property("Name", &RequestTable::Name)
            .property(
                "Filters", [](const RequestTable& t) { return wire::arrayOfObjects(t.Filters); },
                [](RequestTable& t, Array filters) { t.Filters = wire::objectsOfArray<Filter>(t, "Filters", filters); })
            .property(
                "Sorts", [](const RequestTable& t) { return wire::arrayOfObjects(t.Sorts); },
                [](RequestTable& t, Array sorts) { t.Sorts = wire::objectsOfArray<Sort>(t, "Sorts", sorts); })
            .property("Page", &RequestTable::Page)
            .property("PageSize", &RequestTable::PageSize);
    return table;
}
