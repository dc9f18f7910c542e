/*
 * Builds, once and on top of Object's own table, the properties that can be read and written by
 * key; the parent is not among them and is reached through its accessors.
 */
#include "foundation/FileInfo.h"

#include "platform/foundation/PropertyTable.h"

const PropertyTable& FileInfo::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FileInfo>(Object::classProperties())
                                           .property("name", &FileInfo::name, &FileInfo::setName)
                                           .property("isDir", &FileInfo::isDir, &FileInfo::setIsDir)
                                           .property("fullName", &FileInfo::fullName, &FileInfo::setFullName);
    return table;
}

const PropertyTable& FileInfo::properties() const { return classProperties(); }
