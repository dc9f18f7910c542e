/*
 * Gives tests of the database modules their shared data: the table of screen factories, the
 * expected screens from a JSON fixture, and helpers to compare the two. A screen record is
 * flattened by databaseRecordFields into named texts, and differences sets these against the
 * expected ones. OpeningChain supplies the parent nodes that a screen needs when it is opened from
 * another. Lookups by application throw for an unknown name, so a misspelt one fails at once
 * instead of comparing nothing.
 */
#include "tests/Controller/DatabaseModuleScreens.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Controller/DB2/DB2ScreenFactory.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/Oracle/OracleScreenFactory.h"
#include "Controller/PostgreSql/PostgreSqlScreenFactory.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "screens/ScreenConstants.h"
#include "screens/SqlServerBridgeScreenData.h"
#include "tests/Controller/ModuleScreens.h"
#include "tests/support/TemporaryDirectory.h"

const std::vector<DatabaseModule>& databaseModules() {
    // Built on the first call and kept for the whole run, so the references that databaseModule
    // hands out stay valid.
    static const std::vector<DatabaseModule> modules = {
        {APP_MYSQL, &MySqlScreenFactory::GetScreen},
        {APP_POSTGRESQL, &PostgreSqlScreenFactory::GetScreen},
        {APP_SQLSERVER, &SqlServerScreenFactory::GetScreen},
        {APP_ORACLE, &OracleScreenFactory::GetScreen},
        {APP_DB2, &DB2ScreenFactory::GetScreen},
    };
    return modules;
}

const DatabaseModule& databaseModule(const std::string& application) {
    for (const DatabaseModule& module : databaseModules())
        if (module.application == application) return module;
    throw std::invalid_argument("no database module " + application);
}

const Value& transcribedTables() {
    // The fixture is read once. If the lambda throws, the static stays uninitialised, and the next
    // call tries again and reports the error anew.
    static const Value tables = [] {
        std::ifstream file(sourceDirectory() / "tests/fixtures/screens/module-screens.json");
        std::stringstream text;
        // A file that cannot be opened raises nothing here and just leaves the text empty.
        text << file.rdbuf();
        std::string error;
        Value parsed = Value::fromJSON(text.str(), &error);
        if (parsed.isNil()) throw std::runtime_error("module-screens.json: " + error);
        return parsed;
    }();
    return tables;
}

const Array& transcribedScreens(const std::string& application) {
    for (const Value& module : transcribedTables()["modules"].asArray())
        if (module["application"].stringValue() == application) return module["screens"].asArray();
    throw std::invalid_argument("no transcribed table for " + application);
}

Fields databaseRecordFields(const BridgeScreenData& record) {
    Fields fields = recordFields(record);
    // The class name takes the place of the kind, so records are told apart by their actual type.
    fields.erase("kind");
    fields["class"] = record.className();
    // The cast gives null for records of other types, which then get neither field. Empty values
    // are left out too, so the expected table has to list them only where they are set.
    if (auto sqlServer = dynamic_cast<const SqlServerBridgeScreenData*>(&record)) {
        if (sqlServer->scriptParameters.count() > 0) fields["scriptParameters"] = describeRecipe(sqlServer->scriptParameters);
        if (!sqlServer->helpCommand.empty()) fields["helpCommand"] = sqlServer->helpCommand;
    }
    return fields;
}

std::string differences(const Fields& actual, const Fields& expected) {
    Fields all = actual;
    // Inserting keeps the entries already there, so this yields every field name from either side
    // once. Its values are not used; both sides are looked up again below.
    all.insert(expected.begin(), expected.end());
    std::string text;
    for (const auto& [name, unused] : all) {
        const auto a = actual.find(name);
        const auto e = expected.find(name);
        // A field present on one side only is reported as well: a title "A" against an expected
        // "B" gives "title: A | B", and against none "title: A | (unset)". An empty result means
        // that the two agree.
        const std::string actualText = a == actual.end() ? "(unset)" : a->second;
        const std::string expectedText = e == expected.end() ? "(unset)" : e->second;
        if (actualText != expectedText) text += name + ": " + actualText + " | " + expectedText + "\n";
    }
    return text;
}

// Links two nodes, the opener's and a placeholder screen above it, so that code looking one level
// above the opener finds a screen there.
OpeningChain::OpeningChain(BridgeScreenDataPtr openerScreen)
    : before(std::make_shared<BridgeScreenData>()),
      opener(std::move(openerScreen)),
      beforeNode(std::make_shared<Parent>()),
      node(std::make_shared<Parent>()) {
    before->id = "SCREEN_BEFORE";
    before->toSegue = SEGUE_MENUS1;
    beforeNode->setScreen(before);
    // Reads the member, because the constructor's argument has already been moved from.
    node->setScreen(opener);
    node->setParent(beforeNode);
}
