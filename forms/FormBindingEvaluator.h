#pragma once

// Carries out bind strings in both directions. A bind string is a list of items separated
// by ","; each item is element-side ":" data-side (only the first two parts count, both are
// trimmed). The element side is a key path of the element, or "iterate" /
// "iterateproperties"; the data side is a key path of the data, or "self" for the data
// itself. Binding copies data values into the element (through FormRootBuilder's
// trySetProperty), fetching copies element values into the data; "iterate" generates
// sections or rows from a collection with the builder's templates.
//
// An evaluator keeps nothing between calls; each binding makes its own.

#include <string>
#include <string_view>

#include "forms/FormRootBuilder.h"
#include "platform/foundation/Value.h"

class FormElement;
class FormSection;
class FormRootElement;

class FormBindingEvaluator {
public:
    FormBindingEvaluator() = default;

    // Bind direction. A name the element or the data lacks raises the platform's
    // undefined-key exception to the caller: bind strings are written with their forms.
    void bindObject(FormElement& element, const Value& data);
    void bindObject(FormSection& section, const Value& data);
    // Fetch direction: every failing item is logged ("Couldn't set property ...") and skipped.
    void fetchValueFromObject(FormElement& element, Value& data);

    // The section's rows: the fixed rows before, one row per item from the element template,
    // the fixed rows after; each bound to its description or item.
    void bindSectionToCollection(FormSection& section, const Value& collection);
    // The root's sections, one per item from the section template; a collection that gives
    // none shows the root's emptyMessage in one text row, when it has one.
    void bindRootElementToCollection(FormRootElement& root, const Value& collection);
    // One row per key of the dictionary, bound to {"key": key, "value": value}. Null leaves
    // the rows as they are.
    void bindSectionToProperties(FormSection& section, const Value& dictionary);

    // True for an empty string and one of white space and line breaks only.
    static bool stringIsEmpty(std::string_view string);

private:
    void bindItems(Object& target, const std::string& bind, const Value& data, FormSection* section, FormRootElement* root);

    FormRootBuilder builder_;
};
