// The five database modules' screen tables against their transcription: every row, opened
// from a screen and from none, field by field; the bare record of an id no row names; and
// records that share nothing between calls.

#include <gtest/gtest.h>

#include <set>

#include "screens/ScreenConstants.h"
#include "tests/Controller/DatabaseModuleScreens.h"

namespace {

// The screen every row is opened from: it belongs to another application, so that the rows
// that take the opening screen's application show it, and has a key, so that the rows that
// read the opening screen's first key show which one.
BridgeScreenDataPtr makeOpener() {
    auto opener = std::make_shared<BridgeScreenData>();
    opener->id = "SCREEN_OPENER";
    opener->application = "APP_OPENER";
    opener->toSegue = SEGUE_MENU;
    opener->keyFields = {"OPENER_KEY", "OTHER_KEY"};
    return opener;
}

std::string joined(const Array& items) {
    std::string text;
    for (const Value& item : items) text += (text.empty() ? "" : ",") + item.stringValue();
    return text;
}

// What the transcribed row says the record holds when opened from `opener` (nullptr: from no
// screen), with `inheritedSegue` the opening node's next segue.
Fields expectedFields(const Value& row, const std::string& application, const std::string& recordClass,
                      const BridgeScreenData* opener, const std::string& inheritedSegue) {
    Fields fields = {{"class", recordClass}};
    const std::string openerId = opener ? opener->id : "";
    const std::string openerKey = opener && !opener->keyFields.empty() ? opener->keyFields.front() : "";
    auto recipe = [&](const Value& pairs) {
        std::string text;
        for (const Value& pair : pairs.asArray()) {
            std::string name = pair[0].stringValue();
            std::string screen = pair[1].stringValue();
            if (name == "@parentFirstKey") name = openerKey;
            if (screen == "@parent") screen = openerId;
            text += (text.empty() ? "" : ",") + name + "<-" + screen;
        }
        return text;
    };
    for (const auto& [name, value] : row.asDictionary()) {
        if (name == "applicationFromParent" || name == "withoutParent") continue;
        if (name == "buttonBits") {
            std::set<std::int64_t> ids;
            for (const Value& id : value.asArray()) ids.insert(id.intValue());
            EXPECT_EQ(ids.size(), value.count()) << row["id"].stringValue() << " lists a button twice";
            std::string text;
            for (std::int64_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
            fields[name] = text;
        } else if (name == "bridgeMethod" && value.isDictionary()) {
            bool parentIn = false;
            for (const Value& id : value["parentIn"].asArray()) parentIn |= id.stringValue() == openerId;
            fields[name] = (parentIn ? value["then"] : value["else"]).stringValue();
        } else if (name == "bridgeParameters" || name == "scriptParameters") {
            fields[name] = recipe(value);
        } else if (value.isArray()) {
            fields[name] = joined(value.asArray());
        } else if (value.isBool()) {
            if (value.asBool()) fields[name] = "YES";
        } else {
            fields[name] = value.stringValue();
        }
    }
    if (row["applicationFromParent"].boolValue()) {
        if (opener) fields["application"] = opener->application;
    } else {
        fields["application"] = application;
    }
    if (!fields.contains("toSegue") && !inheritedSegue.empty()) fields["toSegue"] = inheritedSegue;
    if (!opener && row["withoutParent"].isDictionary())
        for (const auto& [name, value] : row["withoutParent"].asDictionary()) {
            const std::string text = name == "bridgeParameters" ? recipe(value) : value.stringValue();
            if (text.empty()) fields.erase(name);
            else fields[name] = text;
        }
    for (auto it = fields.begin(); it != fields.end();) it = it->second.empty() ? fields.erase(it) : std::next(it);
    return fields;
}

TEST(ModuleScreenTables, EveryRowOpensTheRecordItsTranscriptionGives) {
    const std::map<std::string, std::size_t> rowCounts = {
        {APP_MYSQL, 25}, {APP_POSTGRESQL, 27}, {APP_SQLSERVER, 67}, {APP_ORACLE, 33}, {APP_DB2, 35}};
    OpeningChain chain(makeOpener());
    for (const Value& module : transcribedTables()["modules"].asArray()) {
        const std::string application = module["application"].stringValue();
        const std::string recordClass = module["record"].stringValue();
        const Array& rows = module["screens"].asArray();
        EXPECT_EQ(rows.size(), rowCounts.at(application)) << application;
        std::set<std::string> ids;
        for (const Value& row : rows) {
            const std::string id = row["id"].stringValue();
            SCOPED_TRACE(application + " " + id);
            EXPECT_TRUE(ids.insert(id).second) << "two rows for one id";
            const DatabaseModule& factory = databaseModule(application);

            BridgeScreenDataPtr opened = factory.GetScreen(id, chain.node);
            EXPECT_EQ(differences(databaseRecordFields(*opened),
                                  expectedFields(row, application, recordClass, chain.opener.get(), SEGUE_MENUS1)),
                      "")
                << "opened from a screen (field: actual | expected)";

            BridgeScreenDataPtr alone = factory.GetScreen(id, nullptr);
            EXPECT_EQ(differences(databaseRecordFields(*alone), expectedFields(row, application, recordClass, nullptr, "")), "")
                << "opened from no screen (field: actual | expected)";
        }
    }
}

// Only the id, the module's application and the opening node's next segue; an id of another
// module's table is unknown here too.
TEST(ModuleScreenTables, UnknownOrLowerCaseIdGivesTheBareRecord) {
    OpeningChain chain(makeOpener());
    for (const DatabaseModule& module : databaseModules()) {
        std::set<std::string> own;
        for (const Value& row : transcribedScreens(module.application)) own.insert(row["id"].stringValue());
        std::vector<std::string> unknown = {"SCREEN_NOT_IN_ANY_TABLE", "", "screen_query_studio", "Columns "};
        for (const std::string& id : own) {
            std::string lower = id;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower != id) unknown.push_back(lower);
        }
        for (const DatabaseModule& other : databaseModules())
            for (const Value& row : transcribedScreens(other.application))
                if (!own.contains(row["id"].stringValue())) unknown.push_back(row["id"].stringValue());

        for (const std::string& id : unknown) {
            SCOPED_TRACE(module.application + " \"" + id + "\"");
            BridgeScreenDataPtr opened = module.GetScreen(id, chain.node);
            Fields expected = {{"application", module.application}, {"toSegue", SEGUE_MENUS1}};
            if (!id.empty()) expected["id"] = id;
            Fields actual = databaseRecordFields(*opened);
            actual.erase("class");
            EXPECT_EQ(differences(actual, expected), "");

            Fields alone = databaseRecordFields(*module.GetScreen(id, nullptr));
            alone.erase("class");
            expected.erase("toSegue");
            EXPECT_EQ(differences(alone, expected), "");
        }
    }
}

// A screen changes its own record (it adds toolbar buttons, say); the next record of the same
// id must not see it.
TEST(ModuleScreenTables, RecordsShareNothingBetweenCalls) {
    OpeningChain chain(makeOpener());
    for (const DatabaseModule& module : databaseModules()) {
        for (const Value& row : transcribedScreens(module.application)) {
            const std::string id = row["id"].stringValue();
            SCOPED_TRACE(module.application + " " + id);
            BridgeScreenDataPtr first = module.GetScreen(id, chain.node);
            const Fields before = databaseRecordFields(*first);
            first->childscreen = "SCREEN_SWAPPED";
            first->buttonBits->setBit(44);
            first->keyFields.push_back("ADDED");
            first->bridgeParameters.setObject(Value("SCREEN_ADDED"), "ADDED");
            first->childScreens.push_back("SCREEN_ADDED");

            BridgeScreenDataPtr second = module.GetScreen(id, chain.node);
            EXPECT_NE(first, second);
            EXPECT_EQ(differences(databaseRecordFields(*second), before), "");

            // A changed record let go of comes back whole (it may be reused for the next
            // answer, of this id or another); a button set still held elsewhere keeps its bits.
            const std::weak_ptr<BridgeScreenData> released = first;
            const BitManagerPtr heldButtons = first->buttonBits;
            first->toolbarMethod = "changed:";
            first->searchbarBookmark = true;
            // Texts of the same length that differ in one character, at either end or inside.
            if (!first->title.empty()) first->title.back() ^= 1;
            if (!first->id.empty()) first->id[first->id.size() / 2] ^= 1;
            if (!first->brigeType.empty()) first->brigeType.front() ^= 1;
            // The added child taken out again: as many children, each one character off.
            first->childScreens.pop_back();
            for (std::string& child : first->childScreens) child.back() ^= 1;
            first.reset();
            second.reset();
            EXPECT_TRUE(released.expired());
            BridgeScreenDataPtr third = module.GetScreen(id, chain.node);
            EXPECT_EQ(differences(databaseRecordFields(*third), before), "");
            if (heldButtons) {
                EXPECT_TRUE(heldButtons->getBit(44));
                EXPECT_NE(third->buttonBits, heldButtons);
            }
        }
    }
}

}  // namespace
