// The five database modules' screens as a person reaches them: each module's screen table
// walked as a graph from its saved-server list, through the application's registry, the way
// the screens open their children: a row's disclosure by the screen's segue, a menu's tiles,
// and the screens the toolbar's actions open. Every screen id of the table is reached but the
// few listed with their reason, and every list finds the rows its parameters read on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "Controller/TableDesigner/TableDesign.h"
#include "app/ApplicationEntry.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/DatabaseModuleScreens.h"

namespace {

// Screens of the tables that no person can open, and why.
const std::map<std::string, std::string> kUnreachable = {
    {SCREEN_QUERY_DATABASE, "opened only by the segue \"Query\", which no screen performs"},
};

// Parameters whose screen is not on the way to the list that reads them, and why.
const std::set<std::pair<std::string, std::string>> kParametersLeftOut = {
    // The server's logins lie outside any database: "GetLogin" goes without one.
    {"SCREEN_SQLSERVER_SECURITY_LOGIN_ID", "Database"},
};

// The segues that push a grid; "QUERY_STUDIO" and "Query" push the query screens instead,
// whatever child the screen names.
bool pushesAGrid(const std::string& segue) { return segue == SEGUE_MENU || segue == SEGUE_MENUS1; }

// The screens a screen's toolbar buttons open, beside the table designers.
struct ButtonScreen {
    const char* application;  // nullptr: every module
    std::int64_t button;
    const char* screen;
};
constexpr ButtonScreen kButtonScreens[] = {
    {nullptr, 5, SCREEN_QUERY_STUDIO},  // query
    {nullptr, 8, SCREEN_QUERY_STUDIO},  // script
    {APP_ORACLE, 10, "SCREEN_ORACLE_DEPENDENCY"},
    {APP_ORACLE, 11, "SCREEN_ORACLE_REFERENCE"},
};

bool hasButton(const ScreenData& screen, std::int64_t button) {
    return screen.buttonBits && screen.buttonBits->getBit(button);
}

// The ids a person opens from `screen`.
std::vector<std::string> opened(const BridgeScreenData& screen) {
    std::vector<std::string> ids;
    if (screen.disclosure) {
        if (screen.toSegue == SEGUE_QUERY_STUDIO) ids.push_back(SCREEN_QUERY_STUDIO);
        else if (screen.toSegue == SEGUE_QUERY) ids.push_back(SCREEN_QUERY_DATABASE);
        else if (pushesAGrid(screen.toSegue) && screen.contentismenu)
            ids.insert(ids.end(), screen.childScreens.begin(), screen.childScreens.end());
        else if (pushesAGrid(screen.toSegue) && !screen.childscreen.empty()) ids.push_back(screen.childscreen);
    }
    for (const ButtonScreen& action : kButtonScreens)
        if ((!action.application || screen.application == action.application) && hasButton(screen, action.button))
            ids.push_back(action.screen);
    for (const TableDesign& design : TableDesign::all())
        if (screen.id == design.tablesScreen && (hasButton(screen, 1) || hasButton(screen, 2) || hasButton(screen, 30)))
            ids.push_back(design.designerScreen);
    return ids;
}

// One module walked from its saved-server list, below the bridges and the product tiles as a
// log-on reaches it. Holds every record and node of the way, which the nodes only point to.
class Walk {
public:
    Walk(StelvaneAppDelegate& delegate, const std::string& savedServers) : delegate_(delegate) {
        ParentPtr bridges = node(delegate_.GetScreen(SCREEN_BRIDGE, nullptr), nullptr);
        ParentPtr products = node(delegate_.GetScreen(SCREEN_HOME, bridges), bridges);
        auto servers = delegate_.GetScreen(savedServers, products);
        records_.push_back(servers);
        application_ = servers->application;
        // A log-on follows the list's segue to its child.
        reach(servers->childscreen, node(servers, products));
        while (!waiting_.empty()) {
            auto [screen, below] = waiting_.front();
            waiting_.pop_front();
            ParentPtr own = node(screen, below);
            for (const std::string& id : opened(*screen)) reach(id, own);
        }
    }

    // Each id reached, with the ids of the screens above it, nearest first.
    const std::map<std::string, std::vector<std::string>>& reached() const { return reached_; }
    // Each screen reached, as it was built on the way.
    const std::map<std::string, BridgeScreenDataPtr>& records() const { return byId_; }

private:
    ParentPtr node(const ScreenDataPtr& screen, const ParentPtr& below) {
        auto made = std::make_shared<Parent>();
        made->setScreen(screen);
        made->setParent(below);
        nodes_.push_back(made);
        return made;
    }

    void reach(const std::string& id, const ParentPtr& from) {
        if (reached_.contains(id)) return;
        auto screen = std::dynamic_pointer_cast<BridgeScreenData>(delegate_.GetScreen(id, from));
        // Only the module's own screens are walked.
        if (!screen || screen->application != application_) return;
        std::vector<std::string> above;
        for (ParentPtr at = from; at; at = at->parent())
            if (ScreenDataPtr screenAbove = at->screen()) above.push_back(screenAbove->id);
        reached_[id] = above;
        byId_[id] = screen;
        records_.push_back(screen);
        waiting_.emplace_back(screen, from);
    }

    StelvaneAppDelegate& delegate_;
    std::string application_;
    std::vector<ScreenDataPtr> records_;
    std::vector<ParentPtr> nodes_;
    std::deque<std::pair<BridgeScreenDataPtr, ParentPtr>> waiting_;
    std::map<std::string, std::vector<std::string>> reached_;
    std::map<std::string, BridgeScreenDataPtr> byId_;
};

const std::map<std::string, std::string> kSavedServers = {
    {APP_MYSQL, SCREEN_MYSQL_SERVER},   {APP_POSTGRESQL, SCREEN_POSTGRESQL_SERVER}, {APP_SQLSERVER, SCREEN_SQLSERVER},
    {APP_ORACLE, SCREEN_ORACLE_SERVER}, {APP_DB2, SCREEN_DB2_SERVER},
};

TEST(ModuleScreenPaths, EveryScreenOfTheTablesIsReachedFromTheSavedServers) {
    auto delegate = ApplicationEntry::makeDelegate();
    for (const DatabaseModule& module : databaseModules()) {
        SCOPED_TRACE(module.application);
        Walk walk(*delegate, kSavedServers.at(module.application));
        std::map<std::string, std::string> unreached;
        for (const Value& row : transcribedScreens(module.application)) {
            const std::string id = row["id"].stringValue();
            if (walk.reached().contains(id)) {
                EXPECT_FALSE(kUnreachable.contains(id)) << id << " is reached: take it off the list";
            } else {
                unreached[id] = kUnreachable.contains(id) ? kUnreachable.at(id) : "reached by no way";
            }
        }
        EXPECT_EQ(unreached, kUnreachable);
    }
}

// A list's parameter is left out of its call when the screen it reads is not above it, and
// the values after it move forward: the way a person takes must pass every screen it reads.
TEST(ModuleScreenPaths, EveryParameterFindsItsScreenOnTheWay) {
    auto delegate = ApplicationEntry::makeDelegate();
    for (const DatabaseModule& module : databaseModules()) {
        Walk walk(*delegate, kSavedServers.at(module.application));
        for (const auto& [id, screen] : walk.records()) {
            const std::vector<std::string>& above = walk.reached().at(id);
            for (const auto& [name, source] : screen->bridgeParameters) {
                const std::string from = source.stringValue();
                const bool found = from == id || std::find(above.begin(), above.end(), from) != above.end();
                if (kParametersLeftOut.contains({id, name})) {
                    EXPECT_FALSE(found) << id << " finds " << name << ": take it off the list";
                    continue;
                }
                std::string way;
                for (auto it = above.rbegin(); it != above.rend(); ++it) way += *it + " > ";
                EXPECT_TRUE(found) << module.application << " " << id << " reads " << name << " from " << from
                                   << ", not on the way " << way << id;
            }
        }
    }
}

// The menus a log-on and the rows open: the module's home where it has one, the database,
// schema and user menus from their rows, and each table's menu from its row.
TEST(ModuleScreenPaths, RowsOpenTheirObjectsMenus) {
    struct Case {
        std::string application;
        std::string menu;
        std::string openedFrom;
    };
    const std::vector<Case> cases = {
        {APP_MYSQL, "SCREEN_MYSQL_HOME", SCREEN_MYSQL_SERVER},
        {APP_MYSQL, "SCREEN_MYSQL_DATABASE", "SCREEN_MYSQL_DATABASES"},
        {APP_MYSQL, "SCREEN_MYSQL_TABLE_HOME", "SCREEN_MYSQL_TABLE"},
        {APP_POSTGRESQL, "SCREEN_POSTGRESQL_HOME", SCREEN_POSTGRESQL_SERVER},
        {APP_POSTGRESQL, "SCREEN_POSTGRESQL_SCHEMA_HOME", "SCREEN_POSTGRESQL_SCHEMA"},
        {APP_POSTGRESQL, "SCREEN_POSTGRESQL_TABLE_HOME", "SCREEN_POSTGRESQL_SCHEMA_TABLE"},
        {APP_SQLSERVER, "SCREEN_SQLSERVER_HOME", SCREEN_SQLSERVER},
        {APP_SQLSERVER, "SCREEN_SQLSERVER_DATABASE_HOME", "SCREEN_SQLSERVER_DATABASES"},
        {APP_SQLSERVER, "SCREEN_SQLSERVER_TABLE_HOME_ID", "SCREEN_SQLSERVER_DATABASE_TABLE"},
        {APP_ORACLE, "SCREEN_ORACLE_USER_HOME", "SCREEN_ORACLE_USERS"},
        {APP_ORACLE, "SCREEN_ORACLE_TABLE_HOME", "SCREEN_ORACLE_TABLE"},
        {APP_DB2, "SCREEN_DB2_SCHEMA_HOME", "SCREEN_DB2_SCREEN_DB2_SCHEMA"},
        {APP_DB2, "SCREEN_DB2_TABLE_HOME", "SCREEN_DB2_TABLE"},
    };
    auto delegate = ApplicationEntry::makeDelegate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application + " " + c.menu);
        Walk walk(*delegate, kSavedServers.at(c.application));
        ASSERT_TRUE(walk.reached().contains(c.menu));
        const std::vector<std::string>& above = walk.reached().at(c.menu);
        ASSERT_FALSE(above.empty());
        EXPECT_EQ(above.front(), c.openedFrom);
    }
}

// A screen titled from the row it was opened from (a menu between them passed over) shows
// that row's column: one of the opening list's keys, which its rows carry, or the saved
// server's name.
TEST(ModuleScreenPaths, EveryTitleReadsAColumnOfTheRowThatOpenedIt) {
    auto delegate = ApplicationEntry::makeDelegate();
    for (const DatabaseModule& module : databaseModules()) {
        const std::string savedServers = kSavedServers.at(module.application);
        Walk walk(*delegate, savedServers);
        for (const auto& [id, screen] : walk.records()) {
            if (screen->titleField.empty()) continue;
            SCOPED_TRACE(module.application + " " + id);
            const std::vector<std::string>& above = walk.reached().at(id);
            ASSERT_FALSE(above.empty());
            std::string opener = above.front();
            if (walk.records().contains(opener) && walk.records().at(opener)->contentismenu) {
                ASSERT_GE(above.size(), 2u);
                opener = above[1];
            }
            if (opener == savedServers) {
                EXPECT_EQ(screen->titleField, "name");
                continue;
            }
            const std::vector<std::string>& keys = walk.records().at(opener)->keyFields;
            EXPECT_NE(std::find(keys.begin(), keys.end(), screen->titleField), keys.end())
                << screen->titleField << " is no key of " << opener;
        }
    }
}

}  // namespace
