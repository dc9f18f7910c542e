#pragma once

// The server modules as the code they share sees them: one row per kind of saved server,
// with the numbers, ids and services that tell them apart. A module's own classes look their
// row up instead of repeating its literals.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeCaller.h"

struct ServerModule {
    using LogOn = void (*)(const ServerPtr& server, BridgeCaller::Delegate delegate,
                           BridgeCaller::ResponseHandler responseHnadler);

    std::string name;         // "MySql"
    std::int64_t type;        // the saved server's `type`
    std::string application;  // "APP_MYSQL"
    // The menu the home button returns to; "" when the module has none.
    std::string homeScreen;
    // BridgeCaller's log-on of the module: the handler hears only of a success.
    LogOn logOn;
    // The service that runs Query Studio's statements ("Execute"); "" for none.
    std::string scriptType;
    // The database, schema or owner statements run in: a column of the row selected on a
    // screen above the studio. No column: the module sends no context at all.
    std::string contextScreen;
    std::optional<std::string> contextColumn;

    // Every module, database modules first in the order of the product tiles.
    static const std::vector<ServerModule>& all();
    // The module of that application id; nullptr for none.
    static const ServerModule* forApplication(const std::string& application);
    // The module of that server type; nullptr for none.
    static const ServerModule* forType(std::int64_t type);
};
