/*
 * Builds the body of one bridge call from its fields. ToJSON() writes out what toDictionary()
 * returns, and toDictionary() sends each parameter through parameterForBody(), which swaps objects
 * for plain dictionaries. The property table gives access to the same fields by name.
 */
#include "bridge/SingleRequest.h"

#include "bridge/DictionaryConvertible.h"
#include "bridge/ResponseTable.h"
#include "foundation/JSONConverter.h"
#include "foundation/NSManagedObject+Operations.h"

namespace {

Value parameterForBody(const Value& parameter) {
    // The conversion is one level deep: a record held inside an array parameter is passed on
    // unconverted.
    if (!parameter.isObject()) return parameter;
    if (auto record = std::dynamic_pointer_cast<DictionaryConvertible>(parameter.asObject())) return Value(record->toDictionary());
    if (auto entity = parameter.asObjectOf<NSManagedObject>()) return Value(toDictionary(*entity));
    return parameter;
}

}  // namespace

const PropertyTable& SingleRequest::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<SingleRequest>(Object::classProperties())
            .property("Type", &SingleRequest::Type)
            .property("Method", &SingleRequest::Method)
            .property(
                "Parameters", [](const SingleRequest& r) { return r.Parameters ? Value(*r.Parameters) : Value(); },
                [](SingleRequest& r, const Value& parameters) {
                    // A list set by name lands in a new Array, so a MutableArray held from before
                    // no longer reaches this request. Assigning the field directly shares the list
                    // instead.
                    if (parameters.isNone()) r.Parameters = nullptr;
                    else if (parameters.isArray()) r.Parameters = std::make_shared<Array>(parameters.asArray());
                    else raiseInvalidPropertyValue(r, "Parameters", "T@\"NSMutableArray\"", parameters);
                },
                {.type = "T@\"NSMutableArray\""})
            .property("Id", &SingleRequest::Id)
            .property("table", &SingleRequest::table);
    return table;
}

Dictionary SingleRequest::toDictionary() const {
    Dictionary body;
    if (Type) body.set("Type", Value(*Type));
    if (Method) body.set("Method", Value(*Method));
    if (Id) body.set("Id", Value(*Id));
    Array parameters;
    if (Parameters) {
        parameters.reserve(Parameters->size());
        for (const auto& parameter : *Parameters) parameters.push_back(parameterForBody(parameter));
    }
    body.set("Parameters", Value(std::move(parameters)));
    return body;
}

// toDictionary() is virtual, so a subclass that extends the body gets its own version serialised
// here.
std::optional<std::string> SingleRequest::ToJSON() const { return JSONConverter::ToJSON(Value(toDictionary())); }
