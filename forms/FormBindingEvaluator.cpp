/*
 * Parses bind strings and acts on their items one after another. In the bind direction, bindItems
 * sends each item either to a generator or to the property setter; the generators empty their
 * target, build children from its template, attach them and bind each to its own piece of data.
 * Fetching runs the same parser and writes element values back. Only fetching catches exceptions:
 * when binding throws, the items before the failing one have already been applied.
 */
#include "forms/FormBindingEvaluator.h"


#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTextElement.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"

namespace {

// White space and line breaks (a plain test: bind strings are parsed for every row bound).
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's text and is valid only as long as that text. Text of
// white space alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Calls `item` with the element side and the data side of every item, in order. An item
// without ":" is logged and skipped; empty items (a trailing comma) are skipped quietly.
template <class Item>
void forEachItem(std::string_view bind, Item&& item) {
    // "title:name, value:count:x," calls item with ("title", "name") and ("value", "count"); after
    // the last comma nothing remains and the loop ends.
    while (!bind.empty()) {
        const auto comma = bind.find(',');
        std::string_view text = bind.substr(0, comma);
        bind = comma == std::string_view::npos ? std::string_view() : bind.substr(comma + 1);
        if (trimmed(text).empty()) continue;
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) {
            logLine(LocalizedStrings::fillFormat("Couldn't bind '%@': an item needs an element side and a data side separated by ':'",
                {Value(trimmed(text))}));
            continue;
        }
        std::string_view rest = text.substr(colon + 1);
        // Parts after a second ":" do not count.
        item(trimmed(text.substr(0, colon)), trimmed(rest.substr(0, rest.find(':'))));
    }
}

// What a collection enumerates: an array's items, a dictionary's keys; nothing otherwise.
Array itemsOf(const Value& collection) {
    if (collection.isArray()) return collection.asArray();
    Array keys;
    if (collection.isDictionary())
        for (const auto& [key, value] : collection.asDictionary()) keys.emplace_back(key);
    return keys;
}

}  // namespace

bool FormBindingEvaluator::stringIsEmpty(std::string_view string) { return trimmed(string).empty(); }

// The cast gives null for an element that is not a root, and "iterate" is then treated like an
// ordinary property name.
void FormBindingEvaluator::bindObject(FormElement& element, const Value& data) {
    bindItems(element, element.bind(), data, nullptr, dynamic_cast<FormRootElement*>(&element));
}

void FormBindingEvaluator::bindObject(FormSection& section, const Value& data) {
    bindItems(section, section.bind(), data, &section, nullptr);
}

// At most one of section and root is set by the callers, and it decides which generating items are
// recognised. Whatever is not recognised falls through to the property setter.
void FormBindingEvaluator::bindItems(Object& target, const std::string& bind, const Value& data, FormSection* section,
                                     FormRootElement* root) {
    if (stringIsEmpty(bind)) return;
    forEachItem(bind, [&](std::string_view elementSide, std::string_view dataSide) {
        const bool self = dataSide == "self";
        const std::string dataPath(dataSide);
        if (elementSide == "iterate" && section) {
            bindSectionToCollection(*section, valueForKeyPath(data, dataPath));
        } else if (elementSide == "iterate" && root) {
            bindRootElementToCollection(*root, self ? data : valueForKeyPath(data, dataPath));
        } else if (elementSide == "iterateproperties" && section) {
            bindSectionToProperties(*section, valueForKeyPath(data, dataPath));
        } else {
            FormRootBuilder::trySetProperty(std::string(elementSide), target, self ? data : valueForKeyPath(data, dataPath), false);
        }
    });
}

void FormBindingEvaluator::fetchValueFromObject(FormElement& element, Value& data) {
    if (element.bind().empty()) return;
    forEachItem(element.bind(), [&](std::string_view elementSide, std::string_view dataSide) {
        // Neither kind of item names a single value that could be written back.
        if (elementSide == "iterate" || dataSide == "self") return;
        const std::string dataPath(dataSide);
        // The try block sits inside the loop, so one failing item does not stop those after it.
        try {
            Value value = element.valueForKeyPath(std::string(elementSide));
            // A nil value is not written, so the data keeps what it had at that path.
            if (!value.isNil()) setValueForKeyPath(data, dataPath, value);
        } catch (const std::exception&) {
            logLine(LocalizedStrings::fillFormat("Couldn't set property %@ on object %@",
                                                 {Value(dataPath), Value(data.description())}));
        }
    });
}

void FormBindingEvaluator::bindSectionToCollection(FormSection& section, const Value& collection) {
    // Clearing first lets a section be bound again without doubling its rows.
    section.removeAllElements();
    auto addFixed = [&](const Array& descriptions) {
        for (const Value& description : descriptions) {
            if (FormElementPtr element = builder_.buildElementWithObject(description)) {
                // Added before it is bound, here and in the loops below, so that the row already
                // belongs to its section while its bindings run. A description the builder makes
                // nothing of is passed over.
                section.addElement(element);
                element->bindToObject(description);
            }
        }
    };
    addFixed(section.beforeTemplateElements());
    const Value elementTemplate(section.elementTemplate());
    // A dictionary yields its keys, so each row is bound to a key and not to the value;
    // bindSectionToProperties supplies both.
    for (const Value& item : itemsOf(collection)) {
        if (FormElementPtr element = builder_.buildElementWithObject(elementTemplate)) {
            section.addElement(element);
            element->bindToObject(item);
        }
    }
    addFixed(section.afterTemplateElements());
}

void FormBindingEvaluator::bindRootElementToCollection(FormRootElement& root, const Value& collection) {
    root.removeAllSections();
    const Value sectionTemplate(root.sectionTemplate());
    for (const Value& item : itemsOf(collection)) {
        if (FormSectionPtr section = builder_.buildSectionWithObject(sectionTemplate)) {
            root.addSection(section);
            section->bindToObject(item);
        }
    }
    // Counts sections, not items: the message also appears when the collection had items but the
    // builder made no section from them. The next binding removes it with the other sections.
    if (root.numberOfSections() == 0 && !root.emptyMessage().empty()) {
        auto section = std::make_shared<FormSection>();
        section->addElement(std::make_shared<FormTextElement>(root.emptyMessage()));
        root.addSection(section);
    }
}

void FormBindingEvaluator::bindSectionToProperties(FormSection& section, const Value& dictionary) {
    // The order of these checks matters: null returns before the rows are cleared, while another
    // value that is not a dictionary leaves the section empty.
    if (dictionary.isNull()) return;
    section.removeAllElements();
    if (!dictionary.isDictionary()) return;
    const Value elementTemplate(section.elementTemplate());
    for (const auto& [key, value] : dictionary.asDictionary()) {
        if (FormElementPtr element = builder_.buildElementWithObject(elementTemplate)) {
            section.addElement(element);
            // An entry "size" with value 3 binds its row to {"key": "size", "value": 3}, so a
            // template bound with "title:key,value:value" takes both.
            element->bindToObject(Value::dictionary({{"key", Value(key)}, {"value", value}}));
        }
    }
}
