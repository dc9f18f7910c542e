#pragma once

// The five database modules' screen factories, their transcribed tables
// (tests/fixtures/screens/module-screens.json) and a record written out field by field, for
// the tests of their screen tables.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "screens/BridgeScreenData.h"
#include "screens/Parent.h"

using ModuleFactory = std::function<BridgeScreenDataPtr(const std::string& screenId, const ParentPtr& parent)>;

struct DatabaseModule {
    std::string application;
    ModuleFactory GetScreen;
};

// MySQL, PostgreSQL, SQL Server, Oracle, DB2.
const std::vector<DatabaseModule>& databaseModules();
const DatabaseModule& databaseModule(const std::string& application);

// The transcription: {"modules": [{"application", "factory", "record", "screens": [...]}]}.
const Value& transcribedTables();
// The transcribed rows of one module.
const Array& transcribedScreens(const std::string& application);

// Every field of the record that is set, as text (recordFields of ModuleScreens.h), with the
// record's class and the SQL Server script recipe and help command.
using Fields = std::map<std::string, std::string>;
Fields databaseRecordFields(const BridgeScreenData& record);

// The fields that differ, one "field: actual | expected" line each; "" when none do.
std::string differences(const Fields& actual, const Fields& expected);

// A chain of two screens to open records from: the screen before the opening one has
// toSegue "Menus1", so the opening node's next segue is "Menus1".
struct OpeningChain {
    explicit OpeningChain(BridgeScreenDataPtr opener);
    BridgeScreenDataPtr before;
    BridgeScreenDataPtr opener;
    ParentPtr beforeNode;
    ParentPtr node;
};
