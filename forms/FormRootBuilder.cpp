/*
 * Turns a nested description into a tree of roots, sections and elements. Each build method makes
 * its object, by class name where a type is given, passes the description through updateObject,
 * and then builds the children. trySetProperty does the storing and chooses between word number,
 * translation and plain value. Errors stay local: a bad key or an unknown type is logged, and the
 * rest of the form is still built. The word table is shared by all builders and is created by
 * buildWithObject, so words become numbers only after that has run or initializeMappings was
 * called directly.
 */
#include "forms/FormRootBuilder.h"

#include <map>

#include "forms/FormClasses.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/ErrorLog.h"

namespace {

using Words = std::map<std::string, std::int64_t, std::less<>>;
using WordTable = std::map<std::string, Words, std::less<>>;

// The outer key is the property name and the inner key the word, both matched with exact case. Two
// words may share a number, as "ASCIICapable" and "Alphabet" both give 1.
WordTable makeWordTable() {
    const Words labelingPolicy{{"trimValue", 0}, {"trimTitle", 1}};
    return {
        {"presentationMode",
         {{"Normal", 0}, {"Popover", 1}, {"NavigationInPopover", 2}, {"ModalForm", 3}, {"ModalFullScreen", 4}, {"ModalPage", 5}}},
        {"autocapitalizationType", {{"None", 0}, {"Words", 1}, {"Sentences", 2}, {"AllCharacters", 3}}},
        {"autocorrectionType", {{"Default", 0}, {"No", 1}, {"Yes", 2}}},
        {"cellStyle", {{"Default", 0}, {"Value1", 1}, {"Value2", 2}, {"Subtitle", 3}}},
        {"keyboardType",
         {{"Default", 0}, {"ASCIICapable", 1}, {"Alphabet", 1}, {"NumbersAndPunctuation", 2}, {"URL", 3}, {"NumberPad", 4},
          {"PhonePad", 5}, {"NamePhonePad", 6}, {"EmailAddress", 7}, {"DecimalPad", 8}, {"Twitter", 9}}},
        {"keyboardAppearance", {{"Default", 0}, {"Alert", 1}}},
        {"indicatorViewStyle", {{"WhiteLarge", 0}, {"White", 1}, {"Gray", 2}}},
        {"accessoryType", {{"None", 0}, {"DisclosureIndicator", 1}, {"DetailDisclosureButton", 2}, {"Checkmark", 3}}},
        {"mode", {{"Time", 0}, {"Date", 1}, {"DateAndTime", 2}}},
        {"returnKeyType",
         {{"Default", 0}, {"Go", 1}, {"Google", 2}, {"Join", 3}, {"Next", 4}, {"Route", 5}, {"Search", 6}, {"Send", 7},
          {"Yahoo", 8}, {"Done", 9}, {"EmergencyCall", 10}}},
        {"labelingPolicy", labelingPolicy},
        {"source", {{"photoLibrary", 0}, {"camera", 1}, {"savedPhotosAlbum", 2}}},
    };
}

// Null until the first build; from then on the one table, never changed.
const WordTable* wordTable = nullptr;

// The build methods read these keys themselves, so updateObject must not pass them on as
// properties.
bool isReserved(std::string_view key) { return key == "type" || key == "sections" || key == "elements"; }

// Gives callers something to loop over in every case: a value that is not an array yields the
// shared empty one. The reference otherwise points into the description, which must outlive it.
const Array& arrayAt(const Value& description, std::string_view key) {
    static const Array none;
    const Value& value = description[key];
    return value.isArray() ? value.asArray() : none;
}

}  // namespace

// Types are found by name through NSClassFromString, so the form classes are registered before a
// build method can be called.
FormRootBuilder::FormRootBuilder() { registerFormClasses(); }

void FormRootBuilder::initializeMappings() {
    // Set once, inside the guarded first call, so that builds meeting here never write it twice.
    static const bool made = [] {
        // The table is complete before the pointer is set, and being static it outlives the
        // lambda, so the pointer stays valid.
        static const WordTable table = makeWordTable();
        wordTable = &table;
        return true;
    }();
    (void)made;
}

void FormRootBuilder::trySetProperty(const std::string& property, Object& target, const Value& value, bool localized) {
    // A binding expression is parsed and a type is looked up by name; a translation would change
    // what they mean.
    const bool translating = localized && property != "bind" && property != "type";
    if (value.isString()) {
        const WordTable* table = wordTable;
        // Without a table the iterator is only a placeholder. The next condition tests the table
        // first, so the placeholder is never compared.
        auto words = table ? table->find(property) : WordTable::const_iterator();
        // The word table takes precedence over translation: "Popover" for presentationMode stores
        // 1, while the same string for title is translated. A number given directly skips this
        // branch and is stored as it is.
        if (table && words != table->end()) {
            // "popover" in lower case is not found, so the property keeps its earlier value.
            auto word = words->second.find(value.asString());
            if (word == words->second.end()) {
                logLine(LocalizedStrings::fillFormat("Couldn't set property %@: '%@' is not one of its words",
                                                     {Value(property), value}));
                return;
            }
            target.setValueForKeyPath(property, Value(word->second));
        } else if (translating) {
            target.setValueForKeyPath(property, Value(LocalizedStrings::getLocalizedString(value.asString())));
        } else {
            target.setValueForKeyPath(property, value);
        }
    } else if (value.isArray()) {
        // Translating a copy leaves the caller's description unchanged, so it can be built from
        // again. Only strings directly in the array are translated; those in nested arrays or
        // dictionaries stay as they are.
        Value copy = value;
        if (translating)
            for (Value& item : copy.mutableArray())
                if (item.isString()) item = Value(LocalizedStrings::getLocalizedString(item.asString()));
        target.setValueForKeyPath(property, copy);
    } else if (value.isNull()) {
        target.setValueForKeyPath(property, Value());
    } else {
        target.setValueForKeyPath(property, value);
    }
}

// The try block is inside the loop, so keys after a failing one are still applied. Anything but a
// dictionary leaves the object untouched.
void FormRootBuilder::updateObject(Object& object, const Value& description) {
    if (!description.isDictionary()) return;
    for (const auto& [key, value] : description.asDictionary()) {
        if (isReserved(key)) continue;
        try {
            trySetProperty(key, object, value, true);
        } catch (const std::exception& exception) {
            // A description is data: one bad key costs that key, not the form.
            logLine(LocalizedStrings::fillFormat("Exception: %@", {Value(exception.what())}));
        }
    }
}

// The order matters: first the word table, so the root's own properties can use words, then the
// properties, then the sections in the order described. A section that can't be made is skipped
// and the next one is tried.
std::shared_ptr<FormRootElement> FormRootBuilder::buildWithObject(const Value& description) {
    initializeMappings();
    auto root = std::make_shared<FormRootElement>();
    updateObject(*root, description);
    for (const Value& section : arrayAt(description, "sections")) buildSectionWithObject(section, *root);
    return root;
}

std::shared_ptr<FormSection> FormRootBuilder::buildSectionWithObject(const Value& description) {
    std::shared_ptr<FormSection> section;
    const Value& type = description["type"];
    if (type.isNil()) {
        section = std::make_shared<FormSection>();
    } else {
        // The cast also rejects a name that belongs to some other kind of class, such as an
        // element, and that ends in the same log line.
        section = std::dynamic_pointer_cast<FormSection>(NSClassFromString(type.stringValue()).create());
        if (!section) {
            logLine(LocalizedStrings::fillFormat("Couldn't build section for type %@", {type}));
            return nullptr;
        }
    }
    updateObject(*section, description);
    return section;
}

std::shared_ptr<FormSection> FormRootBuilder::buildSectionWithObject(const Value& description, FormRootElement& root) {
    std::shared_ptr<FormSection> section = buildSectionWithObject(description);
    if (!section) return nullptr;
    // The section joins the root before its elements are built, so it already knows its root
    // element when they are added. An element that fails to build is left out without disturbing
    // its neighbours.
    root.addSection(section);
    for (const Value& element : arrayAt(description, "elements"))
        if (FormElementPtr built = buildElementWithObject(element)) section->addElement(built);
    return section;
}

std::shared_ptr<FormElement> FormRootBuilder::buildElementWithObject(const Value& description) {
    const Value& type = description["type"];
    auto element = std::dynamic_pointer_cast<FormElement>(NSClassFromString(type.stringValue()).create());
    if (!element) {
        logLine(LocalizedStrings::fillFormat("Couldn't build element for type %@", {type}));
        return nullptr;
    }
    updateObject(*element, description);
    // An element that is itself a root carries a form of its own. Its sections are built by the
    // same method as the top level's, which calls back here for their elements, so forms nest as
    // deeply as the description does.
    if (auto root = std::dynamic_pointer_cast<FormRootElement>(element); root && description["sections"].isArray())
        for (const Value& section : arrayAt(description, "sections")) buildSectionWithObject(section, *root);
    return element;
}
