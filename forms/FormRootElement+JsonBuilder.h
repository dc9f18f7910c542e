#pragma once

// Forms from JSON resources of the application bundle ("<name>.json"), built by
// FormRootBuilder. A resource that cannot be read or parsed is logged ("Couldn't read any
// data for JSON file named: <name>", "Parsing error: <error>") and gives an empty form.

#include <string>

#include "forms/FormRootElement.h"

// initWithJSONFile:andData: the form of the resource, bound to `data` when it is given.
FormRootElementPtr initWithJSONFile(const std::string& name, const Value& data = Value());
// initWithJSON:andData: the form of the description, bound to `data` when it is given.
FormRootElementPtr initWithJSON(const Value& description, const Value& data = Value());
// initWithJSONFile:andDataJSONFile: the form of one resource bound to the content of another
// (read without a log line).
FormRootElementPtr initWithJSONFileAndDataJSONFile(const std::string& name, const std::string& dataName);
// rootForJSON: and rootForJSON:withObject: (the object goes into the root's free slot; no binding).
FormRootElementPtr rootForJSON(const std::string& name);
FormRootElementPtr rootForJSON(const std::string& name, const Value& object);
