// The TFS file viewer: what it downloads from each list it opens from, and the check-out,
// edit, check-in and undo of a file of source control, with the refusals that send nothing
// and the question before edits are dropped.

#include <gtest/gtest.h>

#include "Controller/TFS/SourceDataController.h"
#include "Controller/TFS/SourceViewController.h"
#include "foundation/DeviceHelper.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/services/MFMailComposeViewController.h"
#include "tests/Controller/TFS/TFSChainTesting.h"
#include "tests/support/ui/LongTextChecks.h"

namespace {

// Opens rows of the TFS lists against a fake bridge and compares what the bridge was sent with
// what the viewer shows. A test sets the reply to DownloadFile, walks the navigation to a list and
// opens a row; the fixture's helpers then hand over the viewer with its text arrived, or with
// whatever reply the test chose, and run one action to its message. The bridge, the message
// recorder and the navigation are shared by all steps of a test, so a reply must be set before the
// step that asks for it, and records cleared or counted before the step they are to prove.
class FileViewer : public TFSChainTest {
protected:
    // The file "Program.cs" of source control, its download arrived.
    SourceViewControllerPtr openSourceFile(UIDriver& driver) {
        // Set on every call, so a loop whose previous case made DownloadFile fail starts again
        // from a good reply.
        answer("Server", "DownloadFile", R"({"Success": true, "Message": null, "Rows": ["class Program {}"]})");
        ChainGridPtr top = openTile(driver, project(driver), "SourceControl");
        // ASSERT_* works only in functions that return void, so this helper reports a missing list
        // as null and each caller asserts on the viewer it gets.
        if (!top) return nullptr;
        // Row 0 is the folder "src", which would open another list; row 1 is the file.
        openRow(driver, top, 1);
        auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
        // A text that does not arrive in time fails the test here, yet the viewer is still
        // returned and the caller goes on with it.
        if (viewer) { EXPECT_TRUE(runUntil([&] { return viewer->source()->text() == "class Program {}"; })); }
        return viewer;
    }
    // "Program.cs" of source control opened while the bridge answers its download so: the
    // answer handled, what it told still up.
    SourceViewControllerPtr openAnswered(UIDriver& driver, FakeBridge::Override reply) {
        bridge.setOverrideFor(tfsType("Server"), "DownloadFile", std::move(reply));
        ChainGridPtr sourceControl = openTile(driver, project(driver), "SourceControl");
        if (!sourceControl) return nullptr;
        // Cleared after the list has loaded and before the row opens: the wait below then sees
        // only this download, and a later check that nothing was sent covers this case alone.
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        openRow(driver, sourceControl, 1);
        auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
        if (!viewer || !waitForCall("DownloadFile")) return nullptr;
        // Two conditions, because an answer that left the bridge is not yet one the viewer has
        // handled. The messages are not closed here, so the caller can still count them.
        if (!runUntil([&] { return bridge.answeredAll() && viewer->hudCount() == 0; })) return nullptr;
        driver.settle();
        return viewer;
    }
    // Gives the concrete data controller, for the calls and state that the toolbar's selectors do
    // not reach, such as localCheckout and checkedOut. It is null for a controller of another
    // type.
    static std::shared_ptr<SourceDataController> dataOf(const SourceViewControllerPtr& viewer) {
        return std::dynamic_pointer_cast<SourceDataController>(viewer->dataController());
    }
    // Presses the viewer's button and answers its confirmation; the message that follows.
    std::string act(UIDriver& driver, const SourceViewControllerPtr& viewer, const std::string& action, const char* question) {
        // Without this, messages().front() below could be the message of an earlier action.
        MessageHelper::recorder().clear();
        // The action goes to the data controller by name, so it runs whether or not the toolbar
        // offers its button.
        performSelector(*viewer->dataController(), action, Value());
        driver.settle();
        // A null question stands for an action that is expected to be refused without asking; the
        // message is then awaited directly.
        if (question) {
            UIAlertView* alert = shownAlert(driver);
            // Failures come back as text, so the caller's EXPECT_EQ prints "no confirmation" or
            // "no message" where the expected message should have been.
            if (!alert) return "no confirmation";
            EXPECT_EQ(alert->message(), question);
            driver.pressAlertButton("Ok");
        }
        if (!runUntil([&] { return !alerts().empty(); })) return "no message";
        // The first message is the action's own. An undo starts a download whose failure may add a
        // second one while the driver settles, and that must not be returned in its place.
        const std::string message = messages().front();
        driver.settle();
        closeMessages(driver);
        return message;
    }
};

// A file of one long word (a minified script) shows wrapped at the viewer's edge to its end.
TEST_F(FileViewer, AFileOfOneLongWordShowsWrappedAtTheEdge) {
    UIDriver driver("ipad");
    // 300 << 10 is 307200, far more than one line holds, and a single word offers no space to
    // break at.
    const std::string word = oneLongWord(300 << 10);
    // The word is put into the JSON unescaped, so it may hold no quote, backslash or control
    // character.
    answer("Server", "DownloadFile", R"({"Success": true, "Message": null, "Rows": [")" + word + R"("]})");
    ChainGridPtr top = openTile(driver, project(driver), "SourceControl");
    ASSERT_TRUE(top);
    openRow(driver, top, 1);
    auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    // The whole text is compared before the layout is looked at, so a shortened download fails
    // here and not as a wrapping error.
    ASSERT_TRUE(runUntil([&] { return viewer->source()->text() == word; }));
    driver.settle();
    expectWrappedAtTheEdgeToTheEnd(driver, *viewer->source(), "tfs-one-long-word.png");
}

TEST_F(FileViewer, EachOriginSendsItsSixParametersAndOnlySourceControlTakesActions) {
    struct Case {
        const char* origin;
        // A function and not a ready list, because each case walks the navigation with the driver
        // made for it in the loop.
        std::function<ChainGridPtr(UIDriver&)> list;
        Array parameters;
        const char* title;
        bool versionControl;
    };
    // Places that an origin does not use go as empty texts, so the count stays six. Source control
    // and the shelveset name the file by its path in the second place; the label sends "8812" and
    // "1289" in the second and third instead. Only the shelveset fills the last two.
    const std::vector<Case> cases = {
        {"source control", [&](UIDriver& d) { return openTile(d, project(d), "SourceControl"); },
         texts({kCollectionId, "$/Harbour/src/Program.cs", "", "", "", ""}), "Program.cs", true},
        {"label", [&](UIDriver& d) { return walk(d, project(d), {"Labels", "0"}); },
         texts({kCollectionId, "8812", "1289", "", "", ""}), "Program.cs", false},
        {"shelveset", [&](UIDriver& d) { return walk(d, collections(d), {"0", "ShelveSets", "0"}); },
         texts({kCollectionId, "$/Harbour/src/Parser.cs", "", "", "wip-parser", "CORP\\ada"}), "Parser.cs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        UIDriver driver("ipad");
        // The cases share one bridge; without this the wait for DownloadFile would be met by the
        // previous case's download.
        bridge.clearRequests();
        ChainGridPtr list = c.list(driver);
        ASSERT_TRUE(list);
        // The file is the last row in each of these lists; in source control a folder comes before
        // it.
        openRow(driver, list, list->dataController()->count() - 1);
        auto viewer = std::dynamic_pointer_cast<SourceViewController>(navigation->topViewController());
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(waitForCall("DownloadFile"));
        EXPECT_EQ(parametersOf("DownloadFile"), c.parameters);
        EXPECT_EQ(viewer->title(), c.title);
        EXPECT_EQ(viewer->comment()->isHidden(), !c.versionControl);
        // Bits 19, 20 and 21 must follow versionControl in both directions, set for source control
        // and clear for the others, while bit 40 is set for every origin.
        for (std::uint32_t button : {19u, 20u, 21u}) EXPECT_EQ(viewer->screen()->buttonBits->getBit(button), c.versionControl) << button;
        EXPECT_TRUE(viewer->screen()->buttonBits->getBit(40));
    }
}

// Takes one viewer through its states in order: not checked out, checked out, and checked in
// again. Each step relies on the state the one before it left, so the steps cannot be reordered.
TEST_F(FileViewer, CheckOutEditAndCheckIn) {
    UIDriver driver("ipad");
    SourceViewControllerPtr viewer = openSourceFile(driver);
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->source()->isEditable());
    // No question is expected for either action: the refusal comes before anything is asked.
    EXPECT_EQ(act(driver, viewer, "checkin:", nullptr), "Information: File not checked out.");
    EXPECT_EQ(act(driver, viewer, "undo:", nullptr), "Information: File not checked out.");
    EXPECT_TRUE(sent("CheckIn").empty());
    EXPECT_TRUE(sent("UndoPendingChanges").empty());

    EXPECT_EQ(act(driver, viewer, "checkout:", "Checkout?"), "Information: File checked out successfully.");
    // Read at run time, so the comparison holds on a machine of any name.
    const std::string device = DeviceHelper::deviceName();
    EXPECT_EQ(parametersOf("CheckOut"), (Array{Value(kCollectionId), Value(device), Value("$/Harbour/src/Program.cs")}));
    EXPECT_TRUE(viewer->source()->isEditable());
    EXPECT_TRUE(viewer->comment()->isEditable());
    EXPECT_EQ(act(driver, viewer, "checkout:", nullptr), "Information: File already checked out.");
    // The count shows that the refused second check-out sent nothing; comparing parameters would
    // not, since a repeat would carry the same ones.
    EXPECT_EQ(sent("CheckOut").size(), 1u);

    viewer->source()->setText("class Program { int port; }");
    EXPECT_EQ(act(driver, viewer, "checkin:", "Checkin?"), "Information: File checked in successfully.");
    // The check-in repeats the three values of the check-out, then sends the text as it stands in
    // the editor, not as it was downloaded.
    EXPECT_EQ(parametersOf("CheckIn"), (Array{Value(kCollectionId), Value(device), Value("$/Harbour/src/Program.cs"),
                                              Value("class Program { int port; }"), Value("")}));
    // A check-in ends the check-out: the text is read-only again, and further edits need a new
    // one.
    EXPECT_FALSE(viewer->source()->isEditable());
    EXPECT_FALSE(dataOf(viewer)->checkedOut());
}

// A file whose download was refused, dropped, unreadable or answered without its text has no
// text the viewer knows: a check-out and check-in would send only what was typed as the file's
// whole text. The failure is told once, the page says why nothing is offered, and nothing is
// sent however it is asked.
TEST_F(FileViewer, AFileWhoseTextNeverArrivedIsNeverCheckedOutOrIn) {
    struct Case {
        const char* name;
        FakeBridge::Override reply;
    };
    // Several replies come close to a good one. Success as the text "yes" makes the reply
    // unreadable although its row is fine, 12345 is not turned into the text "12345", and a text
    // inside a nested list is not taken out of it.
    const std::vector<Case> cases = {
        {"an error reply", {.body = R"({"Success": false, "Message": "TF14050: The item could not be read.", "Rows": null})"}},
        {"a reply without a message", {.body = R"({"Success": false, "Message": null, "Rows": null})"}},
        {"a dropped connection", {.closeConnection = true}},
        {"a reply that cannot be read", {.body = R"({"Success": "yes", "Message": null, "Rows": ["class Program {}"]})"}},
        {"a success whose rows are null", {.body = R"({"Success": true, "Message": null, "Rows": null})"}},
        {"a success without rows", {.body = R"({"Success": true, "Message": null, "Rows": []})"}},
        {"a success with no rows at all", {.body = R"({"Success": true, "Message": null})"}},
        {"a success whose first row is null", {.body = R"({"Success": true, "Message": null, "Rows": [null]})"}},
        {"a success whose first row is a number", {.body = R"({"Success": true, "Message": null, "Rows": [12345]})"}},
        {"a success whose first row is a list", {.body = R"({"Success": true, "Message": null, "Rows": [["class Program {}"]]})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver("ipad");
        SourceViewControllerPtr viewer = openAnswered(driver, c.reply);
        ASSERT_TRUE(viewer);
        // openAnswered cleared the recorder before opening the row, so the one message counted
        // here belongs to this download.
        EXPECT_EQ(alerts().size(), 1u) << "the failure, told once";
        closeMessages(driver);
        EXPECT_EQ(viewer->sourceLabel()->text(), "Not downloaded: this file cannot be checked out or in.");
        EXPECT_TRUE(viewer->commentView()->isHidden());
        // Looks at the items really on the toolbar, since an action could be refused when called
        // and still be offered.
        for (const UIBarButtonItemPtr& item : viewer->toolbarItems()) {
            EXPECT_TRUE(item->tag() != 19 && item->tag() != 20 && item->tag() != 21) << item->tag();
        }
        EXPECT_FALSE(viewer->source()->isEditable());

        // Asked by name, the check-out says why it does not apply; it asks nothing.
        MessageHelper::recorder().clear();
        performSelector(*viewer->dataController(), "checkout:", Value());
        // Waits for a message or a question, so a question asked by mistake ends the wait at once
        // and the comparison below shows that the message is missing.
        ASSERT_TRUE(runUntil([&] { return !alerts().empty() || shownAlert(driver); }));
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  "Information: The file's text was not downloaded, so it cannot be checked out or in."});
        UIAlertView::discardAll();
        // With a text typed in, the two local calls skip the selector and its confirmation. They
        // must refuse by themselves, or the typed line would be sent as the whole file.
        viewer->source()->setText("// one line of mine");
        dataOf(viewer)->localCheckout();
        dataOf(viewer)->localCheckin();
        // Gives a request that was wrongly started the time to reach the bridge before the checks
        // that none did.
        driver.settle();
        closeMessages(driver);
        EXPECT_TRUE(sent("CheckOut").empty());
        EXPECT_TRUE(sent("CheckIn").empty());
        EXPECT_FALSE(dataOf(viewer)->checkedOut());
    }
}

// An empty file is a text like any other: it arrives, and can be checked out and in.
TEST_F(FileViewer, AnEmptyFileArrivesWithItsActions) {
    UIDriver driver("ipad");
    // The row is there and its text is empty. That differs from no rows and from a null row, which
    // both count as a text that never arrived.
    SourceViewControllerPtr viewer = openAnswered(driver, {.body = R"({"Success": true, "Message": null, "Rows": [""]})"});
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(alerts().empty());
    // The empty editor alone could not tell an empty file from a failed download; this state does.
    EXPECT_TRUE(dataOf(viewer)->textArrived());
    EXPECT_EQ(viewer->source()->text(), "");
    EXPECT_FALSE(viewer->commentView()->isHidden());
    EXPECT_EQ(act(driver, viewer, "checkout:", "Checkout?"), "Information: File checked out successfully.");
    viewer->source()->setText("// the first line");
    EXPECT_EQ(act(driver, viewer, "checkin:", "Checkin?"), "Information: File checked in successfully.");
    // Index 3 is the file's text, after the collection, the device and the path.
    EXPECT_EQ(parametersOf("CheckIn").at(3), Value("// the first line"));
}

// Once the file's text arrived, a download after an undo that fails in any way (the failure is
// told) leaves the text as it was and the file's actions where they were.
TEST_F(FileViewer, AFileWhoseTextArrivedKeepsItsActionsWhenTheDownloadAfterAnUndoFails) {
    struct Case {
        const char* name;
        FakeBridge::Override reply;
    };
    const std::vector<Case> cases = {
        {"refused", {.body = R"({"Success": false, "Message": null, "Rows": null})"}},
        {"a dropped connection", {.closeConnection = true}},
        {"a success without rows", {.body = R"({"Success": true, "Message": null, "Rows": []})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver("ipad");
        SourceViewControllerPtr viewer = openSourceFile(driver);
        ASSERT_TRUE(viewer);
        act(driver, viewer, "checkout:", "Checkout?");
        viewer->source()->setText("edits to drop");
        // Replaced only after the file has opened, so the first download succeeds and the one
        // started by the undo is the one that fails.
        bridge.setOverrideFor(tfsType("Server"), "DownloadFile", c.reply);
        // Counted before the undo, so the wait below does not take the download from opening the
        // file, or one from an earlier case, for the new one.
        const std::size_t downloads = sent("DownloadFile").size();
        EXPECT_EQ(act(driver, viewer, "undo:", "Undo?"), "Information: Undo Changes Completed.");
        ASSERT_TRUE(waitForCall("DownloadFile", downloads));
        // The undo's message, then the failed download's.
        ASSERT_TRUE(runUntil([&] { return bridge.answeredAll() && viewer->hudCount() == 0 && alerts().size() >= 2; }));
        driver.settle();
        ASSERT_EQ(alerts().size(), 2u);
        EXPECT_TRUE(alerts()[1].isError);
        closeMessages(driver);
        // The undo drops the edits even though no new text came: the editor falls back to the last
        // text that arrived, not to "edits to drop".
        EXPECT_EQ(viewer->source()->text(), "class Program {}");
        EXPECT_TRUE(dataOf(viewer)->textArrived());
        EXPECT_NE(viewer->sourceLabel()->text(), "Not downloaded: this file cannot be checked out or in.");
        EXPECT_FALSE(viewer->commentView()->isHidden());
        for (std::uint32_t button : {19u, 20u, 21u}) EXPECT_TRUE(viewer->screen()->buttonBits->getBit(button)) << button;
        // Success here also proves that the undo ended the first check-out; otherwise the answer
        // would be "File already checked out."
        EXPECT_EQ(act(driver, viewer, "checkout:", "Checkout?"), "Information: File checked out successfully.");
    }
}

TEST_F(FileViewer, UndoShowsTheLastDownloadAtOnceReadOnly) {
    UIDriver driver("ipad");
    SourceViewControllerPtr viewer = openSourceFile(driver);
    ASSERT_TRUE(viewer);
    act(driver, viewer, "checkout:", "Checkout?");
    viewer->source()->setText("edits to drop");
    // The new download is slow to come: the last one shows meanwhile.
    bridge.setOverrideFor(tfsType("Server"), "DownloadFile",
                          {.held = true, .body = R"({"Success": true, "Message": null, "Rows": ["class Program { v2 }"]})"});
    {
        // The reply is held until releaseHeld, so settling inside act must not wait for it. The
        // scope ends with the block, and the waits after it are ordinary again.
        PendingWork::Scope downloadNotWaitedFor(false);
        EXPECT_EQ(act(driver, viewer, "undo:", "Undo?"), "Information: Undo Changes Completed.");
    }
    // Checked while the reply is still held, so this text can only be the earlier download, put
    // back by the undo itself.
    EXPECT_EQ(viewer->source()->text(), "class Program {}");
    EXPECT_FALSE(viewer->source()->isEditable());
    bridge.releaseHeld();
    // The new text differs from the old one by "v2", so the late reply can be seen to replace what
    // the undo showed.
    EXPECT_TRUE(runUntil([&] { return viewer->source()->text() == "class Program { v2 }"; }));
}

TEST_F(FileViewer, LeavingWithEditsNotCheckedInAsksFirst) {
    UIDriver driver("ipad");
    SourceViewControllerPtr viewer = openSourceFile(driver);
    ASSERT_TRUE(viewer);
    act(driver, viewer, "checkout:", "Checkout?");
    viewer->source()->setText("edits");
    navigation->goBack();
    driver.settle();
    UIAlertView* question = shownAlert(driver);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Leave without checking in? Your changes will be lost.");
    driver.pressAlertButton("Cancel");
    driver.settle();
    // Cancel must keep both the page and the typed text; staying on the page with the edits gone
    // would lose the work all the same.
    EXPECT_EQ(navigation->topViewController(), viewer);
    EXPECT_EQ(viewer->source()->text(), "edits");

    // The cancelled question does not count for later: going back again asks again, and only "Ok"
    // lets the viewer go.
    navigation->goBack();
    driver.settle();
    ASSERT_TRUE(shownAlert(driver));
    driver.pressAlertButton("Ok");
    driver.settle();
    EXPECT_NE(navigation->topViewController(), viewer);
}

TEST_F(FileViewer, ShareMailsTheTextUnderTheFilesPath) {
    UIDriver driver("ipad");
    MFMailComposeViewController::setCanSendMail(true);
    // The composed mails are kept statically, so mails from an earlier test would otherwise be
    // counted below.
    MFMailComposeViewController::clearComposedMails();
    SourceViewControllerPtr viewer = openSourceFile(driver);
    ASSERT_TRUE(viewer);
    // Sharing needs no check-out; the file is still read-only here.
    performSelector(*viewer->dataController(), "share:", Value());
    driver.settle();
    const auto mails = MFMailComposeViewController::composedMails();
    ASSERT_EQ(mails.size(), 1u);
    // The subject is the full path in source control, not the page's title "Program.cs".
    EXPECT_EQ(mails[0].subject, "$/Harbour/src/Program.cs");
    EXPECT_EQ(mails[0].body, "class Program {}");
}

}  // namespace
