/*
 * Ties the fields of a work item to their names in one property table. toDictionary() turns the
 * fields into named values, and the form's Save() passes the same table to classFromDictionary()
 * to write values back.
 */
#include "Controller/TFS/WorkItem.h"

#include "foundation/NSDictionary+RunTime.h"

const PropertyTable& WorkItem::classProperties() {
    // Built once, on first use, on top of the base class's properties. The names must match those
    // in the form's binds, such as "textValue:Title".
    static const PropertyTable table = PropertyTable::declare<WorkItem>(Object::classProperties())
                                           .property("Id", &WorkItem::Id)
                                           .property("Title", &WorkItem::Title)
                                           .property("Description", &WorkItem::Description)
                                           .property("AreaPath", &WorkItem::AreaPath)
                                           .property("IterationPath", &WorkItem::IterationPath)
                                           .property("State", &WorkItem::State)
                                           .property("Reason", &WorkItem::Reason)
                                           .property("AssignedTo", &WorkItem::AssignedTo)
                                           .property("Type", &WorkItem::Type)
                                           .property("Project", &WorkItem::Project);
    return table;
}

Dictionary WorkItem::toDictionary() const { return dictionaryFromClass(*this); }
