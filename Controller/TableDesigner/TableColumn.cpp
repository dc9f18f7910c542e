/*
 * Publishes the column's fields by name on top of those Object publishes, which is how the column
 * form's values are copied into it.
 */
#include "Controller/TableDesigner/TableColumn.h"

const PropertyTable& TableColumn::classProperties() {
    // Built on the first call and shared after that. Each name is also the part after the colon in
    // the form's binds, such as "numberValue:length", so one renamed here must be renamed there
    // too.
    static const PropertyTable table = PropertyTable::declare<TableColumn>(Object::classProperties())
                                           .property("name", &TableColumn::name)
                                           .property("type", &TableColumn::type)
                                           .property("nullable", &TableColumn::nullable)
                                           .property("identity", &TableColumn::identity)
                                           .property("primarykey", &TableColumn::primarykey)
                                           .property("length", &TableColumn::length)
                                           .property("precision", &TableColumn::precision)
                                           .property("scale", &TableColumn::scale)
                                           .property("defaultvalue", &TableColumn::defaultvalue);
    return table;
}
