// The fake bridge's replies to the lists of the Windows, TFS, Visual Studio and Access
// screens (tests/fixtures/bridge/modules), read by the bridge client over a real socket:
// each list answers a row holding every column that is read from it, by the list itself (its
// key fields), by the screens opened from it (their titles and parameter recipes) and by the
// module's actions and parameter methods.

#include <gtest/gtest.h>

#include <set>

#include "tests/Controller/ModuleScreens.h"
#include "tests/bridge/BridgeTesting.h"

namespace {

using Columns = std::set<std::string>;

// Columns the modules' own code reads from a list's rows: actions, parameter and child-screen
// methods, the work-item form, the viewer, the explorer, the pickers and the chart.
const std::map<std::string, Columns>& columnsReadByCode() {
    static const Columns workItem = {"Id", "Title", "Description", "AreaPath", "IterationPath",
                                     "State", "Reason", "AssignedTo", "Type", "Project"};
    static const std::map<std::string, Columns> read = {
        {"SCREEN_WIN_ACTIVE_DIRECTORY_USER_ID", {"Name", "DN", "IsActive", "IsLocked"}},
        {"SCREEN_WIN_USER_MEMBEROF_ID", {"DN"}},
        {"SCREEN_WIN_USER_GROUP_SELECTION_ID", {"DN"}},
        {"SCREEN_WIN_ESX_ID", {"Path"}},
        {"SCREEN_TFS_COLLECTION_ID", {"Id"}},
        {"SCREEN_TFS_QUERY_ID", {"Type", "Path", "Id", "Name"}},
        {"SCREEN_TFS_EXECUTE_QUERY_ID", workItem},
        {"SCREEN_TFS_WORKITEM_ID", workItem},
        {"SCREEN_TFS_BUILD_WORKITEM_ID", workItem},
        {"SCREEN_TFS_CHANGESET_WORKITEM_ID", workItem},
        {"SCREEN_TFS_BUILD_ID", {"Name"}},
        {"SCREEN_TFS_BUILD_DETAIL_ID", {"Number"}},
        {"SCREEN_TFS_WORKITEM_CHANGESET_ID", {"Id"}},
        {"SCREEN_TFS_BUILD_CHANGESET_ID", {"Id"}},
        {"SCREEN_TFS_SOURCECONTROL_HISTORY_ID", {"Id"}},
        {"SCREEN_TFS_CHANGESET_CHANGES_ID", {"ItemType", "Id", "Changeset", "Item"}},
        {"SCREEN_TFS_LABEL_ITEMS_ID", {"ItemType", "Id", "ChangeSet", "Item"}},
        {"SCREEN_TFS_SOURCE_CONTROL_ID", {"ItemType", "ServerItem", "Item"}},
        {"SCREEN_TFS_SHELVESET_ID", {"Name", "OwnerName"}},
        {"SCREEN_TFS_SHELVESET_PENDINGSET_CHANGE_ID", {"ItemType", "ServerItem", "FileName"}},
        {"SCREEN_TFS_PENDINGSET_ID", {"Name"}},
        {"SCREEN_TFS_PENDINGSET_CHANGES_ID", {"ServerItem", "IsLocked"}},
        {"SCREEN_TFS_LABEL_ID", {"Name"}},
        {"SCREEN_TFS_WORKSPACE_ID", {"Name", "OwnerName", "Computer"}},
        {"SCREEN_TFS_WORKSPACE_MAPPING_ID", {"ServerItem"}},
        {"SCREEN_VISUALSTUDIO_EXPLORER", {"Id", "Name", "Type", "Image", "ChildCount"}},
        {"SCREEN_VISUALSTUDIO_ADD_REFERENCE_SOLUTION", {"Id"}},
        {"SCREEN_VISUALSTUDIO_ADD_GAC", {"Name", "FullName"}},
        {"SCREEN_VISUALSTUDIO_BUILD_CONFIG", {"Config", "Platform"}},
        {"SCREEN_VISUALSTUDIO_ERROR_LIST", {"Project", "File", "Line", "Column"}},
        {"SCREEN_VISUALSTUDIO_UNIT_TEST_ID", {"FullName"}},
        {"SCREEN_VISUALSTUDIO_UNIT_TEST_METHODS_ID", {"Name"}},
        {"SCREEN_VISUALSTUDIO_REFLECTOR_ID", {"Id", "Name", "ChildCount", "QDGUDP_IMAGE"}},
    };
    return read;
}

// Screens whose record is not read from a list call: the TFS viewer downloads one file.
bool isSingleCall(const std::string& id) { return id == "SCREEN_TFS_SOURCE_ID"; }

struct ListCall {
    std::string type;
    std::string method;
    Columns columns;
    std::vector<std::string> screens;
};

// One entry per service method the module's lists call, with every column read from its rows.
std::vector<ListCall> listCalls(const ModuleScreens& module) {
    std::map<std::string, ScreenDataPtr> records;
    for (const Value& transcribed : module.transcribed()) {
        const std::string id = transcribed["id"].stringValue();
        records[id] = module.GetScreen(id, nullptr);
    }
    std::map<std::string, Columns> read;
    for (const auto& [id, record] : records) {
        auto bridge = std::dynamic_pointer_cast<BridgeScreenData>(record);
        read[id].insert(bridge->keyFields.begin(), bridge->keyFields.end());
        // The recipes of every screen that reads this one's selected row.
        for (const std::string& column : bridge->bridgeParameters.keyEnumerator())
            read[bridge->bridgeParameters.objectForKey(column).stringValue()].insert(column);
        // The title of a screen opened from a row, or of a menu opened from one.
        if (!bridge->childscreen.empty() && records.count(bridge->childscreen)) {
            auto child = std::dynamic_pointer_cast<BridgeScreenData>(records[bridge->childscreen]);
            if (!child->titleField.empty()) read[id].insert(child->titleField);
        }
    }
    for (const auto& [id, columns] : columnsReadByCode())
        if (records.count(id)) read[id].insert(columns.begin(), columns.end());

    std::vector<ListCall> calls;
    for (const auto& [id, record] : records) {
        auto bridge = std::dynamic_pointer_cast<BridgeScreenData>(record);
        if (bridge->bridgeMethod.empty() || isSingleCall(id)) continue;
        auto same = std::find_if(calls.begin(), calls.end(), [&](const ListCall& call) {
            return call.type == bridge->brigeType && call.method == bridge->bridgeMethod;
        });
        if (same == calls.end()) same = calls.insert(calls.end(), ListCall{bridge->brigeType, bridge->bridgeMethod, {}, {}});
        same->columns.insert(read[id].begin(), read[id].end());
        same->screens.push_back(id);
    }
    return calls;
}

class ModuleFixtures : public BridgeCallerTest {
protected:
    // The reply to a list call, read by the bridge client.
    MatrixResponsePtr listReply(const std::string& type, const std::string& method) {
        BridgeResponsePtr response;
        BridgeCaller::InvokeMatrix("per-server-token", type, method, {}, std::make_shared<Array>(), ReplyNeed::nothing(), {},
                                   [&](const BridgeResponsePtr& answered) { response = answered; }, Value(), false);
        EXPECT_TRUE(runUntil([&] { return response != nullptr; }));
        return response ? response->matrixResponse : nullptr;
    }

    FakeBridge bridge;
};

TEST_F(ModuleFixtures, EveryListAnswersARowWithEveryColumnReadFromIt) {
    pointAt(bridge);
    std::size_t calls = 0;
    for (const ModuleScreens& module : moduleScreens()) {
        for (const ListCall& call : listCalls(module)) {
            SCOPED_TRACE(call.method + " of " + call.type + " for " + join(call.screens));
            ++calls;
            MatrixResponsePtr reply = listReply(call.type, call.method);
            ASSERT_TRUE(reply);
            ASSERT_TRUE(reply->Success) << reply->Message.value_or("");
            ASSERT_FALSE(reply->Tables.empty());
            const ResponseTable& table = *reply->Tables[0];
            ASSERT_FALSE(table.Rows.empty());
            for (const std::string& column : call.columns)
                EXPECT_FALSE(table.Rows[0]->GetColumnValue(column, table.Columns).isNil()) << column;
        }
    }
    EXPECT_TRUE(alerts().empty());
    // 13 Windows, 25 TFS, 9 Visual Studio and 13 Access service methods.
    EXPECT_EQ(calls, 60u);
}

TEST_F(ModuleFixtures, FoldersAndFilesOfTheTFSListsThatTellThemApart) {
    pointAt(bridge);
    for (const auto& [method, column, kinds] :
         {std::tuple<const char*, const char*, Columns>{"Queries", "Type", {"Folder", "Query"}},
          {"SourceControl", "ItemType", {"Folder", "File"}}}) {
        SCOPED_TRACE(method);
        const std::string type = std::string("Dornvale.Bridge.TFS.") + (method == std::string("Queries") ? "Query" : "Server") +
                                 ", Dornvale.Bridge.TFS";
        MatrixResponsePtr reply = listReply(type, method);
        ASSERT_TRUE(reply && !reply->Tables.empty());
        const ResponseTable& table = *reply->Tables[0];
        Columns found;
        for (const ResponseRowPtr& row : table.Rows) found.insert(row->GetColumnValue(column, table.Columns).stringValue());
        EXPECT_EQ(found, kinds);
    }
}

TEST_F(ModuleFixtures, TheViewerAndTheExplorerAndTheUnitTestChartHaveTheirReplies) {
    pointAt(bridge);
    // The file viewer's download is a single call answering the text.
    BridgeResponsePtr download;
    BridgeCaller::InvokeSingle("per-server-token", "Dornvale.Bridge.TFS.Server, Dornvale.Bridge.TFS", "DownloadFile",
                               std::make_shared<Array>(Array{Value("8c1f4d2e"), Value("$/Harbour/src/Program.cs"), Value(""),
                                                             Value(""), Value(""), Value("")}),
                               ReplyNeed::nothing(), {}, [&](const BridgeResponsePtr& answered) { download = answered; }, Value(), false);
    ASSERT_TRUE(runUntil([&] { return download != nullptr; }));
    ASSERT_TRUE(download->singleResponse);
    ASSERT_FALSE(download->singleResponse->Rows.empty());
    EXPECT_NE(download->singleResponse->Rows[0].stringValue().find("namespace Harbour"), std::string::npos);

    // Deeper explorer levels load with another method than the root's.
    MatrixResponsePtr child = listReply("Dornvale.Bridge.VisualStudio.Service", "GetSolutionChild");
    ASSERT_TRUE(child && !child->Tables.empty() && !child->Tables[0]->Rows.empty());
    for (const char* column : {"Id", "Name", "Type", "Image", "ChildCount"})
        EXPECT_FALSE(child->Tables[0]->Rows[0]->GetColumnValue(column, child->Tables[0]->Columns).isNil()) << column;

    // The results' chart reads the outcome table and, per class, the third.
    MatrixResponsePtr results = listReply("Dornvale.Bridge.VisualStudio.Service", "RunUnitTest");
    ASSERT_TRUE(results);
    ASSERT_EQ(results->Tables.size(), 3u);
    for (const auto& [index, columns] : {std::pair<std::size_t, Columns>{1, {"Outcome", "Percentage"}},
                                         {2, {"Outcome", "TestClass", "Percentage"}}}) {
        const ResponseTable& table = *results->Tables[index];
        ASSERT_FALSE(table.Rows.empty());
        for (const std::string& column : columns)
            EXPECT_FALSE(table.Rows[0]->GetColumnValue(column, table.Columns).isNil()) << index << " " << column;
    }
}

}  // namespace
