#include "forms/FormTextElement.h"

#include "platform/foundation/KeyValueCoding.h"

const PropertyTable& FormTextElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormTextElement>(FormRootElement::classProperties())
                                           .property("text", &FormTextElement::text, &FormTextElement::setText);
    return table;
}

void FormTextElement::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    ::setValueForKey(data, key(), text_ ? Value(*text_) : Value());
}
