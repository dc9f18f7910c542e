// The solution's life in the workspace: unsaved edits are never dropped without asking, a
// close the machine refuses gives everything back, and an error of the list opens its file
// at its line.

#include <gtest/gtest.h>

#include <functional>

#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "foundation/LocalizedStrings.h"
#include "platform/ui/UIAlertView.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the workspace's solution commands and error list against a fake bridge whose replies a test
// can override. Each test shows a workspace, issues a command, waits until the call is recorded
// and the workspace's busy count is back at zero, then checks the open solution, the explorer, the
// source tabs and the alerts. The workspace is a fixture member, so a test that loops over cases
// resets it at the end of each round. Recorded requests outlive a round, so a loop either clears
// them or waits for one call more than it began with.
class SolutionTest : public WorkspaceTest {
protected:
    // A solution with Program.cs open and edited.
    SourceContentViewControllerPtr editedFile(UIDriver& driver) {
        // The order matters: row() reads the explorer level on top, so only after openProject()
        // has pushed the project's level is row 0 the file Program.cs rather than the project.
        showWorkspace(driver);
        openSolution(driver);
        openProject(driver);
        workspace->openFile(row(0));
        EXPECT_TRUE(waitForCall(driver, "DownloadFileContent"));
        // ASSERT macros need a void function, so a missing page is returned as null and the
        // caller's ASSERT_TRUE ends the test.
        if (sourcePages().size() != 1) return nullptr;
        SourceContentViewControllerPtr page = sourcePages()[0];
        // A text that differs from the downloaded one marks the page as modified; the same string
        // is compared later to show that the edits survived.
        page->source()->setText("class Edited {}");
        return page;
    }
    FileInfoPtr otherSolution() {
        auto file = std::make_shared<FileInfo>();
        file->setName("Other.sln");
        file->setFullName("C:\\src\\Other\\Other.sln");
        return file;
    }
};

// Each action runs twice on the same page: first answered with Cancel, which must leave the page
// and its text alone, then with Ok, which must let the action through. The second run also shows
// that a cancelled question is asked again.
TEST_F(SolutionTest, EveryWayOfDroppingUnsavedEditsAsksAndCancelKeepsThem) {
    struct Case {
        const char* name;
        std::function<void(VisualStudioViewController&)> act;
        // What shows that the action ran.
        std::function<bool()> ran;
    };
    // The predicates read the fixture when they are called, not when the table is built, so they
    // may be used only once editedFile() has set up the round's workspace. Each looks at an effect
    // of its own action: a request sent, the solution's name, the screen on top, or the source
    // tabs.
    const std::vector<Case> cases = {
        {"close the solution", [](VisualStudioViewController& w) { w.solutionCommands().closeSolution(); },
         [this] { return !calls("CloseSolution").empty(); }},
        {"open another solution", [this](VisualStudioViewController& w) { w.solutionCommands().openSolution(otherSolution()); },
         [this] { return workspace->solution()->name() == "Other.sln"; }},
        {"exit", [](VisualStudioViewController& w) { w.solutionCommands().exit(); },
         [this] { return navigation->topViewController() != workspace; }},
        {"close the tab", [](VisualStudioViewController& w) { w.deleteTab(w.multiTab()->tabPages()[0]); },
         [this] { return sourcePages().empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        // Without this, a DownloadFileContent left from the round before would satisfy
        // editedFile()'s wait at once, and an old CloseSolution would make the first predicate
        // true too early.
        bridge.clearRequests();
        ASSERT_TRUE(editedFile(driver));
        // A navigation stack with something below the workspace, for exit to go back to.
        auto below = std::make_shared<UIViewController>();
        navigation->setViewControllers({below, workspace}, false);
        settle(driver);
        // Leaves no earlier alert on screen, so the one found below was raised by the action.
        UIAlertView::discardAll();

        c.act(*workspace);
        settle(driver);
        ASSERT_NE(driver.alert(), nullptr);
        EXPECT_EQ(driver.alert()->message(), "The changes to Program.cs have not been saved. Discard them?");
        ASSERT_TRUE(driver.pressAlertButton("Cancel"));
        settle(driver);
        EXPECT_FALSE(c.ran());
        ASSERT_EQ(sourcePages().size(), 1u);
        EXPECT_EQ(sourcePages()[0]->source()->text(), "class Edited {}");

        c.act(*workspace);
        settle(driver);
        ASSERT_TRUE(driver.pressAlertButton("Ok"));
        settle(driver);
        // Some actions finish only when the machine has answered, so both the effect and the idle
        // state are awaited. After exit the workspace is off the navigation stack, but the
        // fixture's pointer still keeps it alive for hudCount().
        EXPECT_TRUE(runUntil([&] { return c.ran() && workspace->hudCount() == 0; })) << "ran: " << c.ran();
        settle(driver);
        UIAlertView::discardAll();
        // The driver ends with this round, so the fixture lets go of its workspace first; the next
        // editedFile() makes a new one.
        workspace.reset();
    }
}

TEST_F(SolutionTest, ARefusedCloseGivesTheSolutionAndItsExplorerBack) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    // Kept to compare identity: the pointers are equal only if the very same explorer is still
    // there, so one rebuilt with the same rows would fail the check.
    const auto explorer = workspace->explorer();
    bridge.setOverrideFor(VisualStudioViewController::service, "CloseSolution",
                          {.body = R"({"Success":false,"Message":"The solution is being built.","Rows":null})"});
    workspace->solutionCommands().closeSolution();
    ASSERT_TRUE(waitForCall(driver, "CloseSolution"));
    ASSERT_TRUE(workspace->solution());
    EXPECT_EQ(workspace->solution()->fullName(), solutionPath);
    EXPECT_EQ(workspace->explorer(), explorer);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "The solution is being built.");

    // Closed for real, the workspace has no solution and the next explorer tap asks for one.
    bridge.setOverrideFor(VisualStudioViewController::service, "CloseSolution", {.times = 0});
    workspace->solutionCommands().closeSolution();
    // The refused close is already among the recorded calls, so waiting for a single one would
    // return before this reply was handled.
    ASSERT_TRUE(waitForCall(driver, "CloseSolution", 2));
    EXPECT_FALSE(workspace->solution());
    EXPECT_FALSE(workspace->explorer());
}

TEST_F(SolutionTest, AnErrorOpensItsFileWithItsLineSelectedAndLineOneSelectsNothing) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    workspace->listCommands().showErrorList();
    settle(driver);
    // The cast gives null when no list is on screen, which the assertion catches before the data
    // controller is reached.
    auto list = std::dynamic_pointer_cast<BaseViewController>(workspace->choiceLists().listOnScreen());
    ASSERT_TRUE(list);
    ASSERT_TRUE(runUntil([&] { return list->dataController()->count() == 2; }));

    workspace->listCommands().openErrorFile(list->dataController()->getRowData(0));
    ASSERT_TRUE(waitForCall(driver, "GetErrorFile"));
    // parametersOf() leaves out the first parameter, the per-server token, so four texts are
    // expected here.
    EXPECT_EQ(parametersOf(calls("GetErrorFile")[0]),
              (Strings{"Harbour.Core", "C:\\src\\Harbour\\Harbour.Core\\Program.cs", "12", "9"}));
    ASSERT_EQ(sourcePages().size(), 1u);
    const SourceContentViewControllerPtr page = sourcePages()[0];
    EXPECT_EQ(page->source()->selectedRange(), page->getLine(11));
    // Two empty ranges could also be equal; a length above zero shows that the check before it
    // compared a real selection.
    EXPECT_GT(page->getLine(11).length, 0u);

    workspace->listCommands().showErrorList();
    settle(driver);
    list = std::dynamic_pointer_cast<BaseViewController>(workspace->choiceLists().listOnScreen());
    ASSERT_TRUE(list);
    ASSERT_TRUE(runUntil([&] { return list->dataController()->count() == 2; }));
    workspace->listCommands().openErrorFile(list->dataController()->getRowData(1));
    ASSERT_TRUE(waitForCall(driver, "GetErrorFile", 2));
    ASSERT_EQ(sourcePages().size(), 2u);
    // Nothing selected: the caret only.
    EXPECT_EQ(sourcePages()[1]->source()->selectedRange().length, 0u);
}

// The list closes, but the explorer stays until the file is here: a refused file opens nothing.
TEST_F(SolutionTest, AnErrorsFileThatDoesNotArriveLeavesTheExplorerShown) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    // Checked beforehand, because an explorer that was never shown would make the last check say
    // nothing about the refusal.
    ASSERT_TRUE(workspace->explorerVisible());
    workspace->listCommands().showErrorList();
    settle(driver);
    auto list = std::dynamic_pointer_cast<BaseViewController>(workspace->choiceLists().listOnScreen());
    ASSERT_TRUE(list);
    ASSERT_TRUE(runUntil([&] { return list->dataController()->count() == 2; }));
    bridge.setOverrideFor(VisualStudioViewController::service, "GetErrorFile",
                          {.body = R"({"Success": false, "Message": "The file is locked.", "Rows": null})"});
    workspace->listCommands().openErrorFile(list->dataController()->getRowData(0));
    // The wait covers the handling of the reply as well as the request, so the checks that nothing
    // opened are not simply made too early.
    ASSERT_TRUE(waitForCall(driver, "GetErrorFile"));
    EXPECT_TRUE(sourcePages().empty());
    EXPECT_TRUE(workspace->explorerVisible());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "The file is locked.");
}

// Two calls follow each other: NewSolution takes the folder and the name apart, and its answer
// supplies the path that OpenSolution is then sent.
TEST_F(SolutionTest, ANewSolutionIsMadeOnTheMachineAndOpened) {
    UIDriver driver;
    showWorkspace(driver);
    auto file = std::make_shared<FileInfo>();
    file->setName("Quay.sln");
    auto folder = std::make_shared<FileInfo>();
    folder->setFullName("C:\\src\\Quay");
    // The folder sent comes from the parent. The file itself is given no full name, so the full
    // path seen later in OpenSolution cannot have been copied from it.
    file->setParent(folder);
    workspace->solutionCommands().newSolution(file);
    ASSERT_TRUE(waitForCall(driver, "NewSolution"));
    EXPECT_EQ(parametersOf(calls("NewSolution")[0]), (Strings{"C:\\src\\Quay", "Quay.sln"}));
    ASSERT_TRUE(runUntil([&] { return !calls("OpenSolution").empty() && workspace->hudCount() == 0; }));
    // The machine's path and name of the new solution.
    EXPECT_EQ(parametersOf(calls("OpenSolution")[0]), Strings{"C:\\src\\Quay\\Quay.sln"});
    ASSERT_TRUE(workspace->solution());
    EXPECT_EQ(workspace->solution()->name(), "Quay.sln");
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts()[0].message, LocalizedStrings::SolutionCreated());
}

// A new solution exists once the machine gives its path and name, two texts: an answer said to
// succeed without them creates and opens nothing, and says so once.
TEST_F(SolutionTest, ANewSolutionWithoutItsPathAndNameIsToldAndOpensNothing) {
    // The answers fail in different ways: three values that are not texts, a path without a name,
    // a name with null for its path, and no list at all.
    const std::string bodies[] = {R"({"Success": true, "Rows": [1, 2, 3]})", R"({"Success": true, "Rows": ["C:\\src\\Quay.sln"]})",
                                  R"({"Success": true, "Rows": [null, "Quay.sln"]})", R"({"Success": true, "Rows": null})"};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        UIDriver driver;
        showWorkspace(driver);
        auto file = std::make_shared<FileInfo>();
        file->setName("Quay.sln");
        // The file knows its full path here, so the absence of OpenSolution shows that this path
        // does not stand in for the one the answer lacks.
        file->setFullName("C:\\src\\Quay\\Quay.sln");
        // Requests are not cleared between rounds. With one call a round, the third starts at 2
        // and waits for 3.
        const std::size_t sent = calls("NewSolution").size();
        bridge.setOverrideFor(VisualStudioViewController::service, "NewSolution", {.body = body, .times = 1});
        MessageHelper::recorder().clear();
        workspace->solutionCommands().newSolution(file);
        ASSERT_TRUE(waitForCall(driver, "NewSolution", sent + 1));
        settle(driver);
        // This looks at the requests of all rounds so far, so a solution opened by any earlier
        // body would fail it too.
        EXPECT_TRUE(calls("OpenSolution").empty());
        EXPECT_FALSE(workspace->solution());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_NE(alerts()[0].message, LocalizedStrings::SolutionCreated());
        workspace.reset();
    }
}

// A solution's explorer lists its projects from a table: an answer said to succeed without one
// is told, rather than showing a solution of no projects.
TEST_F(SolutionTest, ASolutionAnsweredWithoutItsTableIsTold) {
    // These are three answers, not four: the last two literals join into one, a table that is
    // present but has null for its columns.
    const char* bodies[] = {R"({"Success": true, "Message": null, "Id": "s", "Tables": []})",
                            R"({"Success": true, "Message": null, "Id": "s"})",
                            R"({"Success": true, "Message": null, "Id": "s", "Tables": [{"Name": "Solution", "CurrentPage": 1,)"
                            R"( "TotalPages": 1, "Columns": null, "Rows": []}]})"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        UIDriver driver;
        showWorkspace(driver);
        bridge.setOverrideFor(VisualStudioViewController::service, "OpenSolution", {.body = body, .times = 1});
        MessageHelper::recorder().clear();
        const std::size_t sent = calls("OpenSolution").size();
        // The fixture's openSolution() cannot serve here, since it asserts that the explorer gets
        // rows, which is what must not happen.
        auto file = std::make_shared<FileInfo>();
        file->setName("Harbour.sln");
        file->setFullName(solutionPath);
        workspace->solutionCommands().openSolution(file);
        ASSERT_TRUE(waitForCall(driver, "OpenSolution", sent + 1));
        ASSERT_TRUE(runUntil([&] { return !alerts().empty() && workspace->hudCount() == 0; }));
        settle(driver);
        // rowCount() also gives 0 when there is no explorer level, so this holds whether or not
        // one is shown.
        EXPECT_EQ(rowCount(), 0u);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_NE(alerts()[0].message.find("\"OpenSolution\""), std::string::npos) << alerts()[0].message;
        workspace.reset();
    }
}

}  // namespace

