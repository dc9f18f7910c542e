#pragma once

// A TFS work item as the work-item form edits it and the bridge receives it: ten texts, each
// unset until given. It goes into a call's parameters as a JSON object of the texts that are
// set, keyed by their names.

#include <memory>
#include <optional>
#include <string>

#include "bridge/DictionaryConvertible.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class WorkItem;
using WorkItemPtr = std::shared_ptr<WorkItem>;

class WorkItem : public Object, public DictionaryConvertible {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }
    std::string className() const override { return "WorkItem"; }

    // Every property that has a value, by name.
    Dictionary toDictionary() const override;

    std::optional<std::string> Id;
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    std::optional<std::string> AreaPath;
    std::optional<std::string> IterationPath;
    std::optional<std::string> State;
    std::optional<std::string> Reason;
    std::optional<std::string> AssignedTo;
    std::optional<std::string> Type;
    std::optional<std::string> Project;
};
