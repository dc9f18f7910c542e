/*
 * Reads a form description from a bundled JSON file, builds the form and binds data to it when
 * there is some. The entry points that take a file name all end in initWithJSON. A failed read or
 * parse travels on as a nil description, from which the builder makes an empty root, so callers
 * receive a root in that case too.
 */
#include "forms/FormRootElement+JsonBuilder.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "forms/FormRootBuilder.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"

namespace {

// nullopt means the file is absent, can't be opened or failed while being read. An empty file is
// not a failure here: it gives an empty string, which goes on to the parser.
std::optional<std::string> readResource(const std::string& name) {
    std::optional<std::string> path = NSBundle::mainBundle().pathForResource(name, "json");
    if (!path) return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

FormRootElementPtr initWithJSON(const Value& description, const Value& data) {
    FormRootElementPtr root = FormRootBuilder().buildWithObject(description);
    // Binding comes after the build because it walks the sections the build has made.
    if (!data.isNil()) root->bindToObject(data);
    return root;
}

FormRootElementPtr initWithJSONFile(const std::string& name, const Value& data) {
    std::optional<std::string> text = readResource(name);
    Value description;
    if (!text) {
        logLine(LocalizedStrings::fillFormat("Couldn't read any data for JSON file named: %@", {Value(name)}));
    } else {
        NSError error;
        description = Value::fromJSON(*text, &error);
        if (description.isNil()) logLine(LocalizedStrings::fillFormat("Parsing error: %@", {Value(error.description())}));
    }
    return initWithJSON(description, data);
}

FormRootElementPtr initWithJSONFileAndDataJSONFile(const std::string& name, const std::string& dataName) {
    Value data;
    // If the data can't be read, it stays nil and the form is built without binding.
    if (std::optional<std::string> text = readResource(dataName)) data = Value::fromJSON(*text);
    return initWithJSONFile(name, data);
}

FormRootElementPtr rootForJSON(const std::string& name) { return initWithJSONFile(name); }

FormRootElementPtr rootForJSON(const std::string& name, const Value& object) {
    FormRootElementPtr root = rootForJSON(name);
    root->setObject(object);
    return root;
}
