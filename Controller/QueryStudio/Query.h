#pragma once

// One statement handed from a Query Studio tab to the module that runs it.

#include <string>

#include "platform/foundation/Value.h"

struct Query {
    // The SQL text as the tab holds it.
    std::string query;
    // "S" when the statement returns no rows, else "N"; the bridge is given it unchanged.
    std::string nonquery;
    // Sent through the bridge only when set; the studio always sets it.
    bool isAsync = false;
    // The tab the statement came from, handed back with the reply.
    Value tag;
};
