// The screen tables of the Windows, TFS, Visual Studio and Access modules: every field of
// every record against a transcription made separately from the same tables, the records of
// ids the modules do not know, and the records that take something from the screen they are
// asked under.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bridge/ResponseRow.h"
#include "bridge/ResponseTable.h"
#include "screens/BaseDataController.h"
#include "tests/Controller/ModuleScreens.h"

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* PARENT_ID = "SCREEN_PARENT";

// A node of a module's screen, below one whose segue is "Menus1": its next segue is "Menus1",
// not its own "Menu".
struct Chain {
    explicit Chain(const std::string& application, const std::string& id = PARENT_ID) {
        above->toSegue = SEGUE_MENUS1;
        aboveNode->setScreen(above);
        screen->application = application;
        screen->id = id;
        screen->toSegue = SEGUE_MENU;
        node->setScreen(screen);
        node->setParent(aboveNode);
    }
    ScreenDataPtr above = std::make_shared<ScreenData>();
    ParentPtr aboveNode = std::make_shared<Parent>();
    ScreenDataPtr screen = std::make_shared<ScreenData>();
    ParentPtr node = std::make_shared<Parent>();
};

std::string joinValues(const Value& list, bool sortNumbers = false) {
    std::vector<std::string> items;
    std::vector<std::int64_t> numbers;
    for (const Value& item : list.asArray()) {
        if (sortNumbers) numbers.push_back(item.intValue());
        else items.push_back(item.stringValue());
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::int64_t number : numbers) items.push_back(std::to_string(number));
    return join(items);
}

// The transcribed record as the fields the factory's record should show, asked under a node
// with that id and next segue (no node: empty id and segue).
Fields expectedFields(const Value& transcribed, const std::string& application, const std::string& parentId,
                      const std::string& nextSegue) {
    Fields fields = {{"kind", "BridgeScreenData"}, {"application", application}};
    if (!nextSegue.empty()) fields["toSegue"] = nextSegue;
    for (const auto& [key, value] : transcribed.asDictionary()) {
        if (key == "bridgeParameters") {
            std::vector<std::string> entries;
            for (const Value& entry : value.asArray()) {
                const std::string ancestor = entry[1].stringValue() == "$parent.id" ? parentId : entry[1].stringValue();
                entries.push_back(entry[0].stringValue() + "<-" + ancestor);
            }
            if (!entries.empty()) fields[key] = join(entries);
        } else if (key == "buttonBits") {
            fields[key] = joinValues(value, true);
        } else if (value.isArray()) {
            fields[key] = joinValues(value);
        } else if (value.isBool()) {
            if (value.boolValue()) fields[key] = "YES";
        } else {
            fields[key] = value.stringValue();
        }
    }
    return fields;
}

// Every transcribed record of the module, asked under a node of the module and with no node.
void compareEveryRecord(const ModuleScreens& module, std::size_t expectedCount) {
    const Array transcribed = module.transcribed();
    ASSERT_EQ(transcribed.size(), expectedCount);
    std::set<std::string> ids;
    Chain chain(module.application);
    for (const Value& record : transcribed) {
        const std::string id = record["id"].stringValue();
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.insert(id).second) << "transcribed twice";
        for (const bool underNode : {true, false}) {
            const ParentPtr parent = underNode ? chain.node : nullptr;
            ScreenDataPtr made = module.GetScreen(id, parent);
            ASSERT_TRUE(made);
            EXPECT_TRUE(module.isModuleRecord(*made));
            EXPECT_EQ(recordFields(*made), expectedFields(record, module.application, underNode ? PARENT_ID : "",
                                                          underNode ? SEGUE_MENUS1 : ""))
                << (underNode ? "under a node" : "without a node");
        }
    }
}

TEST(ScreenTables, EveryFieldOfEveryRecord) {
    compareEveryRecord(moduleScreens(APP_WINDOWS), 25);
    compareEveryRecord(moduleScreens(APP_TFS), 28);
}

TEST(VisualStudioScreens, EveryField) { compareEveryRecord(moduleScreens(APP_VISUALSTUDIO), 10); }

TEST(AccessScreens, AllSixteenRecordsMatchATranscription) { compareEveryRecord(moduleScreens(APP_ACCESS), 16); }

TEST(ScreenTables, AnUnknownIdGivesOnlyItsIdApplicationAndSegue) {
    for (const ModuleScreens& module : moduleScreens()) {
        SCOPED_TRACE(module.application);
        Chain chain(module.application);
        // Ids of the other modules and of the registry are unknown here too.
        for (const char* id : {"SCREEN_NOT_THERE", "", "SCREEN_MYSQL_TABLE", SCREEN_HOME, "screen_win_home_id"}) {
            ScreenDataPtr made = module.GetScreen(id, chain.node);
            ASSERT_TRUE(made);
            EXPECT_TRUE(module.isModuleRecord(*made));
            const Fields expected = [&] {
                Fields fields = {{"kind", "BridgeScreenData"}, {"application", module.application}, {"toSegue", SEGUE_MENUS1}};
                if (*id) fields["id"] = id;
                return fields;
            }();
            EXPECT_EQ(recordFields(*made), expected) << id;
        }
        EXPECT_EQ(recordFields(*module.GetScreen("SCREEN_NOT_THERE", nullptr)),
                  (Fields{{"kind", "BridgeScreenData"}, {"application", module.application}, {"id", "SCREEN_NOT_THERE"}}));
    }
}

// A source-control list asked under `above`, left with a folder row selected, read with its
// data controller's columns.
struct FolderNode {
    FolderNode(const ParentPtr& above, const Value& item) : screen(TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", above)) {
        auto table = std::make_shared<ResponseTable>();
        for (const auto& [order, name] : {std::pair<std::uint64_t, const char*>{1, "ItemType"}, {2, "Item"}, {3, "ServerItem"}}) {
            auto column = std::make_shared<ResponseColumn>();
            column->Name = name;
            column->Order = order;
            table->Columns.push_back(column);
        }
        auto row = std::make_shared<ResponseRow>();
        row->Columns.push_back({1, Value("Folder")});
        if (!item.isNil()) row->Columns.push_back({2, item});
        row->Columns.push_back({3, Value("$/Harbour/src")});
        controller->setTable(table);
        node->setScreen(screen);
        node->setParent(above);
        node->setData(Value(row));
        node->setDataController(controller);
    }
    ScreenDataPtr screen;
    std::shared_ptr<BaseDataController> controller = std::make_shared<BaseDataController>();
    ParentPtr node = std::make_shared<Parent>();
};

TEST(TFSScreens, SourceControlIsTitledWithTheFolderItWasOpenedFrom) {
    Chain project(APP_TFS, "SCREEN_TFS_PROJECT_HOME_ID");
    ScreenDataPtr top = TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", project.node);
    EXPECT_EQ(top->title, "SourceControl");

    // Three levels down, each level is titled with the folder opened on the one above.
    FolderNode first(project.node, Value("src"));
    FolderNode second(first.node, Value("Harbour.Core"));
    EXPECT_EQ(TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", first.node)->title, "src");
    ScreenDataPtr third = TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", second.node);
    EXPECT_EQ(third->title, "Harbour.Core");
    // The rest of the nested record is the top one's, its segue alternating down the chain.
    EXPECT_EQ(top->toSegue, SEGUE_MENUS1);
    EXPECT_EQ(first.screen->toSegue, SEGUE_MENUS1);
    EXPECT_EQ(second.screen->toSegue, SEGUE_MENU);
    EXPECT_EQ(third->toSegue, SEGUE_MENUS1);
    Fields nested = recordFields(*third), topFields = recordFields(*top);
    nested.erase("title");
    topFields.erase("title");
    EXPECT_EQ(nested, topFields);

    // A folder row without an Item, or a node whose screen is gone with its data controller,
    // keeps the fixed title.
    FolderNode unnamed(project.node, Value());
    EXPECT_EQ(TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", unnamed.node)->title, "SourceControl");
    FolderNode left(project.node, Value("src"));
    left.controller.reset();
    EXPECT_EQ(TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCE_CONTROL_ID", left.node)->title, "SourceControl");
}

TEST(TFSScreens, HistoryReadsTheServerItemOfTheScreenItIsOpenedFrom) {
    Chain project(APP_TFS, "SCREEN_TFS_PROJECT_HOME_ID");
    FolderNode sourceControl(project.node, Value("src"));
    auto history = TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCECONTROL_HISTORY_ID", sourceControl.node);
    EXPECT_EQ(describeRecipe(history->bridgeParameters),
              "Id<-SCREEN_TFS_COLLECTION_ID,ServerItem<-SCREEN_TFS_SOURCE_CONTROL_ID");
    // Every record is new: the next one asked elsewhere reads that screen.
    Chain other(APP_TFS, "SCREEN_TFS_LABEL_ITEMS_ID");
    EXPECT_EQ(describeRecipe(TFSScreenFactory::GetScreen("SCREEN_TFS_SOURCECONTROL_HISTORY_ID", other.node)->bridgeParameters),
              "Id<-SCREEN_TFS_COLLECTION_ID,ServerItem<-SCREEN_TFS_LABEL_ITEMS_ID");
    EXPECT_EQ(describeRecipe(history->bridgeParameters),
              "Id<-SCREEN_TFS_COLLECTION_ID,ServerItem<-SCREEN_TFS_SOURCE_CONTROL_ID");
}

TEST(AccessScreens, QueryStudioBelongsToTheScreenItIsOpenedFrom) {
    // The registry routes only Access screens here, but a direct caller may come from elsewhere.
    Chain mysql(APP_MYSQL, "SCREEN_MYSQL_TABLE");
    ScreenDataPtr studio = AccessScreenFactory::GetScreen(SCREEN_QUERY_STUDIO, mysql.node);
    EXPECT_EQ(studio->application, APP_MYSQL);
    EXPECT_EQ(studio->dataController.name(), "AccessQueryDataController");
    EXPECT_EQ(AccessScreenFactory::GetScreen("SCREEN_ACCESS_TABLE", mysql.node)->application, APP_ACCESS);
}

}  // namespace
