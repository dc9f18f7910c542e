// The TFS lists' toolbar actions: each asks first, "Ok" sends the values read up the chain in
// the bridge's order, "Cancel" sends nothing, and what cannot apply is refused locally.

#include <gtest/gtest.h>

#include "Controller/TFS/TFSBridgeDataController.h"
#include "tests/Controller/TFS/TFSChainTesting.h"

namespace {

// Presses toolbar actions on lists reached through the navigation, answers their confirmations,
// and compares the values sent to a fake bridge and the message that follows. A test sets any
// special reply first, walks to the list, selects a row and presses; confirm checks the question
// and presses a button, after which the message is awaited. Most values sent come from rows opened
// further up the chain and the last ones from the selected row, so the walk decides what a request
// holds. The message recorder keeps what it was told until cleared, so it is cleared between two
// actions whose messages are awaited in one test.
class ListActions : public TFSChainTest {
protected:
    ChainGridPtr pendingChanges(UIDriver& driver) { return walk(driver, project(driver), {"Pending Sets", "0"}); }
    // Answers the confirmation on screen with the button, after checking its question.
    void confirm(UIDriver& driver, const std::string& question, const char* button) {
        UIAlertView* alert = shownAlert(driver);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and usually fails at its next wait.
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Confirmation");
        EXPECT_EQ(alert->message(), question);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
        ASSERT_TRUE(driver.pressAlertButton(button));
        driver.settle();
    }
};

TEST_F(ListActions, UndoAndUnlockOfAPendingChange) {
    struct Case {
        const char* isLocked;
        const char* button;
        const char* question;
        const char* sent;      // the fourth value; nullptr: nothing sent
        const char* message;
    };
    // Both actions go out as the same bridge call, Unlock, and differ only in its fourth value:
    // "N" for an unlock, "S" for an undo.
    const Case cases[] = {
        {"true", "unlock:", "Unlock the selected item?", "N", "Operation Completed Successfully."},
        {"true", "undo:", "Undo the selected item?", "S", "Operation Completed Successfully."},
        {"false", "unlock:", "Unlock the selected item?", nullptr, "Item is not Locked."},
        // Undo goes whether or not the change is locked.
        {"false", "undo:", "Undo the selected item?", "S", "Operation Completed Successfully."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " IsLocked " + c.isLocked);
        UIDriver driver("ipad");
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        // The reply must be in place before the walk, because opening the list is what loads it.
        answer("Server", "GetPendingChanges",
               listReply({"FileName", "ServerItem", "IsLocked"}, {{"Program.cs", "$/Harbour/src/Program.cs", c.isLocked}}));
        ChainGridPtr changes = pendingChanges(driver);
        ASSERT_TRUE(changes);
        // Pressed first with no row selected: the action then does not even ask.
        press(changes, c.button);
        EXPECT_EQ(shownAlert(driver), nullptr) << "no row selected";
        changes->selected = 0;
        press(changes, c.button);
        // The question comes even for the unlock of a row that is not locked. That refusal follows
        // the "Ok", and is made from the row's IsLocked without a request.
        confirm(driver, c.question, "Ok");
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("Information: ") + c.message});
        if (c.sent) EXPECT_EQ(parametersOf("Unlock"), texts({kCollectionId, "ADA-LAPTOP", "$/Harbour/src/Program.cs", c.sent}));
        else EXPECT_TRUE(sent("Unlock").empty());
        closeMessages(driver);
    }
}

TEST_F(ListActions, QueueAndStopABuild) {
    UIDriver driver("ipad");
    ChainGridPtr builds = openTile(driver, project(driver), "Builds");
    ASSERT_TRUE(builds);
    builds->selected = 0;
    // With a row selected, the missing question can only be due to the list: it holds builds, and
    // stop applies to the runs one level below.
    press(builds, "stop:");
    EXPECT_EQ(shownAlert(driver), nullptr) << "stop is for a run";
    press(builds, "start:");
    confirm(driver, "Queue the build?", "Cancel");
    // Checked before the second press, which sends the same request after "Ok" and would hide one
    // sent on "Cancel".
    EXPECT_TRUE(sent("QueueBuild").empty());
    press(builds, "start:");
    confirm(driver, "Queue the build?", "Ok");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(parametersOf("QueueBuild"), texts({kCollectionId, "Harbour", "Harbour-CI"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: Build Harbour-CI_20240314.4 queued."});
    closeMessages(driver);
    // Otherwise the wait after the stop would be met at once by the message of the queued build.
    MessageHelper::recorder().clear();

    ChainGridPtr runs = openRow(driver, builds, 0);
    ASSERT_TRUE(runs);
    runs->selected = 0;
    // Taken before the press, so loads made while opening the list do not count as the reload that
    // follows the stop.
    const int reloads = runs->reloads;
    press(runs, "stop:");
    confirm(driver, "Stop the build?", "Ok");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    // The first three values come from the rows above; the fourth names the selected run.
    EXPECT_EQ(parametersOf("StopBuild"), texts({kCollectionId, "Harbour", "Harbour-CI", "Harbour-CI_20240314.3"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: Build Harbour-CI_20240314.3 stopped."});
    EXPECT_TRUE(runUntil([&] { return runs->reloads > reloads; }));
}

// What a queued build says is read only from a text that shows something; any other first
// value reads as the operation completing, never as an alert without words.
TEST_F(ListActions, AQueuedBuildsAnswerIsReadOnlyFromAText) {
    struct Case {
        const char* rows;
        const char* told;
    };
    const char* const completed = "Operation Completed Successfully.";
    const Case cases[] = {
        {R"(["Build queued."])", "Build queued."},
        {R"([["Build queued."]])", completed},
        {R"([{"Text": "Build queued."}])", completed},
        {R"([12345])", completed},
        {R"([null])", completed},
        {R"([])", completed},
        {R"([" \u00a0\u3000 "])", completed},
    };
    UIDriver driver("ipad");
    ChainGridPtr builds = openTile(driver, project(driver), "Builds");
    ASSERT_TRUE(builds);
    builds->selected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // One list serves all cases, so an earlier case's message would otherwise satisfy the wait
        // and be compared with this case's text.
        MessageHelper::recorder().clear();
        answer("Build", "QueueBuild", std::string(R"({"Success": true, "Message": null, "Rows": )") + c.rows + "}");
        press(builds, "start:");
        confirm(driver, "Queue the build?", "Ok");
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        EXPECT_EQ(messages(), std::vector<std::string>{std::string("Information: ") + c.told});
        closeMessages(driver);
    }
}

TEST_F(ListActions, DeletingAMappingSendsTheWorkspaceAndTheMappingsPath) {
    UIDriver driver("ipad");
    ChainGridPtr mappings = walk(driver, collections(driver), {"0", "WorkSpaces", "0"});
    ASSERT_TRUE(mappings);
    EXPECT_EQ(parametersOf("GetWorkSpaceMapping"), texts({kCollectionId, "ADA-LAPTOP", "CORP\\ada"}));
    mappings->selected = 0;
    press(mappings, "remove:");
    confirm(driver, "Delete Record?", "Ok");
    ASSERT_TRUE(waitForCall("DeleteWorkSpaceMapping"));
    // The first three values are those that loaded the list. "ADA-LAPTOP" then appears a second
    // time, followed by the path of the mapping to delete.
    EXPECT_EQ(parametersOf("DeleteWorkSpaceMapping"), texts({kCollectionId, "ADA-LAPTOP", "CORP\\ada", "ADA-LAPTOP", "$/Harbour"}));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Information: Workspace mapping deleted successfully."});
}

TEST_F(ListActions, AChainRowWithoutTheColumnSendsNothingAndSaysWhich) {
    UIDriver driver("ipad");
    // The ServerItem column exists but its value is empty, and an empty value is treated like a
    // missing column. IsLocked plays no part, as an undo goes either way.
    answer("Server", "GetPendingChanges", listReply({"FileName", "ServerItem", "IsLocked"}, {{"Program.cs", "", "true"}}));
    ChainGridPtr changes = pendingChanges(driver);
    ASSERT_TRUE(changes);
    changes->selected = 0;
    press(changes, "undo:");
    confirm(driver, "Undo the selected item?", "Ok");
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: The selected row has no \"ServerItem\"."});
    // The refusal comes after "Ok", so the absence of a request has to be checked as well as the
    // message.
    EXPECT_TRUE(sent("Unlock").empty());
}

}  // namespace
