#pragma once

// The application's object model, "Stelvane": the entities Bridge and Server, and the fetch
// request template "ServersOfType" (Server, "type == $TYPE"). A new version number goes with
// every change of the entities, so that stores of the earlier version are migrated.

#include <cstdint>
#include <memory>

#include "platform/store/NSManagedObjectModel.h"

class StelvaneModel {
public:
    StelvaneModel() = delete;

    static constexpr const char* name = "Stelvane";
    static constexpr std::int64_t version = 1;

    static std::shared_ptr<NSManagedObjectModel> model();
};
