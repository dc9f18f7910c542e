// The replies a bridge really sends with the parts a screen can do without left out, null or
// empty, each through the screen that makes the call as a person makes it call: every one is
// taken without a word, and the screen shows what it read of it. A file's keywords and comment
// pattern only colour it; results list their tests without the outcomes the chart reads; a
// lookup passes over blank entries, and no users at all means the assignee is typed; a
// database may have no schema; a statement that changed rows has no table to show; a list may
// be empty, and so may a file.

#include <gtest/gtest.h>

#include <algorithm>

#include "Controller/QueryStudio/QueryStudioContentViewController.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "Controller/TFS/SourceDataController.h"
#include "Controller/TFS/SourceViewController.h"
#include "Controller/TFS/TFSBridgeDataController.h"
#include "Controller/TableDesigner/TableDesignerViewController.h"
#include "Controller/VisualStudio/UnitTestDataController.h"
#include "Controller/VisualStudio/UnitTestViewController.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "forms/QuickDetailViewController.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/ScreenCallTesting.h"

namespace {

// Runs a table of screen calls through one test. Each entry names a bridge call, the reply bodies
// to try on it and four functions: one brings the screen up, one makes the call, one says when the
// outcome is visible and one checks it. The test builds the screen anew for each body, serves that
// body once in place of the fake bridge's own answer, and waits on both the traffic and the screen
// before it reads. The functions capture no fixture; it is handed to them with the screen, and it
// holds the navigation, the bridge and the alerts they share. The class is declared ahead because
// the entry's function types mention it.
class LegitimateReplies;

// One call of one screen, and the replies to it that leave out what the screen can do without.
struct LegitimateCall {
    // Goes into the failure trace together with the text that says what a reply leaves out, so a
    // failure can be tied to one body of one entry.
    const char* name;
    std::string type;
    // Type and method together select the call that the override answers. The method is used a
    // second time: the test waits until it turns up among the calls sent, so it must be spelled as
    // the screen sends it.
    std::string method;
    // Each reply: what it leaves out, and its body.
    std::vector<std::pair<const char*, std::string>> replies;
    // Shows the screen ready for the call; the screen.
    std::function<BaseViewController*(LegitimateReplies&, UIDriver&)> show;
    // Makes the call as a person does.
    std::function<void(LegitimateReplies&, UIDriver&, BaseViewController&)> call;
    // Whether what the reply brought has been shown (the call came back and its screen is
    // built); then `read` checks what it shows.
    std::function<bool(LegitimateReplies&, BaseViewController&)> shown;
    // Runs only right after `shown` has returned true, so it may use what `shown` looked up
    // without checking it for null again.
    std::function<void(LegitimateReplies&, BaseViewController&)> read;
};

// The helpers are public because the functions of the call table, which are not members, use them.
// The static lookups give null or zero while their part of the screen does not exist yet, which
// lets them be polled inside runUntil.
class LegitimateReplies : public ScreenCallTest {
public:
    // ----- The Visual Studio workspace -----

    VisualStudioViewController* workspace(UIDriver& driver) {
        // The pointer returned does not own the screen. The navigation controller stored in the
        // fixture keeps it alive, so the pointer is good only until the test resets `navigation`.
        auto shown = std::make_shared<VisualStudioViewController>();
        shown->setScreen(delegate()->GetScreen("SCREEN_VISUALSTUDIO_HOME", nullptr));
        navigation = std::make_shared<UINavigationController>(shown);
        driver.setRoot(navigation);
        settle(driver);
        return shown.get();
    }
    // The workspace with the solution open and its first project's files listed.
    VisualStudioViewController* workspaceWithFiles(UIDriver& driver) {
        // Gets to the files in two steps, each waiting for its own call: opening the solution
        // lists the projects, and the disclosure of row 0 lists that project's files. The waits
        // use EXPECT because GoogleTest's fatal assertions need a function that returns void.
        // Without an explorer the result is null, and the test stops on that.
        VisualStudioViewController* shown = workspace(driver);
        auto solution = std::make_shared<FileInfo>();
        solution->setName("Harbour.sln");
        solution->setFullName("C:\\src\\Harbour\\Harbour.sln");
        shown->solutionCommands().openSolution(solution);
        EXPECT_TRUE(runUntil([&] { return explorerRows(*shown) > 0 && noneBusy(); })) << "no solution";
        settle(driver);
        auto level = shown->currentExplorer();
        if (!level) return nullptr;
        level->setSelectedRow(0);
        level->dataController()->tapOnDisclosure(0);
        // The list of projects already has rows, so a count above zero would be true at once.
        // Comparing with the level tapped on makes the wait last until another explorer has taken
        // its place and filled.
        EXPECT_TRUE(runUntil([&] { return shown->currentExplorer() != level && explorerRows(*shown) > 0 && noneBusy(); }))
            << "no project";
        settle(driver);
        return shown;
    }
    static std::size_t explorerRows(VisualStudioViewController& shown) {
        // An explorer that is missing or has no data controller yet counts as zero rows, so a wait
        // simply goes on.
        auto level = shown.currentExplorer();
        return level && level->dataController() ? level->dataController()->count() : 0;
    }
    // The source tab a reply opened, the only one.
    static SourceContentViewControllerPtr sourcePage(BaseViewController& screen) {
        // Null for no tab and also for two or more. A reply that opened a second tab would
        // therefore never count as shown, and the test would report it.
        const auto pages = static_cast<VisualStudioViewController&>(screen).sourcePages();
        return pages.size() == 1 ? pages.front() : nullptr;
    }
    // The unit-test tab's list on top.
    static UnitTestViewControllerPtr unitTests(BaseViewController& screen) {
        // Looks at the top of the first tab's navigation stack, so the answer changes as screens
        // are pushed there: the list of test classes before a run, the results after it.
        const auto& pages = static_cast<VisualStudioViewController&>(screen).multiTab()->tabPages();
        auto tab = pages.empty() ? nullptr : std::dynamic_pointer_cast<UINavigationController>(pages.front()->tabpageController());
        return tab ? std::dynamic_pointer_cast<UnitTestViewController>(tab->topViewController()) : nullptr;
    }

    // ----- Forms -----

    static FormElementPtr element(const QuickDetailViewController& form, const std::string& title) {
        // The first element with that title wins, in the order of the sections. Elements that are
        // not FormRootElement have no title to compare here and are passed over.
        for (const FormSectionPtr& section : form.root()->sections())
            for (const FormElementPtr& item : section->elements())
                if (auto titled = std::dynamic_pointer_cast<FormRootElement>(item); titled && titled->title() == title) return item;
        return nullptr;
    }
    static QuickDetailViewControllerPtr formOf(BaseViewController& list) {
        // Reads the detail screen the list's data controller remembers last. The cast gives null
        // when there is none or when it is not a form.
        return std::dynamic_pointer_cast<QuickDetailViewController>(list.dataController()->lastDetailViewController());
    }
};

// The rows are pasted in as raw JSON, not quoted or escaped. That is how a caller can pass null or
// [] as well as a list, and why texts inside the list need their own quotes.
std::string rowsReply(const std::string& rows) { return R"({"Success": true, "Message": null, "Rows": )" + rows + "}"; }

// A matrix reply with that message and those tables, each as JSON.
std::string tablesReply(const std::string& message, const std::string& tables) {
    // The message is raw JSON too: a text must bring its quotes along, as the affected-rows
    // message does, and the bare word null means no message.
    return R"({"Success": true, "Message": )" + message + R"(, "Id": "r", "Tables": )" + tables + "}";
}

constexpr const char* kTfsCollection = "8c1f4d2e-5a7b-4c3d-9e6f-0a1b2c3d4e5f";

// A lookup of the form of a new work item on the project's work items, and what the form
// shows of it.
LegitimateCall newWorkItemForm(const char* name, const char* method, std::vector<std::pair<const char*, std::string>> replies,
                               std::function<void(const QuickDetailViewController&)> read) {
    // The entries made here differ only in the method overridden, the replies and the final check.
    // `shown` merely asks for a form to exist, so what the lookup put into the form is left to
    // `read`.
    return {name,
            "Dornvale.Bridge.TFS.WorkItem, Dornvale.Bridge.TFS",
            method,
            std::move(replies),
            [](LegitimateReplies& test, UIDriver& driver) {
                return test.chain(driver, SCREEN_TFS_SERVER,
                                  {{"SCREEN_TFS_COLLECTION_ID", {{"Id", kTfsCollection}}},
                                   {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                                   {"SCREEN_TFS_WORKITEM_ID", {{"Id", "17"}, {"Title", "Fix the build"}}}});
            },
            [](LegitimateReplies&, UIDriver&, BaseViewController& list) {
                // `shown` looks for a remembered form. Clearing it first means that a form found
                // later was opened by this call.
                list.dataController()->setLastDetailViewController(nullptr);
                list.dataController()->setLastClickedButton(1);
                std::dynamic_pointer_cast<TFSBridgeDataController>(list.dataController())->addRow();
            },
            [](LegitimateReplies&, BaseViewController& list) { return LegitimateReplies::formOf(list) != nullptr; },
            [read = std::move(read)](LegitimateReplies&, BaseViewController& list) { read(*LegitimateReplies::formOf(list)); }};
}

std::vector<LegitimateCall> legitimateCalls() {
    // Shared by the entries whose reply opens a source tab. It is true for exactly one tab, so
    // those entries must start from a workspace with none open.
    const auto fileOpened = [](LegitimateReplies&, BaseViewController& screen) { return LegitimateReplies::sourcePage(screen) != nullptr; };
    // The entries are filled by position, in the order of the fields of LegitimateCall: name,
    // type, method, replies, show, call, shown, read. Several of the functions have similar
    // signatures, so a new or moved field has to be followed in each entry.
    return {
        {"Visual Studio: a file of the explorer",
         VisualStudioWorkspace::service,
         "DownloadFileContent",
         {{"keywords null", rowsReply(R"(["int x; // one", null, "//[^\\r\\n]*"])")},
          {"pattern null", rowsReply(R"(["int x; // one", "int\r\nreturn", null])")},
          {"keywords and pattern empty", rowsReply(R"(["int x; // one", "", ""])")}},
         [](LegitimateReplies& test, UIDriver& driver) -> BaseViewController* { return test.workspaceWithFiles(driver); },
         [](LegitimateReplies&, UIDriver&, BaseViewController& screen) {
             auto& shown = static_cast<VisualStudioViewController&>(screen);
             // Row 0 of the explorer that `show` left current, which by then lists the project's
             // files and no longer the projects.
             shown.openFile(shown.currentExplorer()->dataController()->getRowData(0));
         },
         fileOpened,
         [](LegitimateReplies&, BaseViewController& screen) {
             SourceContentViewControllerPtr page = LegitimateReplies::sourcePage(screen);
             // The text is the first of the reply's three rows, ahead of the keywords and the
             // comment pattern, and must arrive unchanged whichever of the other two is null or
             // empty.
             EXPECT_EQ(page->source()->text(), "int x; // one");
             EXPECT_TRUE(page->source()->isEditable());
             // The reply carries no path, so this one can only come from the file that was asked
             // for.
             EXPECT_EQ(page->sourceFile(), "C:\\src\\Harbour\\Harbour.Core\\Program.cs");
         }},
        {"Visual Studio: an error's file",
         VisualStudioWorkspace::service,
         "GetErrorFile",
         {{"keywords null", rowsReply(R"(["int x;", "Program.cs", null, "//"])")},
          {"keywords and pattern null", rowsReply(R"(["int x;", "Program.cs", null, null])")}},
         [](LegitimateReplies& test, UIDriver& driver) -> BaseViewController* { return test.workspaceWithFiles(driver); },
         [](LegitimateReplies& test, UIDriver& driver, BaseViewController& screen) {
             auto& shown = static_cast<VisualStudioViewController&>(screen);
             shown.listCommands().showErrorList();
             test.settle(driver);
             auto list = std::dynamic_pointer_cast<BaseViewController>(shown.choiceLists().listOnScreen());
             // A fatal assertion leaves only this function, not the test. GetErrorFile is then
             // never sent, so the wait in the test runs out and fails as well.
             ASSERT_TRUE(list);
             // The error list fills through its own load, which has to be finished before its
             // first row can be opened.
             ASSERT_TRUE(runUntil([&] { return list->dataController()->count() > 0 && test.noneBusy(); }));
             shown.listCommands().openErrorFile(list->dataController()->getRowData(0));
         },
         fileOpened,
         [](LegitimateReplies&, BaseViewController& screen) {
             SourceContentViewControllerPtr page = LegitimateReplies::sourcePage(screen);
             EXPECT_EQ(page->source()->text(), "int x;");
             // The reply names the file just Program.cs; the tab has to carry the full path, which
             // is not in the reply.
             EXPECT_EQ(page->sourceFile(), "C:\\src\\Harbour\\Harbour.Core\\Program.cs");
         }},
        {"Visual Studio: a decompiled member",
         VisualStudioWorkspace::service,
         "Decompile",
         {{"keywords null", rowsReply(R"(["class A {}", null, "//", "A"])")},
          {"keywords and pattern of other kinds", rowsReply(R"(["class A {}", 12345, {"x": 1}, "A"])")}},
         [](LegitimateReplies& test, UIDriver& driver) -> BaseViewController* { return test.workspace(driver); },
         [](LegitimateReplies&, UIDriver&, BaseViewController& screen) {
             static_cast<VisualStudioViewController&>(screen).decompile("m-3", "a-1");
         },
         fileOpened,
         [](LegitimateReplies&, BaseViewController& screen) {
             SourceContentViewControllerPtr page = LegitimateReplies::sourcePage(screen);
             EXPECT_EQ(page->source()->text(), "class A {}");
             // Unlike the project's file in the first entry, which can be edited, this text is
             // only for reading.
             EXPECT_FALSE(page->source()->isEditable());
         }},
        {"Visual Studio: unit-test results",
         VisualStudioWorkspace::service,
         "RunUnitTest",
         {{"no outcome table",
           tablesReply("null", R"([{"Name": "Results", "CurrentPage": 1, "TotalPages": 1,
                               "Columns": [{"Name": "TestName", "Order": 1}, {"Name": "Outcome", "Order": 2}],
                               "Rows": [{"Order": 1, "Columns": [{"Column": 1, "Value": "ParsesEmpty"}, {"Column": 2, "Value": "Passed"}]},
                                        {"Order": 2, "Columns": [{"Column": 1, "Value": "ParsesNull"}, {"Column": 2, "Value": "Failed"}]}]}])")},
          {"no drill-down table",
           tablesReply("null", R"([{"Name": "Results", "CurrentPage": 1, "TotalPages": 1,
                               "Columns": [{"Name": "TestName", "Order": 1}],
                               "Rows": [{"Order": 1, "Columns": [{"Column": 1, "Value": "ParsesEmpty"}]},
                                        {"Order": 2, "Columns": [{"Column": 1, "Value": "ParsesNull"}]}]},
                              {"Name": "Outcomes", "CurrentPage": 1, "TotalPages": 1,
                               "Columns": [{"Name": "Outcome", "Order": 1}, {"Name": "Percentage", "Order": 2}],
                               "Rows": [{"Order": 1, "Columns": [{"Column": 1, "Value": "Passed"}, {"Column": 2, "Value": 100}]}]}])")}},
         [](LegitimateReplies& test, UIDriver& driver) -> BaseViewController* {
             VisualStudioViewController* shown = test.workspace(driver);
             auto assembly = std::make_shared<FileInfo>();
             assembly->setName("Harbour.Tests.dll");
             assembly->setFullName("C:\\src\\Harbour\\bin\\Harbour.Tests.dll");
             shown->listCommands().showUnitTest(assembly);
             test.settle(driver);
             // The run needs a loaded list of classes, so the screen is handed over only once that
             // list has rows and is idle.
             EXPECT_TRUE(runUntil([&] {
                 auto classes = LegitimateReplies::unitTests(*shown);
                 return classes && classes->dataController()->count() > 0 && classes->hudCount() == 0;
             })) << "no test classes";
             test.settle(driver);
             return shown;
         },
         [](LegitimateReplies&, UIDriver&, BaseViewController& screen) {
             auto classes = LegitimateReplies::unitTests(screen);
             ASSERT_TRUE(classes);
             std::dynamic_pointer_cast<UnitTestDataController>(classes->dataController())->runUnitTest(true);
         },
         [](LegitimateReplies&, BaseViewController& screen) {
             auto results = LegitimateReplies::unitTests(screen);
             // The list of classes sits in the same tab and already has rows, so the count alone
             // would be true before the run is answered. The screen's id tells the results from
             // it.
             return results && results->screen()->id == UnitTestDataController::resultsScreen && results->dataController()->count() > 0;
         },
         [](LegitimateReplies&, BaseViewController& screen) {
             auto results = LegitimateReplies::unitTests(screen);
             // Both replies have two tests in their first table. The second reply adds an Outcomes
             // table with one row, so 2 also shows that the list counts the tests and not the
             // outcomes, nor the 3 rows of both.
             EXPECT_EQ(results->dataController()->count(), 2u);
         }},
        newWorkItemForm("TFS: a new work item's types", "GetWorkItemTypes",
                        {{"a first entry empty", rowsReply(R"(["", "Bug", "Task"])")},
                         {"blank entries among them", rowsReply(R"(["Bug", " ", null, "Task", "\u3000"])")}},
                        [](const QuickDetailViewController& form) {
                            auto type = std::dynamic_pointer_cast<FormRadioElement>(LegitimateReplies::element(form, "Type"));
                            ASSERT_TRUE(type);
                            // None is not in any reply; the form puts it in front. Of the five
                            // entries "Bug", a space, null, "Task" and an ideographic space, the
                            // three blank ones drop out, which leaves the same three choices as
                            // the reply that starts with an empty text.
                            EXPECT_EQ(type->items(), (Array{Value("None"), Value("Bug"), Value("Task")}));
                            EXPECT_FALSE(type->hasValidSelection()) << "a new item's empty type checks no choice";
                        }),
        newWorkItemForm("TFS: a work item's users", "GetAssignedTo",
                        {{"no rows", rowsReply("[]")}, {"rows null", rowsReply("null")}, {"only an empty name", rowsReply(R"([""])")}},
                        [](const QuickDetailViewController& form) {
                            // The class of the element is what is checked: a text entry instead of
                            // a list of choices. A single empty name must lead to it just as no
                            // rows and null do.
                            EXPECT_TRUE(std::dynamic_pointer_cast<FormEntryElement>(LegitimateReplies::element(form, "Assigned to")))
                                << "the assignee is typed";
                        }),
        {"SQL Server table designer: a new table's schemas",
         "Dornvale.Bridge.Sql.Schema, Dornvale.Bridge.Sql",
         "GetSecuritySchemas",
         {{"no table", tablesReply("null", "[]")}, {"tables null", tablesReply("null", "null")}},
         [](LegitimateReplies& test, UIDriver& driver) {
             return test.chain(driver, SCREEN_SQLSERVER,
                               {{"SCREEN_SQLSERVER_DATABASES", {{"Database", "Sales"}}},
                                {"SCREEN_SQLSERVER_DATABASE_TABLE", {{"Table", "Orders"}, {"Schema", "dbo"}}}});
         },
         // Add, Edit and Remove are one button's menu on the tables.
         [](LegitimateReplies& test, UIDriver& driver, BaseViewController&) {
             test.press(driver, 30, false);
             // The menu must be on the screen before its Add can be tapped.
             test.settle(driver);
             EXPECT_TRUE(driver.tap("Add"));
         },
         [](LegitimateReplies& test, BaseViewController&) {
             // The designer opens on top of the tables list, while the screen handed in is still
             // that list. This is why the designer is looked up through the fixture here and again
             // in the check.
             auto designer = dynamic_cast<TableDesignerViewController*>(test.top());
             return designer && designer->schemaPickerView();
         },
         [](LegitimateReplies& test, BaseViewController&) {
             auto designer = dynamic_cast<TableDesignerViewController*>(test.top());
             EXPECT_EQ(designer->selectedSchema(), std::nullopt) << "no schema to offer";
             // The override touches only the schemas call, so the columns arrive with the fake
             // bridge's own answer and must survive a lookup that brought nothing.
             EXPECT_TRUE(designer->dataController()->table()) << "the columns came";
         }},
        {"Query Studio: a statement that changed rows",
         "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql",
         "Execute",
         {{"columns null, no rows",
           tablesReply(R"("3 row(s) affected.")", R"([{"Name": "T1", "CurrentPage": 1, "TotalPages": 1, "Columns": null, "Rows": null}])")},
          {"columns empty, no rows",
           tablesReply(R"("3 row(s) affected.")", R"([{"Name": "T1", "CurrentPage": 1, "TotalPages": 1, "Columns": [], "Rows": []}])")},
          {"tables null", tablesReply(R"("3 row(s) affected.")", "null")},
          {"no tables", tablesReply(R"("3 row(s) affected.")", "[]")}},
         [](LegitimateReplies& test, UIDriver& driver) -> BaseViewController* {
             test.chain(driver, SCREEN_MYSQL_SERVER,
                        {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "sales"}}}, {"SCREEN_MYSQL_TABLE", {{"TABLE_NAME", "orders"}}}});
             test.press(driver, 5, false);
             test.settle(driver);
             // The screen under test is the studio that the button opened, not the one the chain
             // ended on, so the chain's result is not used. If something else is on top, the null
             // returned ends the test.
             auto studio = dynamic_cast<QueryStudioViewController*>(test.top());
             if (!studio) return nullptr;
             // The tap puts the cursor into the query, so that the typed text lands there. Typing
             // belongs to the preparation: once the override is set, executing is all that is left
             // to do.
             EXPECT_TRUE(driver.tapView(studio->contentController()->query().get()));
             EXPECT_TRUE(driver.type("UPDATE orders SET paid = 1"));
             return studio;
         },
         [](LegitimateReplies&, UIDriver& driver, BaseViewController& studio) {
             EXPECT_TRUE(driver.tapView(static_cast<QueryStudioViewController&>(studio).contentController()->executeButton().get()));
         },
         [](LegitimateReplies&, BaseViewController& studio) {
             // Relies on the result being empty until the statement is answered; the message of
             // the reply then fills it.
             return !static_cast<QueryStudioViewController&>(studio).contentController()->result()->text().empty();
         },
         [](LegitimateReplies&, BaseViewController& studio) {
             auto tab = static_cast<QueryStudioViewController&>(studio).contentController();
             EXPECT_EQ(tab->result()->text(), "3 row(s) affected.");
             // The four replies say "no table" in different ways: one table with null or empty
             // columns, null for the tables, or an empty list of them. Each must hide the button.
             EXPECT_TRUE(tab->tableButton()->isHidden()) << "no table to show";
         }},
        {"MySQL databases: a page asked for again",
         "Dornvale.Bridge.MySql.Database, Dornvale.Bridge.MySql",
         "Databases",
         {{"rows null", tablesReply("null", R"([{"Name": "D", "CurrentPage": 1, "TotalPages": 1, "Columns": [{"Name": "SCHEMA_NAME", "Order": 1}], "Rows": null}])")},
          {"no rows", tablesReply("null", R"([{"Name": "D", "CurrentPage": 1, "TotalPages": 1, "Columns": [{"Name": "SCHEMA_NAME", "Order": 1}], "Rows": []}])")}},
         [](LegitimateReplies& test, UIDriver& driver) {
             // The grid loads its page here, before the override is set, so the reply under test
             // answers a second request for the page. `shown` then waits for the count to fall to
             // zero.
             return test.chain(driver, SCREEN_MYSQL_SERVER, {{"SCREEN_MYSQL_DATABASES", {{"SCHEMA_NAME", "sales"}}}});
         },
         [](LegitimateReplies& test, UIDriver& driver, BaseViewController&) { test.press(driver, 4, false); },
         [](LegitimateReplies&, BaseViewController& grid) { return grid.dataController()->count() == 0; },
         [](LegitimateReplies&, BaseViewController& grid) { EXPECT_TRUE(grid.dataController()->table()); }},
        {"TFS file viewer: an empty file",
         "Dornvale.Bridge.TFS.Server, Dornvale.Bridge.TFS",
         "DownloadFile",
         {{"an empty text", rowsReply(R"([""])")}},
         [](LegitimateReplies& test, UIDriver& driver) {
             return test.chain(driver, SCREEN_TFS_SERVER,
                               {{"SCREEN_TFS_COLLECTION_ID", {{"Id", kTfsCollection}}},
                                {"SCREEN_TFS_PROJECT_ID", {{"Name", "Harbour"}}},
                                {"SCREEN_TFS_SOURCE_CONTROL_ID",
                                 {{"Item", "Empty.cs"}, {"ItemType", "File"}, {"ServerItem", "$/Harbour/src/Empty.cs"}}}});
         },
         [](LegitimateReplies&, UIDriver&, BaseViewController& list) { list.dataController()->tapOnDisclosure(0); },
         [](LegitimateReplies& test, BaseViewController&) { return dynamic_cast<SourceViewController*>(test.top()) != nullptr; },
         [](LegitimateReplies& test, BaseViewController&) {
             auto viewer = dynamic_cast<SourceViewController*>(test.top());
             // The text is empty before and after loading, so it cannot signal arrival. `shown`
             // goes by the viewer being on top instead, and the text is compared only here.
             EXPECT_EQ(viewer->source()->text(), "");
             const auto items = viewer->toolbarItems();
             EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const UIBarButtonItemPtr& item) { return item->tag() == 21; }))
                 << "the file can be checked out";
         }},
    };
}

// Failed expectations let the loop go on to the next reply, so one run reports several of them. A
// screen that cannot be brought up or does not come to rest ends the whole test, and later entries
// do not run.
TEST_F(LegitimateReplies, EveryScreenTakesWhatItCanDoWithoutLeftOutAndShowsTheRest) {
    for (const LegitimateCall& legitimate : legitimateCalls()) {
        SCOPED_TRACE(legitimate.name);
        for (const auto& [leftOut, body] : legitimate.replies) {
            SCOPED_TRACE(leftOut);
            UIDriver driver("ipad");
            BaseViewController* screen = legitimate.show(*this, driver);
            ASSERT_TRUE(screen);
            // The calls made while the screen was brought up must all be answered before the
            // override is set. It serves one request only, and a late call of the same method
            // would use it up.
            ASSERT_TRUE(runUntil([&] { return bridge.answeredAll() && noneBusy(); }));
            settle(driver);
            // Cleared after the preparation, so that the check for alerts below sees only what the
            // reply caused.
            MessageHelper::recorder().clear();
            bridge.setOverrideFor(legitimate.type, legitimate.method, FakeBridge::Override{.body = body, .times = 1});
            // Taken right before the call, so that the methods listed from here on are those the
            // call itself led to.
            const std::size_t first = bridge.requestCount();
            legitimate.call(*this, driver, *screen);
            // Until the screen shows what came, or tells why it shows nothing.
            EXPECT_TRUE(runUntil([&] {
                const std::vector<std::string> sent = methodsFrom(first);
                // Looks for the method by name instead of counting requests, because a call may
                // send others first: the error entry loads its list before it asks for the file.
                // An alert ends the wait too, so that a refused reply fails promptly and does not
                // run into the time limit.
                return std::find(sent.begin(), sent.end(), legitimate.method) != sent.end() && bridge.answeredAll() && noneBusy() &&
                       (legitimate.shown(*this, *screen) || !alerts().empty());
            }));
            settle(driver);
            // GoogleTest evaluates the streamed message only when the check fails, so the first
            // alert is not read from an empty list.
            EXPECT_TRUE(alerts().empty()) << alerts().front().message;
            // Asked again because the wait may also have ended with an alert or by running out,
            // and `read` uses what it finds without checks.
            if (legitimate.shown(*this, *screen)) legitimate.read(*this, *screen);
            else ADD_FAILURE() << "nothing shown; on top: " << (top() ? top()->className() + " " + top()->title() : "nothing");
            UIAlertView::discardAll();
            // Releases the fixture's hold on the screens, so the next reply starts from new ones.
            // `screen` does not own what it points to and must not be used after this.
            navigation.reset();
            kept.clear();
        }
    }
}

}  // namespace
