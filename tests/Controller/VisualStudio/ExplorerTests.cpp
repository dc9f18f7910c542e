// The solution explorer's changes: each name form sends its own request with the container
// the level was opened from, a failed add leaves nothing behind for the next form, deletes
// ask first, and an added entry is selected after the reload.

#include <gtest/gtest.h>

#include "platform/ui/UIAlertView.h"
#include "screens/DetailForm.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"

namespace {

using Strings = std::vector<std::string>;

// The name form as the explorer sees it: it keeps the row it was given.
class NameForm : public BaseViewController, public DetailForm {
public:
    std::string className() const override { return "NameForm"; }
    void initProperties() override {}
    void createForm(const std::optional<std::string>& title) override { builtTitle = title; }
    void loadData(const Value& row) override {
        this->row = row;
        opened = std::static_pointer_cast<NameForm>(self());
    }
    CGSize popupContentSize() const override { return {600, 200}; }
    std::optional<std::string> builtTitle;
    Value row;
    // The last form given its row.
    static inline std::shared_ptr<NameForm> opened;
};

class ExplorerTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        registerClass(Class<Object>::of<NameForm>("DirectoryDetailViewController"));
    }

    std::shared_ptr<VisualStudioExplorerDataController> data() const { return workspace->currentExplorer()->explorerData(); }

    // Runs the opening of a name form; the form that opened, or nullptr when none did.
    std::shared_ptr<NameForm> openForm(UIDriver& driver, const std::function<void()>& open) {
        NameForm::opened.reset();
        open();
        // The form is built on a global queue first.
        EXPECT_TRUE(runUntil([] { return NameForm::opened != nullptr; })) << "the name form never opened";
        settle(driver);
        return std::move(NameForm::opened);
    }
    // Runs an action that must open no name form: whether none did once the loop is idle.
    bool opensNoForm(UIDriver& driver, const std::function<void()>& open) {
        NameForm::opened.reset();
        open();
        EXPECT_TRUE(runUntilIdle()) << "the action never ended";
        settle(driver);
        return NameForm::opened == nullptr;
    }

    void save(UIDriver& driver, const std::shared_ptr<NameForm>& form, const std::string& name) {
        data()->saveRow(Value::dictionary({{"name", Value(name)}}), form);
        settle(driver);
        EXPECT_TRUE(runUntil([&] { return workspace->currentExplorer()->hudCount() == 0; })) << "the busy indicator stayed";
        settle(driver);
    }
};

TEST_F(ExplorerTest, EachNameFormSendsItsOwnRequestWithTheLevelsContainer) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    workspace->setLastSelectedTemplate("C:\\Templates\\ClassLibrary.vstemplate");

    // The root: a solution folder goes in with no container; a folder does not belong.
    auto form = openForm(driver, [&] { workspace->currentExplorer()->addSolutionFolder(); });
    ASSERT_TRUE(form);
    EXPECT_EQ(form->builtTitle, "Create Solution Folder");
    save(driver, form, "Docs");
    EXPECT_TRUE(opensNoForm(driver, [&] { workspace->currentExplorer()->addFolder(); }));
    form = openForm(driver, [&] { workspace->currentExplorer()->addNewProject(); });
    ASSERT_TRUE(form);
    save(driver, form, "Harbour.Tests");

    // One level below the project.
    openProject(driver);
    form = openForm(driver, [&] { workspace->currentExplorer()->addFolder(); });
    ASSERT_TRUE(form);
    save(driver, form, "Models");
    form = openForm(driver, [&] { workspace->currentExplorer()->addNewItem(); });
    ASSERT_TRUE(form);
    save(driver, form, "Order.cs");
    workspace->currentExplorer()->setSelectedRow(0);
    data()->setLastClickedButton(2);
    form = openForm(driver, [&] { data()->editRow(); });
    ASSERT_TRUE(form);
    EXPECT_EQ(form->builtTitle, "Rename Item");
    EXPECT_EQ(form->row["name"], Value("Program.cs"));
    save(driver, form, "Main.cs");

    EXPECT_EQ(parametersOf(calls("AddSolutionFolder").at(0)), (Strings{"", "Docs"}));
    EXPECT_EQ(parametersOf(calls("NewProject").at(0)), (Strings{"", "Harbour.Tests", "C:\\Templates\\ClassLibrary.vstemplate"}));
    EXPECT_EQ(parametersOf(calls("AddFolder").at(0)), (Strings{"p-1", "Models"}));
    EXPECT_EQ(parametersOf(calls("AddItem").at(0)), (Strings{"p-1", "C:\\Templates\\ClassLibrary.vstemplate", "Order.cs"}));
    EXPECT_EQ(parametersOf(calls("RenameItem").at(0)), (Strings{"f-17", "Main.cs"}));
    EXPECT_EQ(calls("AddSolutionFolder").size() + calls("NewProject").size() + calls("AddFolder").size() +
                  calls("AddItem").size() + calls("RenameItem").size(),
              5u);
}

TEST_F(ExplorerTest, ARenameAfterAFailedAddSendsOnlyTheRename) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    bridge.setOverrideFor(VisualStudioViewController::service, "AddSolutionFolder",
                          {.body = R"({"Success":false,"Message":"A folder of that name exists.","Rows":null})", .times = 1});
    auto form = openForm(driver, [&] { workspace->currentExplorer()->addSolutionFolder(); });
    ASSERT_TRUE(form);
    save(driver, form, "Docs");
    ASSERT_EQ(calls("AddSolutionFolder").size(), 1u);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "A folder of that name exists.");

    workspace->currentExplorer()->setSelectedRow(0);
    data()->setLastClickedButton(2);
    form = openForm(driver, [&] { data()->editRow(); });
    ASSERT_TRUE(form);
    save(driver, form, "Harbour.Domain");
    EXPECT_EQ(calls("AddSolutionFolder").size(), 1u);
    ASSERT_EQ(calls("RenameItem").size(), 1u);
    EXPECT_EQ(parametersOf(calls("RenameItem")[0]), (Strings{"p-1", "Harbour.Domain"}));
}

TEST_F(ExplorerTest, AnAddedEntryIsSelectedAfterTheReloadAndADeleteLeavesNoSelection) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    openProject(driver);
    auto level = workspace->currentExplorer();
    // Added with the level's add button: the reload brings the new name, which is selected.
    data()->setLastClickedButton(1);
    auto form = openForm(driver, [&] { level->addNewItem(); });
    ASSERT_TRUE(form);
    const std::size_t loads = calls("GetSolutionChild").size();
    save(driver, form, "Broken.cs");
    ASSERT_TRUE(runUntil([&] { return calls("GetSolutionChild").size() > loads && level->hudCount() == 0; }));
    settle(driver);
    EXPECT_EQ(level->selectedRow(), 1);

    // Deleted: "DeleteItem" with the row's Id, then the level reloads with nothing selected.
    EXPECT_EQ(data()->deleteMessage(), "Delete Broken.cs?");
    data()->setLastClickedButton(3);
    EXPECT_FALSE(data()->deleteRow());
    ASSERT_TRUE(waitForCall(driver, "DeleteItem"));
    EXPECT_EQ(parametersOf(calls("DeleteItem")[0]), Strings{"f-short"});
    ASSERT_TRUE(runUntil([&] { return calls("GetSolutionChild").size() > loads + 1 && level->hudCount() == 0; }));
    settle(driver);
    EXPECT_LT(level->selectedRow(), 0);
}

}  // namespace
