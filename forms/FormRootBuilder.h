#pragma once

// Builds form trees from descriptions (dictionaries and arrays, as read from JSON), and owns
// the one routine that stores a described or bound value into an element's property.
//
// A description is a dictionary: "type" names the class to make (required for elements; a
// section without it is a FormSection; the top level is always a FormRootElement),
// "sections" and "elements" hold the children, and every other key is a property set with
// trySetProperty, translated. Platform enumerations may be named by word ("Popover",
// "EmailAddress", "Done") for the properties of the word table, which the first build of
// the process creates.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class Object;
class FormElement;
class FormSection;
class FormRootElement;

class FormRootBuilder {
public:
    FormRootBuilder();

    // Stores `value` at key path `property` of `target`:
    //   a string    the word table's number when the table exists and lists the property (a
    //               word it does not know is logged and stores nothing); else, localized,
    //               its translation; else itself
    //   an array    a copy, its strings translated when localized
    //   null        nil
    //   anything else, itself
    // Translation is off for "bind" and "type". A property the target lacks raises the
    // platform's undefined-key exception.
    static void trySetProperty(const std::string& property, Object& target, const Value& value, bool localized);

    // Every key of the description but "type", "sections" and "elements", in order, translated.
    // A key the object lacks, or a value it cannot take, is logged and skipped.
    void updateObject(Object& object, const Value& description);

    // A new root from the description (anything but a dictionary gives an empty root).
    std::shared_ptr<FormRootElement> buildWithObject(const Value& description);
    // Makes the section, adds it to the root and builds its elements; nullptr (logged) when
    // "type" names no section class.
    std::shared_ptr<FormSection> buildSectionWithObject(const Value& description, FormRootElement& root);
    // Makes and configures a section without adding it or building its elements.
    std::shared_ptr<FormSection> buildSectionWithObject(const Value& description);
    // Makes and configures an element, and the sub-form of a root kind; nullptr (logged)
    // when "type" names no element class.
    std::shared_ptr<FormElement> buildElementWithObject(const Value& description);

    // Creates the word table, once per process.
    static void initializeMappings();
};
