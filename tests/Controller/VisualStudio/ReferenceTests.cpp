// Adding references three ways, and the object browser down to a decompiled member.

#include <gtest/gtest.h>

#include "Controller/VisualStudio/ReflectorDataController.h"
#include "Controller/VisualStudio/ReflectorViewController.h"
#include "screens/FileBrowserDialog.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"

namespace {

using Strings = std::vector<std::string>;
// The full assembly name expected when the first row of the cache list is added: a cache reference
// is sent by this name, a file reference by its path.
constexpr const char* systemXml = "System.Xml, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The helpers stand in for the user's two ways of choosing: loadedList waits for a pushed list to
// fill from the bridge, and chooseFile hands the workspace a file without showing a browser.
class ReferenceTest : public WorkspaceTest {
protected:
    // The list pushed on the popup for the choice, loaded.
    std::shared_ptr<BaseViewController> loadedList(UIDriver& driver) {
        settle(driver);
        auto list = std::dynamic_pointer_cast<BaseViewController>(workspace->choiceLists().listOnScreen());
        EXPECT_TRUE(list);
        if (!list) return nullptr;
        // Rows must have arrived and the busy indicator must be gone before a row is used. A list
        // that stays empty therefore fails here. The failure does not stop the test, so callers
        // assert on the pointer.
        EXPECT_TRUE(runUntil([&] { return list->dataController()->count() > 0 && list->hudCount() == 0; }));
        return list;
    }
    // The file browser's answer, as a browser of that type gives it.
    void chooseFile(const std::string& type, const std::string& path) {
        // The type decides what the workspace does with the file: "DLL" adds a reference, "Object
        // Browser" opens the assembly in a tab.
        FileBrowserDialog browser;
        browser.setType(type);
        auto file = std::make_shared<FileInfo>();
        // Takes what follows the last backslash: "C:\libs\Harbour.Json.dll" gives
        // "Harbour.Json.dll". Without a backslash, npos + 1 wraps to 0 and the whole path is the
        // name.
        file->setName(path.substr(path.rfind('\\') + 1));
        file->setFullName(path);
        workspace->fileBrowseCompleted(file, browser);
    }
};

TEST_F(ReferenceTest, AReferenceGoesToTheSelectedProjectFromTheSolutionTheCacheOrAFile) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    // Nothing selected on the root: no project to add to.
    workspace->listCommands().showAddReference();
    settle(driver);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Project is  not open.");

    // Row 0 is project p-1. It stays selected for all three additions, so each of them must name
    // it as the target.
    workspace->currentExplorer()->setSelectedRow(0);
    workspace->listCommands().showAddReference();
    settle(driver);
    // Another project of the solution.
    workspace->listCommands().showAddReferenceHandler(0);
    auto list = loadedList(driver);
    ASSERT_TRUE(list);
    EXPECT_EQ(parametersOf(calls("GetProjects").at(0)), Strings{"p-1"});
    workspace->listCommands().showAddReferenceSolutionHandler(list->dataController()->getRowData(0));
    // The wait also covers the busy indicator, so that the next choice is not opened while this
    // request is still running.
    ASSERT_TRUE(runUntil([&] { return calls("AddReference").size() == 1 && list->hudCount() == 0; }));
    // An assembly of the cache.
    workspace->listCommands().showAddReference();
    settle(driver);
    workspace->listCommands().showAddReferenceHandler(1);
    list = loadedList(driver);
    ASSERT_TRUE(list);
    EXPECT_EQ(parametersOf(calls("GetGAC").at(0)), Strings{"p-1"});
    workspace->listCommands().showAddGACHandler(list->dataController()->getRowData(0));
    ASSERT_TRUE(runUntil([&] { return calls("AddReference").size() == 2 && list->hudCount() == 0; }));
    // A file on the machine.
    chooseFile("DLL", "C:\\libs\\Harbour.Json.dll");
    // The 3 counts the file's request together with the two before it.
    ASSERT_TRUE(waitForCall(driver, "AddReference", 3));

    // The parameters are the target project, the assembly's name or path, and the referenced
    // project. Each way fills one of the last two and sends the other empty.
    const std::vector<Value> sent = calls("AddReference");
    EXPECT_EQ(parametersOf(sent[0]), (Strings{"p-1", "", "p-2"}));
    EXPECT_EQ(parametersOf(sent[1]), (Strings{"p-1", systemXml, ""}));
    EXPECT_EQ(parametersOf(sent[2]), (Strings{"p-1", "C:\\libs\\Harbour.Json.dll", ""}));
}

TEST_F(ReferenceTest, TheObjectBrowserWalksAnAssemblyAndDecompilesAMember) {
    UIDriver driver;
    showWorkspace(driver);
    chooseFile("Object Browser", "C:\\src\\Harbour\\bin\\Harbour.Core.dll");
    settle(driver);
    ASSERT_TRUE(waitForCall(driver, "OpenReflectionAssembly"));
    EXPECT_EQ(parametersOf(calls("OpenReflectionAssembly")[0]), Strings{"C:\\src\\Harbour\\bin\\Harbour.Core.dll"});
    ASSERT_EQ(workspace->multiTab()->tabPages().size(), 1u);
    EXPECT_EQ(workspace->multiTab()->tabPages()[0]->title(), "Harbour.Core.dll");
    auto tab = std::dynamic_pointer_cast<UINavigationController>(workspace->multiTab()->tabPages()[0]->tabpageController());
    ASSERT_TRUE(tab);
    // Looked up afresh on each call because the top of the tab's stack changes as levels open. The
    // result is null while another kind of controller is on top, so the first wait tests it before
    // use.
    auto top = [&] { return std::dynamic_pointer_cast<ReflectorViewController>(tab->topViewController()); };
    ASSERT_TRUE(runUntil([&] { return top() && top()->dataController()->count() > 0 && top()->hudCount() == 0; }));
    // An empty second parameter asks for the top level of assembly a-1.
    EXPECT_EQ(parametersOf(calls("GetReflectionChilds").at(0)), (Strings{"a-1", ""}));

    // A namespace has children: it opens a level of its own.
    const auto root = top();
    root->setSelectedRow(0);
    root->dataController()->tapOnDisclosure(0);
    settle(driver);
    // Without this check the next wait could pass at once on the root, whose rows are already
    // loaded.
    ASSERT_NE(top(), root);
    ASSERT_TRUE(runUntil([&] { return top()->dataController()->count() > 0 && top()->hudCount() == 0; }));
    // The same request one level down: the assembly stays a-1, and the tapped row's Id takes the
    // place of the empty parent.
    EXPECT_EQ(parametersOf(calls("GetReflectionChilds").at(1)), (Strings{"a-1", "m-3"}));
    EXPECT_EQ(top()->assemblyId(), "a-1");

    // The decompile button asks for the selected row's source, whatever its children.
    top()->setSelectedRow(0);
    // The argument is empty because the row comes from the selection made just before.
    std::static_pointer_cast<ReflectorDataController>(top()->dataController())->scriptTouched(Value());
    ASSERT_TRUE(waitForCall(driver, "Decompile"));
    EXPECT_EQ(parametersOf(calls("Decompile")[0]), (Strings{"a-1", "m-3"}));
    ASSERT_EQ(sourcePages().size(), 1u);
    EXPECT_FALSE(sourcePages()[0]->source()->isEditable());
    // The source opens as a second tab, read-only, beside the object browser, which keeps index 0.
    EXPECT_EQ(workspace->multiTab()->tabPages()[1]->title(), "Harbour.Core.Harbour");
}

}  // namespace
