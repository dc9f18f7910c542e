#pragma once

// Small helpers shared by the engine's tests.

#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/mustache/MustacheTemplateRepository.h"
#include "reports/mustache/MustacheSectionTag.h"

// The rendering of a template text with the data, or "error: <message>".
inline std::string render(const std::string& text, const Value& data = Value()) {
    NSError error;
    auto compiled = MustacheTemplate::templateFromString(text, &error);
    if (!compiled) return "error: " + error.localizedDescription();
    auto rendering = compiled->renderObject(data, &error);
    if (!rendering) return "error: " + error.localizedDescription();
    return *rendering;
}

// The compile error of a template text ("" when it compiles).
inline std::string compileError(const std::string& text) {
    NSError error;
    auto compiled = MustacheTemplate::templateFromString(text, &error);
    return compiled ? std::string() : error.localizedDescription();
}

// A plain object read by key, with a declared property and one that raises when read.
class Person : public Object {
public:
    std::string name = "Ada";
    static const PropertyTable& classProperties() {
        static const PropertyTable table = PropertyTable::declare<Person>(Object::classProperties())
                                               .property("name", &Person::name)
                                               .property("broken", [](const Person&) -> std::string {
                                                   throw std::runtime_error("reader failed");
                                               }, nullptr);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }
};
