/*
 * Fills a section with rows made by the binding evaluator, and adds a placeholder row when the
 * bound collection exists but is empty. To tell empty from absent, it reads the bind string a
 * second time by itself, after the evaluator has produced no rows.
 */
#include "forms/FormDynamicDataSection.h"

#include "forms/FormBindingEvaluator.h"
#include "forms/FormEmptyListElement.h"
#include "forms/FormLoadingElement.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/StringFormat.h"

namespace {

std::string trimmedPart(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t begin = text.find_first_not_of(space);
    // Text of nothing but blanks gives an empty string; without this check substr would throw on
    // the missing start.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// The collection named by the last "iterate" item of the bind string; nullopt when there is
// no such item or the data has nothing there.
std::optional<Value> iteratedCollection(const std::string& bind, const Value& data) {
    std::optional<Value> found;
    std::size_t start = 0;
    // After the last item start is set to one past the size, which ends the loop:
    // "iterate:servers" has 15 characters, so start becomes 16.
    while (start <= bind.size()) {
        std::size_t comma = bind.find(',', start);
        std::string item = bind.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? bind.size() + 1 : comma + 1;
        std::size_t colon = item.find(':');
        if (colon == std::string::npos || trimmedPart(item.substr(0, colon)) != "iterate") continue;
        std::string path = trimmedPart(item.substr(colon + 1));
        // A further colon ends the path: "iterate:items:row" looks up "items".
        path = path.substr(0, path.find(':'));
        Value value;
        try {
            value = path == "self" ? data : valueForKeyPath(data, trimmedPart(path));
        } catch (const NSException& exception) {
            // Data that does not answer the path has no collection there.
            if (exception.name() != NSUndefinedKeyException) throw;
        }
        // A later iterate item replaces an earlier result, even with nothing.
        found = value.isNil() ? std::nullopt : std::optional<Value>(value);
    }
    return found;
}

}  // namespace

FormDynamicDataSection::FormDynamicDataSection() { addInitialElement(std::make_shared<FormLoadingElement>()); }

FormDynamicDataSection::FormDynamicDataSection(std::string title) : FormSection(std::move(title)) {}

const PropertyTable& FormDynamicDataSection::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormDynamicDataSection>(FormSection::classProperties())
            .property("emptyMessage", &FormDynamicDataSection::emptyMessage, &FormDynamicDataSection::setEmptyMessage);
    return table;
}

void FormDynamicDataSection::bindToObject(const Value& data) {
    // Old rows go first, the loading row or placeholder included, so that an empty list after the
    // evaluator has run means no row was made.
    removeAllElements();
    FormBindingEvaluator().bindObject(*this, data);
    if (!elements().empty()) return;
    std::optional<Value> collection = iteratedCollection(bind(), data);
    // A missing collection leaves the section without rows and without the placeholder.
    if (!collection) return;
    // Just arrays and dictionaries can count as empty; any other value gets no placeholder.
    const bool empty = (collection->isArray() && collection->asArray().empty()) ||
                       (collection->isDictionary() && collection->asDictionary().empty());
    if (!empty) return;
    auto placeholder = std::make_shared<FormEmptyListElement>();
    placeholder->setTitle(emptyMessage_);
    addElement(placeholder);
}
